/*
 * Reaches the X11 connection beneath an SDL window for event waiting, DPI queries, a status
 * property and the bell. The window functions first get the display through InfoOf and give a
 * neutral result (-1, false, 0 or nothing) when there is no X11 window. The handler for a lost
 * connection is separate and process-wide.
 */
#include "desktop/desktop_connection.h"

#include <SDL_syswm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace wce::desktop
{

namespace
{

bool InfoOf(SDL_Window *window, SDL_SysWMinfo &info)
{
    // SDL reads this version to know the struct's layout, so it must be set before the query.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

} // namespace

int ConnectionFd(SDL_Window *window)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    // The descriptor stays Xlib's: wait on it, but never close it.
    return XConnectionNumber(info.info.x11.display);
}

bool EventsQueued(SDL_Window *window)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // Flushes pending requests and reads what has arrived without blocking, so events already in
    // Xlib's queue, which the descriptor no longer signals, are counted.
    return XEventsQueued(info.info.x11.display, QueuedAfterFlush) > 0;
}

float ResourceDpi(SDL_Window *window)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    const char *dpi = XGetDefault(info.info.x11.display, "Xft", "dpi");
    return dpi ? std::strtof(dpi, nullptr) : 0;
}

float ScreenDpi(SDL_Window *window)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    Display *display = info.info.x11.display;
    int screen = DefaultScreen(display);
    int millimetres = DisplayHeightMM(display, screen);
    // 1080 pixels over 286 mm give about 95.9; a height of 0 mm gives 0 instead of a division by
    // zero.
    return millimetres > 0 ? DisplayHeight(display, screen) * 25.4f / millimetres : 0;
}

namespace
{

// Xlib does not expect this handler to return, hence the exit.
int ConnectionBroke(Display *)
{
    std::fprintf(stderr,
                 "%s: the connection to the desktop is gone, so no input can come any more: "
                 "start the program again on a desktop that runs (exit code 3)\n",
                 program_invocation_short_name);
    std::fflush(nullptr);
    std::exit(3);
}

} // namespace

void EndWhenConnectionBreaks()
{
    XSetIOErrorHandler(ConnectionBroke);
}

void PublishStatusLine(SDL_Window *window, const std::string &utf8)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display *display = info.info.x11.display;
    XChangeProperty(
        display, info.info.x11.window, XInternAtom(display, "_FERROWYN_STATUS_LINE", False),
        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
        reinterpret_cast<const unsigned char *>(utf8.data()), static_cast<int>(utf8.size()));
    // Xlib buffers requests; without the flush the change could wait for a later call.
    XFlush(display);
}

void RingBell(SDL_Window *window)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XBell(info.info.x11.display, 0);
    XFlush(info.info.x11.display);
}

} // namespace wce::desktop
