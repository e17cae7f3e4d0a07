/*
 * handles.h - the table of this process's windows.  A handle is
 * (generation << 16) | (slot << 1), slots from 1; bit 31 marks a foreign
 * window, and bit 0 is never set, as in the device's handles, so that
 * SetForegroundWindow can take a handle or'd with 1.
 */
#ifndef WCE_WINDOW_HANDLES_H
#define WCE_WINDOW_HANDLES_H

#include "window/window.h"

namespace wce::window
{

// A new window in a fresh slot; it is not yet in any z-order list.  None
// when every slot a handle can name holds a window.
Window *AllocateWindow();
// Frees the slot: the handle is stale from now on.
void FreeWindow(HWND hwnd);

std::vector<HWND> &MutableTopLevelWindows();

} // namespace wce::window

#endif
