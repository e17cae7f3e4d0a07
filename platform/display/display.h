/*
 * display.h - what the window system needs of a display, and how start-up
 * picks one.
 *
 * The window system paints into one Screen (a grid of character cells,
 * see screen.h).  When a message loop finds nothing to do it paints what
 * is invalid, runs the device's idle hooks, hands the screen to the
 * display (Present) and asks it for input (WaitForInput).  The display
 * feeds input back through keybd_event, mouse_event (MOUSEEVENTF_ABSOLUTE,
 * screen cells) and wce::input::TypeCharacter (window/input.h), then
 * returns true.  It returns false when no input will ever come; the loop
 * then ends the process (window/messages.cpp says how).
 *
 * Unit tests run with no display at all; they can attach one of their own
 * with AttachDisplay.
 *
 * Plugging in a display: register a factory under a name, either from a
 * static object in a source of the wce_main library (start-up links all of
 * its objects), or by calling RegisterDisplayFactory before start-up picks:
 *
 *     static wce::DisplayRegistration scenario{"scenario", [] {
 *         return std::make_unique<ScenarioDisplay>(); }};
 *
 * Start-up picks "scenario" when FERROWYN_SCENARIO is set, "terminal" when
 * standard input and output are terminals, else "headless".
 */
#ifndef WCE_DISPLAY_DISPLAY_H
#define WCE_DISPLAY_DISPLAY_H

#include <windows.h>

#include "display/screen.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace wce
{

class Display
{
  public:
    virtual ~Display() = default;

    // The size of the screen in cells; read when the display is attached.
    virtual SIZE ScreenSize() const = 0;
    // Blocks until input was fed in (returns true) or until it is certain
    // that no input will ever come (returns false).
    virtual bool WaitForInput() = 0;
    // The painted screen, after every round of painting, before waiting.
    virtual void Present(const Screen &screen) = 0;
    // Another copy of the program asked for `window` to be the foreground.
    virtual void OnForeground(HWND window) {}
    // MessageBeep.
    virtual void Beep() {}
};

using DisplayFactory = std::function<std::unique_ptr<Display>()>;

void RegisterDisplayFactory(std::string name, DisplayFactory factory);
bool HasDisplayFactory(std::string_view name);
// A display made by the factory of that name, or null.
std::unique_ptr<Display> CreateDisplay(std::string_view name);

struct DisplayRegistration {
    DisplayRegistration(std::string name, DisplayFactory factory)
    {
        RegisterDisplayFactory(std::move(name), std::move(factory));
    }
};

// The display of this process as start-up chooses it from the environment
// (see above); it says on stderr when it falls back to the headless one.
std::unique_ptr<Display> SelectDisplay();

// The display the window system talks to; null detaches.  The caller keeps
// ownership and detaches before destroying it.  Attaching resizes the
// screen to the display's size and repaints every window.
void AttachDisplay(Display *display);
Display *CurrentDisplay();

// The screen every window paints into.  Without a display it is 80 by 25.
Screen &TheScreen();

// A display without input: it keeps the screen and ends the wait at once,
// saying that nothing will come.
std::unique_ptr<Display> MakeHeadlessDisplay(SIZE size = SIZE{80, 25});

} // namespace wce

#endif
