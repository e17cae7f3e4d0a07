#include "desktop/toolkit_log.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace wce::desktop
{

namespace
{

// Whether FERROWYN_TRACE names the desktop's channel (or all of them).
bool Traced()
{
    static const bool traced = [] {
        const char *names = std::getenv("FERROWYN_TRACE");
        std::string_view rest = names ? names : "";
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view name = rest.substr(0, comma);
            if (name == "desktop" || name == "all")
                return true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return false;
    }();
    return traced;
}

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
    if (Traced())
        std::fprintf(stderr, "desktop: SDL: %s\n", line ? line : "");
}

} // namespace wce::desktop
