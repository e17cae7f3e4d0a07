// The trace channels (trace.h): FERROWYN_TRACE read once, lines to stderr.
#include "device/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace wce::trace
{

namespace
{

constexpr std::string_view kNames[] = {
    "registry", "resource", "file",   "gdi",    "window",  "message", "paint",    "dialog",
    "listview", "edit",     "button", "static", "display", "desktop", "terminal", "headless",
};
// Parse and NameOf index kNames by the channel's value, so its order must be that of Channel. This
// checks only the count: two names swapped would still compile.
static_assert(std::size(kNames) == static_cast<size_t>(Channel::Count));

constexpr unsigned kAll = (1u << static_cast<unsigned>(Channel::Count)) - 1;

std::once_flag readOnce;

// The bits of a list of names; unknown names are said on stderr.
unsigned Parse(std::string_view names)
{
    unsigned bits = 0;
    while (!names.empty()) {
        size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        // After the last name, the rest becomes empty, which ends the loop.
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        bool off = !name.empty() && name.front() == '-';
        if (off || (!name.empty() && name.front() == '+'))
            name.remove_prefix(1);
        if (name.empty())
            continue;
        unsigned bit = 0;
        if (name == "all") {
            bit = kAll;
        } else {
            for (size_t i = 0; i < std::size(kNames); ++i)
                if (kNames[i] == name)
                    bit = 1u << i;
        }
        if (bit == 0) {
            std::string known;
            for (std::string_view n : kNames)
                known.append(known.empty() ? "" : ",").append(n);
            std::fprintf(stderr,
                         "FERROWYN_TRACE: \"%.*s\" is no trace channel (there are: all,%s)\n",
                         static_cast<int>(name.size()), name.data(), known.c_str());
            continue;
        }
        // Names apply from left to right, the later one winning: "all,-message" gives 0xFFFF and
        // then clears bit 5, leaving 0xFFDF, while "-message,all" ends with every channel on.
        bits = off ? bits & ~bit : bits | bit;
    }
    return bits;
}

void ReadVariable()
{
    std::call_once(readOnce, [] {
        const char *names = std::getenv("FERROWYN_TRACE");
        channels.store(names ? Parse(names) : 0, std::memory_order_relaxed);
    });
}

} // namespace

std::string_view NameOf(Channel channel)
{
    auto i = static_cast<size_t>(channel);
    return i < std::size(kNames) ? kNames[i] : "?";
}

void Print(Channel channel, const char *format, ...)
{
    // The mask starts with all bits set, so the first trace point gets here whatever its channel.
    // The variable has to be read before On is asked again, or that first line would be written
    // even with tracing off.
    ReadVariable();
    if (!On(channel))
        return;
    char line[1024];
    std::string_view name = NameOf(channel);
    int head =
        std::snprintf(line, sizeof line, "%.*s: ", static_cast<int>(name.size()), name.data());
    va_list args;
    va_start(args, format);
    // One byte is held back for the line end. The result is the length the whole text needed, not
    // what was stored, which is how a cut shows below.
    int body =
        std::vsnprintf(line + head, sizeof line - static_cast<size_t>(head) - 1, format, args);
    va_end(args);
    size_t length = static_cast<size_t>(head) + (body < 0 ? 0 : static_cast<size_t>(body));
    // A line too long for the buffer is cut, and says so.
    if (length > sizeof line - 2) {
        // At most 1022 characters of text fit in the 1024 bytes: the dots take indexes 1019 to
        // 1021 and the line end 1022.
        length = sizeof line - 2;
        line[length - 3] = line[length - 2] = line[length - 1] = '.';
    }
    line[length++] = '\n';
    // The write below bypasses stdio, so text still buffered there must go out first to keep its
    // order.
    std::fflush(stderr);
    ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
}

void Enable(std::string_view names)
{
    // Uses up the one-time read first; otherwise the next Print would do it and replace the mask
    // set here.
    ReadVariable();
    channels.store(Parse(names), std::memory_order_relaxed);
}

std::string Quoted(std::u16string_view text, size_t limit)
{
    std::string out = "\"";
    size_t shown = text.size() < limit ? text.size() : limit;
    for (size_t i = 0; i < shown; ++i) {
        char16_t c = text[i];
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            // Each UTF-16 unit is escaped by itself, so a surrogate pair shows as two escapes. An
            // escape takes six characters and a NUL, within the eight.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    out += '"';
    if (shown < text.size())
        out.append("... (").append(std::to_string(text.size())).append(" characters)");
    return out;
}

std::string Quoted(const char16_t *text, size_t limit)
{
    if (!text)
        return "(null)";
    // The first loop stops one past the limit, at 65 for a limit of 64, which is enough to know
    // that the text is too long.
    size_t length = 0;
    while (text[length] && length <= limit)
        ++length;
    if (length > limit) {
        // Counted to its end only to say how long it is.
        while (text[length])
            ++length;
    }
    return Quoted(std::u16string_view(text, length), limit);
}

} // namespace wce::trace
