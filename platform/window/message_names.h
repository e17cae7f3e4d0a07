/*
 * message_names.h - messages and windows as trace lines name them: a
 * message by its name ("WM_SETTEXT", "LVM_INSERTITEMW"), or its number for
 * one the layer does not know.
 */
#ifndef WCE_WINDOW_MESSAGE_NAMES_H
#define WCE_WINDOW_MESSAGE_NAMES_H

#include <windows.h>

#include "device/trace.h"

#include <string>

namespace wce::window
{

std::string MessageName(UINT message);
// A window as a trace line names it: handle, class and, for a child, its id.
std::string DescribeWindow(HWND hwnd);
// A message to a window: the window, the message's name, its parameters
// (and WM_SETTEXT's text).
std::string DescribeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A line on the message channel ("SendMessage 0x10004 \"edit\" #109 ..."),
// then the call of the window's procedure.  Every message passes a test
// of the channel's bit (TracingMessages) and, only when it is on, this,
// so the untraced call stays a jump to the procedure.
[[gnu::cold, gnu::noinline]] LRESULT CallTraced(const char *how, WNDPROC proc, HWND hwnd,
                                                UINT message, WPARAM wParam, LPARAM lParam);
[[gnu::cold, gnu::noinline]] void PrintMessage(const char *how, HWND hwnd, UINT message,
                                               WPARAM wParam, LPARAM lParam);
inline bool TracingMessages()
{
    return trace::On(trace::Channel::Message);
}

} // namespace wce::window

#endif
