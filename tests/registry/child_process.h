// Starting the registry helper with pipes on its stdin, stdout and stderr.
#ifndef FERROWYN_TESTS_CHILD_PROCESS_H
#define FERROWYN_TESTS_CHILD_PROCESS_H

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a program with its three standard streams on pipes and gives the parent the other ends. A
// caller reads stdout line by line, ends the child's input with CloseStdin and collects the status
// with Wait; the destructor kills and reaps a child not yet waited for.
class ChildProcess
{
  public:
    explicit ChildProcess(std::vector<std::string> args)
    {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            // The child must drop its own copy of in[1], or its stdin would never reach end of
            // file when the parent closes its end.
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
        // While the parent held these write ends, its reads would never see end of file.
        close(out[1]);
        close(err[1]);
        stdin_ = in[1];
        stdout_ = fdopen(out[0], "r");
        stderr_ = err[0];
    }
    ~ChildProcess()
    {
        CloseStdin();
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (stdout_)
            fclose(stdout_);
        if (stderr_ >= 0)
            close(stderr_);
    }

    bool ReadLine(std::string &line)
    {
        char buffer[256];
        if (!stdout_ || !fgets(buffer, sizeof buffer, stdout_))
            return false;
        line = buffer;
        return true;
    }
    void CloseStdin()
    {
        if (stdin_ >= 0)
            close(stdin_);
        stdin_ = -1;
    }
    void Kill() { kill(pid_, SIGKILL); }
    // The exit status as waitpid gives it.
    int Wait()
    {
        // A child can be reaped only once, so later calls return the stored status.
        if (!waited_)
            waitpid(pid_, &status_, 0);
        waited_ = true;
        return status_;
    }
    std::string Stderr()
    {
        std::string text;
        char buffer[512];
        ssize_t n;
        // Blocks until the write end of stderr is closed everywhere, normally when the child ends.
        while ((n = read(stderr_, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        return text;
    }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    FILE *stdout_ = nullptr;
    int stderr_ = -1;
    int status_ = 0;
    bool waited_ = false;
};

#endif
