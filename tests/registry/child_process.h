// Starting the registry helper with pipes on its stdin, stdout and stderr.
#ifndef FERROWYN_TESTS_CHILD_PROCESS_H
#define FERROWYN_TESTS_CHILD_PROCESS_H

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a program as a child and holds the parent's ends of its three pipes. Callers read its
// output by lines, end its input with CloseStdin, and collect its status with Wait. The destructor
// kills and reaps a child nobody waited for.
class ChildProcess
{
  public:
    explicit ChildProcess(std::vector<std::string> args)
    {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            // The child must drop its copy of in[1] too, or it would never see end of input on its
            // own stdin.
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            std::vector<char *> argv;
            for (std::string &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied
            // from the parent.
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        m_stdin = in[1];
        m_stdout = fdopen(out[0], "r");
        m_stderr = err[0];
    }
    ~ChildProcess()
    {
        CloseStdin();
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_stdout)
            fclose(m_stdout);
        if (m_stderr >= 0)
            close(m_stderr);
    }

    bool ReadLine(std::string &line)
    {
        // A line over 255 characters comes back in pieces; the newline is kept.
        char buffer[256];
        if (!m_stdout || !fgets(buffer, sizeof buffer, m_stdout))
            return false;
        line = buffer;
        return true;
    }
    void CloseStdin()
    {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
    }
    void Kill() { kill(m_pid, SIGKILL); }
    // The exit status as waitpid gives it.
    int Wait()
    {
        // A child can be reaped only once, so later calls return the stored status.
        if (!m_waited)
            waitpid(m_pid, &m_status, 0);
        m_waited = true;
        return m_status;
    }
    std::string Stderr()
    {
        std::string text;
        char buffer[512];
        ssize_t n;
        // Blocks until every write end of the pipe is closed, normally at the child's exit.
        while ((n = read(m_stderr, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        return text;
    }

  private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    FILE *m_stdout = nullptr;
    int m_stderr = -1;
    int m_status = 0;
    bool m_waited = false;
};

#endif
