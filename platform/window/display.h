/*
 * display.h - what the window system needs of a display.
 *
 * The window system paints into one Surface of device pixels
 * (gdi/surface.h); a character display draws it in cells (gdi/cells.h).  When a message loop finds
 * nothing to do it paints what is invalid, runs the device's idle hooks, hands the screen to the
 * display (Present) and asks it for input (WaitForInput).  The display
 * feeds input back through keybd_event, mouse_event (MOUSEEVENTF_ABSOLUTE,
 * screen pixels) and wce::input::TypeCharacter (window/input.h), then
 * returns true.  It returns false when no input will ever come; the loop
 * then ends the process (window/messages.cpp says how).
 *
 * The displays themselves (headless/, terminal/, desktop/, driver/) sit above the
 * window system and implement this interface; start-up makes one and
 * attaches it.  Unit tests run with no display at all, or attach one of
 * their own.
 */
#ifndef WCE_WINDOW_DISPLAY_H
#define WCE_WINDOW_DISPLAY_H

#include <windows.h>

#include "gdi/surface.h"

namespace wce
{

class Display
{
  public:
    virtual ~Display() = default;

    // The size of the screen in pixels; read when the display is attached.
    virtual SIZE ScreenSize() const = 0;
    // Blocks until input was fed in (returns true) or until it is certain
    // that no input will ever come (returns false).
    virtual bool WaitForInput() = 0;
    // The painted screen, after every round of painting, before waiting.
    virtual void Present(const Surface &surface) = 0;
    // Another copy of the program asked for `window` to be the foreground.
    virtual void OnForeground(HWND window) {}
    // This copy made `window`, another copy's, the foreground window (and
    // so gives way to it).  The program says nothing then, so the display
    // does, by default in one line on stderr (SayOtherCopyBroughtForward).
    virtual void OnOtherCopyForeground(HWND window);
    // MessageBeep.
    virtual void Beep() {}
};

// "already running on this device; brought it to the front", on stderr.
void SayOtherCopyBroughtForward();

// The display the window system talks to; null detaches.  The caller keeps
// ownership and detaches before destroying it.  Attaching resizes the
// screen to the display's size and repaints every window.
void AttachDisplay(Display *display);
Display *CurrentDisplay();

} // namespace wce

#endif
