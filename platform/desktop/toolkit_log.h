/*
 * toolkit_log.h - where SDL's own words go: its log lines and the errors
 * it reports are for whoever traces the desktop window, never for the
 * person who started the program, who reads the display's own messages
 * ("DISPLAY=:99 does not answer").
 *
 * Traced on the desktop channel (FERROWYN_TRACE=desktop, device/trace.h):
 * each line on stderr as "desktop: SDL: ...".
 */
#ifndef WCE_DESKTOP_TOOLKIT_LOG_H
#define WCE_DESKTOP_TOOLKIT_LOG_H

namespace wce::desktop
{

// From now on SDL's log lines go to TraceToolkit.
void RouteToolkitLog();

// One line of SDL's (an error it reported, a line it logged) to the trace.
void TraceToolkit(const char *line);

} // namespace wce::desktop

#endif
