// Attaching a display to the window system: the screen takes the display's
// size and every window paints again.
#include "window/display.h"
#include "window/window.h"

namespace wce
{

namespace
{

constexpr SIZE DefaultScreenSize{640, 480};

Display *g_display = nullptr;

} // namespace

void AttachDisplay(Display *display)
{
    g_display = display;
    SIZE size = display ? display->ScreenSize() : DefaultScreenSize;
    TheSurface().Resize(size.cx, size.cy);
    window::RepaintEverything();
}

Display *CurrentDisplay()
{
    return g_display;
}

} // namespace wce
