/*
 * terminal_restore.h - giving the terminal back as it was.
 *
 * Once curses owns the terminal, every way out of the process restores it:
 * a normal exit (atexit), and the signals that end a process or report a
 * crash (the terminal is restored, then the signal is raised again with
 * its default action so the process still ends the way it would have).
 */
#ifndef WCE_TERMINAL_TERMINAL_RESTORE_H
#define WCE_TERMINAL_TERMINAL_RESTORE_H

namespace wce::terminal
{

// Installs the exit and signal handlers; call right after initscr.
void GuardTerminal();
// Ends curses mode if it is on; safe to call more than once.
void RestoreTerminal();

} // namespace wce::terminal

#endif
