// Copies of a program on one device find each other's windows, reach each
// other with SetForegroundWindow, and never see copies on other devices; a
// copy that died leaves nothing behind that matters.
#include <windows.h>

#include "device/device.h"

#include "unit_text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Starts real child processes of the program at WINDOW_COPY_PATH, gives each a device directory
// through FERROWYN_DEVICE, and checks what this process can find and do with their windows. The
// child's stdout is the clock of every test: "ready" has to be read before its window is looked
// for, and a later line tells that it came to the foreground. The fixture keeps a window of this
// process alive beside them, so that an own window and a foreign one can be told apart.
extern char **environ;

namespace
{

namespace fs = std::filesystem;

// A running window_copy, its stdout read line by line.
class Copy
{
  public:
    // A failure here throws nothing: it leaves m_pid at -1 or the pipe at its end, so Line()
    // returns "" and the test stops at its check for "ready".
    Copy(const char *className, const char *title, const fs::path &device)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::string env = "FERROWYN_DEVICE=" + device.string();
        std::vector<char *> envp;
        // The inherited FERROWYN_DEVICE is left out, since with two entries of one name the child
        // might read the old one. The array only points into environ and env, so both must live
        // until posix_spawn has returned.
        for (char **e = environ; *e; ++e)
            if (std::string(*e).rfind("FERROWYN_DEVICE=", 0) != 0)
                envp.push_back(*e);
        envp.push_back(env.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = WINDOW_COPY_PATH;
        char *argv[] = {program.data(), const_cast<char *>(className), const_cast<char *>(title),
                        nullptr};
        // posix_spawn returns an error number and need not leave a usable pid, hence the reset.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end, or fgets would block for good after the child has
        // ended instead of seeing the end of the file.
        close(out[1]);
        m_out = fdopen(out[0], "r");
    }
    ~Copy()
    {
        // After Wait or Kill m_pid is -1 and the child is already reaped, so nothing is signalled
        // here.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out)
            fclose(m_out);
    }
    // Blocks until the child has written a line or closed its stdout. The end of the file gives
    // "", as an empty line does.
    std::string Line()
    {
        char buffer[256];
        if (!m_out || !fgets(buffer, sizeof buffer, m_out))
            return "";
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    // Blocks until the child ends by itself; a child ended by a signal gives -1 instead of an exit
    // code.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
    FILE *m_out = nullptr;
};

fs::path ThisDevice()
{
    return wce::device::DataDirectory();
}

// This process publishes a window of its own first, so its view of the
// device is fixed before the copies start.
class Copies : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"CopiesTestOwn";
        RegisterClassW(&wc);
        own = CreateWindowExW(0, u"CopiesTestOwn", u"own", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, because a class that still has windows cannot be unregistered.
        DestroyWindow(own);
        UnregisterClassW(u"CopiesTestOwn", nullptr);
    }
    HWND own = nullptr;
};

TEST_F(Copies, FindWindowSeesAnotherCopyOnTheSameDevice)
{
    Copy copy("FerrowynClass", "Ferrowyn", ThisDevice());
    ASSERT_EQ(copy.Line(), "ready");
    EXPECT_EQ(FindWindowW(u"CopiesTestOwn", nullptr), own) << "our own windows first";
    HWND found = FindWindowW(u"FerrowynClass", u"Ferrowyn");
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, own);
    EXPECT_TRUE(IsWindow(found));
    // Class names are compared without regard to case, and either argument may be null to match
    // anything.
    EXPECT_EQ(FindWindowW(u"ferrowynclass", nullptr), found);
    EXPECT_EQ(FindWindowW(nullptr, u"Ferrowyn"), found);
    char16_t text[32];
    EXPECT_EQ(GetWindowTextW(found, text, 32), 8);
    EXPECT_TEXT_EQ(text, u"Ferrowyn");
    EXPECT_EQ(GetClassNameW(found, text, 32), 13);
    EXPECT_TEXT_EQ(text, u"FerrowynClass");
    // With both arguments given, both must match: the right class under another title finds
    // nothing.
    EXPECT_EQ(FindWindowW(u"FerrowynClass", u"Other"), nullptr);
    EXPECT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);
}

TEST_F(Copies, SetForegroundWindowReachesTheOtherCopy)
{
    Copy copy("FerrowynClass", "Ferrowyn", ThisDevice());
    ASSERT_EQ(copy.Line(), "ready");
    HWND found = FindWindowW(u"FerrowynClass", u"Ferrowyn");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(SetForegroundWindow(found));
    EXPECT_EQ(copy.Line(), "foreground Ferrowyn active 1");
    // The child has to be reaped before the next checks, as its window may exist until the process
    // is gone.
    EXPECT_EQ(copy.Wait(), 0);
    EXPECT_FALSE(IsWindow(found)) << "that copy has ended";
    EXPECT_FALSE(SetForegroundWindow(found));
    EXPECT_EQ(FindWindowW(u"FerrowynClass", u"Ferrowyn"), nullptr);
}

TEST_F(Copies, CopiesOnOtherDevicesAreNeverSeen)
{
    // The other device lies inside this one's directory, so even nesting must not let windows
    // through.
    fs::path other = ThisDevice() / "elsewhere";
    Copy copy("FerrowynClass", "Ferrowyn", other);
    ASSERT_EQ(copy.Line(), "ready");
    EXPECT_EQ(FindWindowW(u"FerrowynClass", u"Ferrowyn"), nullptr);
    // Shows that the child did use the other device, so the null above does not come from a child
    // that used none.
    EXPECT_TRUE(fs::exists(other / "windows"));
}

TEST_F(Copies, ADeadCopyLeavesNothingThatBlocks)
{
    {
        Copy dying("FerrowynClass", "Ferrowyn", ThisDevice());
        ASSERT_EQ(dying.Line(), "ready");
        ASSERT_NE(FindWindowW(u"FerrowynClass", u"Ferrowyn"), nullptr);
        // SIGKILL leaves the child no chance to remove its own files.
        dying.Kill();
    }
    EXPECT_EQ(FindWindowW(u"FerrowynClass", u"Ferrowyn"), nullptr);
    size_t entries = 0;
    // Adds 1 for each name that does not begin with this process's pid and a dash. With pid 4711,
    // "4711-x" adds 0 and "4712-x" adds 1, so the fixture's own window is not counted.
    for (const auto &entry : fs::directory_iterator(ThisDevice() / "windows"))
        entries += entry.path().filename().string().rfind(std::to_string(getpid()) + "-", 0) != 0;
    EXPECT_EQ(entries, 0u) << "the dead copy's files were cleared away";
    Copy next("FerrowynClass", "Ferrowyn", ThisDevice());
    ASSERT_EQ(next.Line(), "ready");
    HWND found = FindWindowW(u"FerrowynClass", u"Ferrowyn");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(SetForegroundWindow(found));
    EXPECT_EQ(next.Line(), "foreground Ferrowyn active 1");
}

} // namespace
