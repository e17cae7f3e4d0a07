#include "driver/second_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wce::driver
{

std::optional<std::string> SecondCopy::Start()
{
    // Nothing buffered may be written twice by the child.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return std::string("cannot start a second copy: ") + std::strerror(errno);
    if (pid == 0) {
        unsetenv("FERROWYN_SCENARIO");
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        // The copy opens its own registry and windows; it inherits none of ours.
        close_range(3, ~0U, 0);
        execl("/proc/self/exe", "ferrowyn", static_cast<char *>(nullptr));
        _exit(127);
    }
    m_pid = pid;
    return std::nullopt;
}

std::optional<int> SecondCopy::Poll()
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == 0)
        return std::nullopt;
    m_pid = -1;
    if (done < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace wce::driver
