/*
 * input.h - how displays feed input in, beside keybd_event and mouse_event.
 *
 * keybd_event(vk, scan, flags, extra) queues WM_KEYDOWN / WM_KEYUP (the
 * SYS forms while Alt is down, or for F10) without a window: GetMessage
 * and PeekMessage give it to the focus window of that moment, or to the
 * active window when nothing has the focus, so a Tab among keys that came
 * together sends the later ones to the next field.  TranslateMessage
 * makes WM_CHAR, for the same window, from keys of the US keyboard layout.  With KEYEVENTF_UNICODE
 * the scan byte is the character itself (Latin-1 only, since it is a byte).
 *
 * mouse_event with MOUSEEVENTF_ABSOLUTE takes dx, dy in screen cells (not
 * Windows' 0..65535 range); without it they move the cursor relatively.
 * Button and move messages go to the capture window, else to the window
 * under the cursor, in its client coordinates; unlike Windows, that window
 * is chosen when the event is injected, not when it leaves the queue.  A click on a window that
 * is disabled, or whose top-level window is (the owner of a modal dialog),
 * is dropped.  A click on an inactive top-level window activates it
 * (WM_MOUSEACTIVATE).  A click on the close box (the last cell of the
 * caption row before the frame; WM_NCHITTEST says HTCLOSE) of a window
 * with WS_SYSMENU posts
 * WM_SYSCOMMAND SC_CLOSE.
 */
#ifndef WCE_WINDOW_INPUT_H
#define WCE_WINDOW_INPUT_H

#include <windows.h>

namespace wce::input
{

// Types one character that the keyboard layout may not have (any Unicode
// character a terminal sends): queues WM_CHAR for the focus window as it
// is when the message is taken from the queue.
void TypeCharacter(char32_t ch);

} // namespace wce::input

#endif
