/*
 * Gives the terminal back once, at exit or on a fatal signal. GuardTerminal sets a shared flag,
 * and the first RestoreTerminal swaps it to false, so later calls skip endwin.
 */
#include "terminal/terminal_restore.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <curses.h>

namespace wce::terminal
{

namespace
{

std::atomic<bool> g_cursesActive{false};

constexpr int FatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                SIGABRT, SIGBUS,  SIGFPE, SIGILL};

void RestoreAndReraise(int signal)
{
    RestoreTerminal();
    // The default action goes back first, or the raised signal would lead into this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void RestoreTerminal()
{
    if (g_cursesActive.exchange(false))
        endwin();
}

void GuardTerminal()
{
    // Set on each call, while the handlers below are installed once.
    g_cursesActive = true;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(RestoreTerminal);
    for (int signal : FatalSignals)
        std::signal(signal, RestoreAndReraise);
}

} // namespace wce::terminal
