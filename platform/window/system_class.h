/*
 * system_class.h - registering one of the system's own window classes (a
 * control's, the dialog's): global to every module, as the device's are,
 * with the window words its procedure keeps its state in.
 */
#ifndef WCE_WINDOW_SYSTEM_CLASS_H
#define WCE_WINDOW_SYSTEM_CLASS_H

#include <windows.h>

namespace wce::window
{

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
