/*
 * Installs a callback in SDL that hands each log message to the desktop trace channel, dropping
 * SDL's category and priority.
 */
#include "desktop/toolkit_log.h"

#include "device/trace.h"

#include <SDL.h>

namespace wce::desktop
{

namespace
{

void LogLine(void *, int, SDL_LogPriority, const char *message)
{
    TraceToolkit(message);
}

} // namespace

void RouteToolkitLog()
{
    SDL_LogSetOutputFunction(LogLine, nullptr);
}

void TraceToolkit(const char *line)
{
    WCE_TRACE(Desktop, "SDL: %s", line ? line : "");
}

} // namespace wce::desktop
