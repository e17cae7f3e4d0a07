/*
 * desktop_display.h - the display of a program started on a Linux desktop.
 *
 * The window system's screen is shown in one window of the desktop (SDL2:
 * X11, or Wayland), pixel for pixel as GDI drew it, or each device pixel
 * as a square of a whole number of the desktop's pixels on a screen of
 * high density (ScaleFactor).  The screen is the device's one screen:
 * 640 by 480 pixels at 96 pixels per inch, more at a higher LOGPIXELSY.
 * The window shows the part of it that the visible top-level windows
 * cover, so the dialog fills it with its own caption; a box that reaches
 * beyond what is shown widens the window, which never shrinks again while
 * the program runs.  Under that part the window shows the status line
 * (status_strip.h), the text the terminal shows on its last line.  The window's title is the
 * caption of the active window (a test finds the window by it), and its close button does what the
 * active window's close box does (WM_SYSCOMMAND SC_CLOSE).  The caret is drawn over the pixels,
 * inverted and steady.
 *
 * Input is fed as the device's own: a mouse button press, release or drag
 * of the first button, the wheel, key presses and releases (desktop_keys.h)
 * and text from the desktop's input method, one desktop event per wait so
 * each goes where the focus is by then.  A double click is the second of
 * two clicks; the controls take it as a press.  The input method's
 * candidate window is placed at the caret.
 *
 * SDL's video starts when the display is made; the window opens at the
 * first screen presented, so a copy that hands over to a running one
 * opens none (it says so in one line on stderr).  Another copy's start
 * raises the window.
 *
 * Does not: follow the desktop's pixel density while running, show the
 * mouse pointer's shape of the device, or take the right or middle button.
 */
#ifndef WCE_DESKTOP_DESKTOP_DISPLAY_H
#define WCE_DESKTOP_DESKTOP_DISPLAY_H

#include "window/display.h"

#include <memory>
#include <string>

namespace wce::desktop
{

// Whether the environment names a desktop (DISPLAY or WAYLAND_DISPLAY).
bool DesktopNamed();

// The window display, when a desktop session answers (DISPLAY or
// WAYLAND_DISPLAY is set and SDL's video starts on it); else null, with
// why in the person's words in `why` ("DISPLAY=:99 does not answer").
// SDL's own words go to the trace only (toolkit_log.h).
std::unique_ptr<Display> MakeDesktopDisplay(std::string &why);

} // namespace wce::desktop

#endif
