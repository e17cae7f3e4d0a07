#include "desktop/desktop_connection.h"

#include <SDL_syswm.h>

namespace wce::desktop
{

namespace
{

bool InfoOf(SDL_Window *window, SDL_SysWMinfo &info)
{
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

} // namespace

int ConnectionFd(SDL_Window *window)
{
    SDL_SysWMinfo info;
    if (!InfoOf(window, info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return XConnectionNumber(info.info.x11.display);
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
