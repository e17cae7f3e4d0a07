/*
 * directory.h - the windows of every copy of a program on one device.
 *
 * Each process that has top-level windows lists them (class, title, a
 * local id) in DataDirectory()/windows/<pid>-<start>.list and holds an
 * exclusive flock on <pid>-<start>.lock for as long as it lives, so an
 * entry whose lock can be taken belongs to a copy that died: whoever finds
 * it removes it, and it never blocks a later start.  Requests reach a copy
 * through its FIFO <pid>-<start>.fifo, one line per request.
 *
 * FindWindowW looks at this process's windows first, then at the other
 * copies'; a window of another copy gets a handle of this process (with
 * the foreign bit) that IsWindow, GetWindowTextW, GetClassNameW and
 * SetForegroundWindow understand.  SetForegroundWindow on such a handle
 * asks that copy to make its window the foreground window; the copy does
 * so the next time its message loop looks for messages, and tells its
 * display (Display::OnForeground).  Other messages are not carried across.
 *
 * Looking for another copy's window and then making one's own would be a
 * race between copies started together, so a process's first FindWindowW
 * takes the device's start lock (an flock on DataDirectory()/start.lock)
 * and holds it until its first top-level window is listed or it first
 * waits for input; a copy that finds another's window lets go at once.
 * A copy killed while holding it lets go by dying; one that never lets go
 * delays the others by at most kStartLockPatience.
 */
#ifndef WCE_WINDOW_DIRECTORY_H
#define WCE_WINDOW_DIRECTORY_H

#include <windows.h>

namespace wce::window
{

// A descriptor that becomes readable when another copy sent a request, so
// a display can wait on it beside its own input; -1 before this process
// published a window.  After it became readable, ProcessForeignRequests()
// (or any GetMessage/PeekMessage) serves the requests.
int ForeignRequestFd();

// The message loop is about to wait: the start, if this process is in
// it, is over (the start lock goes).
void EndStart();
void ProcessForeignRequests();

} // namespace wce::window

#endif
