/*
 * system_class.h - registering one of the system's own window classes (a
 * control's, the dialog's): global to every module, as the device's are,
 * with the window words its procedure keeps its state in; and the address
 * of those words, for a procedure that writes one on every message.
 */
#ifndef WCE_WINDOW_SYSTEM_CLASS_H
#define WCE_WINDOW_SYSTEM_CLASS_H

#include <windows.h>

#include <cstddef>

namespace wce::window
{

// The `size` bytes of a window's window words from byte `index` on, for a
// system class's procedure that writes one on every message (the dialog's
// DWLP_MSGRESULT): null for a handle of no window of this process, or
// when the class gave its windows fewer bytes.  The address holds while
// the window lives; a procedure that keeps it drops it when the function
// it named to AtWindowFreed is told that the window's handle went stale
// (at the end of its WM_NCDESTROY, whether or not the procedure saw it).
void *WindowWordsAt(HWND hwnd, int index, size_t size);
void AtWindowFreed(void (*told)(HWND hwnd));

inline bool RegisterSystemClass(const char16_t *name, WNDPROC proc, UINT style, int windowBytes)
{
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = windowBytes;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

} // namespace wce::window

#endif
