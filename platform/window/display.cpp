// Attaching a display to the window system: the screen takes the display's
// size and every window paints again.
#include "window/display.h"
#include "window/window.h"

#include <cerrno>
#include <cstdio>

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

void Display::OnOtherCopyForeground(HWND)
{
    SayOtherCopyBroughtForward();
}

void SayOtherCopyBroughtForward()
{
    std::fprintf(stderr, "%s: already running on this device; brought it to the front\n",
                 program_invocation_short_name);
    std::fflush(stderr);
}

Display *CurrentDisplay()
{
    return g_display;
}

} // namespace wce
