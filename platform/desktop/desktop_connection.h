/*
 * desktop_connection.h - what the window display needs of the desktop's
 * own connection beside what SDL offers: the descriptor to wait on, the
 * density X11 programs take, and the bell.  Kept apart so the X headers meet no API header.
 */
#ifndef WCE_DESKTOP_DESKTOP_CONNECTION_H
#define WCE_DESKTOP_DESKTOP_CONNECTION_H

#include <SDL.h>

#include <string>

namespace wce::desktop
{

// The descriptor of the connection that `window`'s events come through,
// or -1 when the video driver does not give it (the display then waits in
// short slices).
int ConnectionFd(SDL_Window *window);

// Whether events were read from that connection that SDL has not taken
// yet (a call that waits for a reply reads whatever comes before it), so
// that waiting on the descriptor would wait for them in vain.  Flushes
// what is to be sent first.
bool EventsQueued(SDL_Window *window);

// Pixels per inch of X11's: the Xft.dpi resource that a desktop sets for
// its scale, and the density of the X screen `window` is on; each 0 when
// not known or the video driver is not X11.
float ResourceDpi(SDL_Window *window);
float ScreenDpi(SDL_Window *window);

// From now on a broken X connection (the X server ended) ends the process
// as a message loop does that no input can reach any more: with a line on
// stderr and exit code 3, instead of Xlib's exit code 1.
void EndWhenConnectionBreaks();

// Keeps `utf8`, the status line's text as the window shows it, as the
// window's property _FERROWYN_STATUS_LINE (UTF8_STRING) on X11, so a test
// or an accessibility tool reads the text whose pixels it sees.
void PublishStatusLine(SDL_Window *window, const std::string &utf8);

// Rings the desktop's bell where it has one.
void RingBell(SDL_Window *window);

} // namespace wce::desktop

#endif
