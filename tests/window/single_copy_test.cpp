// Ten copies of the program started at the same moment on one device, each
// in a terminal of its own, on a machine kept busy by as many spinning
// processes as it has processors: in every round exactly one shows its
// dialog, the other nine bring it to the front (its terminal rings) and
// end with code 0, and when the one left ends nothing stays in windows/.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCopies = 10;
constexpr int kRounds = 20;

struct Copy {
    pid_t pid = -1;
    int terminal = -1;
    std::string output;
    int exitCode = -1; // -1 while it runs
};

class Load
{
  public:
    Load()
    {
        unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                std::atomic<unsigned long> spins{0};
                for (;;)
                    spins.fetch_add(1, std::memory_order_relaxed);
            }
            m_spinners.push_back(pid);
        }
    }
    ~Load()
    {
        for (pid_t pid : m_spinners) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

  private:
    std::vector<pid_t> m_spinners;
};

// Starts the copies held at a gate, so that all of them start together.
std::vector<Copy> StartCopies(const fs::path &device, const int gate[2])
{
    std::vector<Copy> copies(kCopies);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    for (Copy &copy : copies) {
        copy.pid = forkpty(&copy.terminal, nullptr, nullptr, &size);
        if (copy.pid == 0) {
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) < 0)
                _exit(126);
            setenv("FERROWYN_DEVICE", device.c_str(), 1);
            setenv("TERM", "xterm", 1);
            setenv("FERROWYN_DISPLAY", "terminal", 1);
            unsetenv("FERROWYN_SCENARIO");
            execl(FERROWYN_PROGRAM, "ferrowyn", static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    return copies;
}

void ReadTerminals(std::vector<Copy> &copies, std::chrono::milliseconds wait)
{
    std::vector<pollfd> fds;
    for (Copy &copy : copies)
        fds.push_back(pollfd{copy.terminal, POLLIN, 0});
    if (poll(fds.data(), fds.size(), int(wait.count())) <= 0)
        return;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!(fds[i].revents & POLLIN))
            continue;
        char buffer[4096];
        ssize_t got = read(copies[i].terminal, buffer, sizeof buffer);
        if (got > 0)
            copies[i].output.append(buffer, size_t(got));
    }
}

void Reap(std::vector<Copy> &copies)
{
    for (Copy &copy : copies) {
        int status = 0;
        if (copy.exitCode == -1 && waitpid(copy.pid, &status, WNOHANG) == copy.pid)
            copy.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

int Running(const std::vector<Copy> &copies)
{
    int running = 0;
    for (const Copy &copy : copies)
        running += copy.exitCode == -1;
    return running;
}

TEST(SingleCopyTest, TenCopiesStartedTogetherLeaveOneDialog)
{
    fs::path base = fs::temp_directory_path() / ("ferrowyn-copies-" + std::to_string(getpid()));
    Load load;
    for (int round = 0; round < kRounds; ++round) {
        fs::path device = base / std::to_string(round);
        fs::create_directories(device);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<Copy> copies = StartCopies(device, gate);
        close(gate[0]);
        close(gate[1]); // all go

        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Running(copies) > 1 && Clock::now() < deadline) {
            ReadTerminals(copies, std::chrono::milliseconds(20));
            Reap(copies);
        }
        ASSERT_EQ(Running(copies), 1) << "round " << round;
        Copy *dialog = nullptr;
        for (Copy &copy : copies) {
            if (copy.exitCode == -1)
                dialog = &copy;
            else
                EXPECT_EQ(copy.exitCode, 0) << "round " << round << ":\n" << copy.output;
        }
        // The one left draws its dialog and rings for the others' requests
        // when its loop next waits, which on a busy machine takes a while.
        deadline = Clock::now() + std::chrono::seconds(30);
        while ((dialog->output.find("Host Name") == std::string::npos ||
                dialog->output.find('\a') == std::string::npos) &&
               Clock::now() < deadline)
            ReadTerminals(copies, std::chrono::milliseconds(20));
        Reap(copies);
        EXPECT_EQ(Running(copies), 1) << "round " << round;
        EXPECT_NE(dialog->output.find("Host Name"), std::string::npos) << "round " << round;
        EXPECT_NE(dialog->output.find('\a'), std::string::npos)
            << "round " << round << ": the running copy was not brought to the front";

        // The others' requests made the hidden frame the active window, as
        // SetForegroundWindow's plain handle does: a click in the middle
        // of the terminal (on the dialog; xterm's reports of a press and a
        // release, in the form its terminfo entry asks for) activates the
        // dialog again, and Esc closes it and so ends the program.
        const char click[] = "\x1b[<0;41;13M\x1b[<0;41;13m";
        ASSERT_EQ(write(dialog->terminal, click, sizeof click - 1), sizeof click - 1);
        ASSERT_EQ(write(dialog->terminal, "\x1b", 1), 1);
        deadline = Clock::now() + std::chrono::seconds(30);
        while (Running(copies) > 0 && Clock::now() < deadline) {
            ReadTerminals(copies, std::chrono::milliseconds(20));
            Reap(copies);
        }
        EXPECT_EQ(dialog->exitCode, 0) << "round " << round;
        for (Copy &copy : copies) {
            if (copy.exitCode == -1) {
                kill(copy.pid, SIGKILL);
                waitpid(copy.pid, nullptr, 0);
            }
            close(copy.terminal);
        }
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(device / "windows"))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << "round " << round << ": " << testing::PrintToString(left);
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

// A process that looked for another copy's window, found none and was
// killed before it made one, holds the start lock no longer: the next
// copy waits for it while it lives and starts as soon as it is gone.
TEST(SingleCopyTest, ACopyKilledHoldingTheStartLockNeverBlocksTheNext)
{
    fs::path device = fs::temp_directory_path() / ("ferrowyn-killed-" + std::to_string(getpid()));
    fs::create_directories(device);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        setenv("FERROWYN_DEVICE", device.c_str(), 1);
        FindWindowW(u"FerrowynClass", u"Ferrowyn");
        if (write(ready[1], "r", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char got;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);

    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<Copy> copies = StartCopies(device, gate);
    for (size_t i = 1; i < copies.size(); ++i) {
        kill(copies[i].pid, SIGKILL);
        waitpid(copies[i].pid, nullptr, 0);
        close(copies[i].terminal);
    }
    copies.resize(1);
    close(gate[0]);
    close(gate[1]);
    auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until)
        ReadTerminals(copies, std::chrono::milliseconds(20));
    EXPECT_EQ(copies[0].output.find("Host Name"), std::string::npos)
        << "the copy did not wait for the start lock";

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // Well within the lock's patience of ten seconds.
    auto started = Clock::now();
    while (copies[0].output.find("Host Name") == std::string::npos &&
           Clock::now() - started < std::chrono::seconds(5))
        ReadTerminals(copies, std::chrono::milliseconds(20));
    EXPECT_NE(copies[0].output.find("Host Name"), std::string::npos);
    ASSERT_EQ(write(copies[0].terminal, "\x1b", 1), 1);
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Running(copies) > 0 && Clock::now() < deadline) {
        ReadTerminals(copies, std::chrono::milliseconds(20));
        Reap(copies);
    }
    EXPECT_EQ(copies[0].exitCode, 0);
    if (copies[0].exitCode == -1) {
        kill(copies[0].pid, SIGKILL);
        waitpid(copies[0].pid, nullptr, 0);
    }
    close(copies[0].terminal);
    std::error_code ignored;
    fs::remove_all(device, ignored);
}

} // namespace
