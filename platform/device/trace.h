/*
 * trace.h - the layer's trace channels: FERROWYN_TRACE names the services
 * whose calls, messages and commits are written to stderr as they happen,
 * one line each ("registry: RegSetValueExW ..."), in the manner of Wine's
 * debug channels.
 *
 *   FERROWYN_TRACE=registry,listview   those two channels
 *   FERROWYN_TRACE=all                 every channel
 *   FERROWYN_TRACE=all,-message        every channel but one
 *
 * Unset, nothing is written, and a trace point costs one test of a bit:
 * WCE_TRACE evaluates its arguments only when its channel is on.  On a
 * path every message takes, the traced case goes out of line whole (as
 * SendMessage's does, window/message_names.h), so the untraced one keeps
 * no frame of its own for the line it does not write.  The
 * variable is read at the first trace point reached; a name that is no
 * channel is said once on stderr, with the channels there are.
 */
#ifndef WCE_DEVICE_TRACE_H
#define WCE_DEVICE_TRACE_H

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace wce::trace
{

// The channels, each a service or a part of one a person may want to follow.
enum class Channel : unsigned {
    Registry, // registry calls, the hive's loads and commits
    Resource, // resources found and loaded
    File,     // the runtime's files: opened, refused
    Gdi,      // fonts and device contexts
    Window,   // windows made, destroyed, moved, shown; focus
    Message,  // messages sent, posted and dispatched
    Paint,    // invalidations and WM_PAINT
    Dialog,   // dialogs made, their keys and ends; message boxes
    ListView, // the list view's messages and notifications
    Edit,     // the edit control's texts
    Button,   // buttons' clicks and states
    Static,   // static controls' texts
    Display,  // which display start-up picked, and why
    Desktop,  // the desktop window and its toolkit
    Terminal, // the terminal display
    Headless, // the headless display and the scenario driver
    Count
};

// The name FERROWYN_TRACE gives a channel ("listview").
std::string_view NameOf(Channel channel);

// Bit n: channel n is on.  All bits while FERROWYN_TRACE is still to be
// read, so the first trace point reached reads it (in Print).
inline constinit std::atomic<unsigned> channels{~0u};

inline bool On(Channel channel)
{
    return (channels.load(std::memory_order_relaxed) >> static_cast<unsigned>(channel)) & 1u;
}

// One line on the channel, printf's format, the line end added.  Written
// whole, in one write, so lines of two threads never mix.
[[gnu::cold, gnu::format(printf, 2, 3)]] void Print(Channel channel, const char *format, ...);

// Switches the channels as FERROWYN_TRACE would (tests; start-up reads the
// variable itself).
void Enable(std::string_view names);

// A text for a trace line: quoted, at most `limit` characters shown, the
// rest counted; characters outside printable ASCII as \uXXXX; null as
// "(null)".
std::string Quoted(const char16_t *text, size_t limit = 64);
std::string Quoted(std::u16string_view text, size_t limit = 64);

// Runs `line` where the caller's code does not go (WCE_TRACE).
template <typename Line> [[gnu::cold, gnu::noinline]] void OutOfLine(Line line)
{
    line();
}

} // namespace wce::trace

// A trace line on a channel of wce::trace::Channel, its arguments
// evaluated only when that channel is on, and out of line, so that the
// caller keeps only the test of the bit and a call it does not take:
//   WCE_TRACE(Registry, "RegSetValueExW(%s) = %ld", Quoted(name).c_str(), result);
#define WCE_TRACE(channel, ...)                                                                    \
    do {                                                                                           \
        if (::wce::trace::On(::wce::trace::Channel::channel)) [[unlikely]]                         \
            ::wce::trace::OutOfLine(                                                               \
                [&] { ::wce::trace::Print(::wce::trace::Channel::channel, __VA_ARGS__); });        \
    } while (0)

#endif
