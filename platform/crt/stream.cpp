/*
 * stream.cpp - _wfopen, fgetws, feof, ferror and fclose: files of the
 * device's file store, read as the device's runtime reads them.
 *
 * Only regular files open: a folder, a FIFO or a device node is refused
 * at once (a FIFO is opened without waiting for a writer, then refused).
 * Reading is streamed through one buffer of a fixed size, so a file of
 * any length takes the same memory.  Text mode (text_decoder.h) turns the
 * bytes into characters and CR LF into LF; binary mode takes the bytes as
 * UTF-8 as they are.  Not done: writing, seeking, sharing modes, "ccs=".
 */
#include "crt/runtime.h"

#include "crt/device_path.h"
#include "crt/text_decoder.h"
#include "device/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The runtime's FILE.
struct wce_file {
    int fd = -1;
    wce::crt::TextDecoder decoder;
    wce::crt::TextUnits units; // decoded, not yet handed out
    size_t next = 0;           // the first unit of `units` not yet handed out
    bool atEnd = false;        // the last read found the end of the file
    bool failed = false;       // a read failed
    bool endSeen = false;      // a caller was told of the end (feof)

    explicit wce_file(wce::crt::LineEnds lineEnds) : decoder(lineEnds) {}
};

namespace wce::crt
{

namespace
{

constexpr size_t kReadSize = 16384;

bool ParseMode(const WCHAR *mode, LineEnds &lineEnds)
{
    if (!mode || mode[0] != u'r')
        return false;
    lineEnds = LineEnds::Text;
    for (const WCHAR *m = mode + 1; *m; ++m) {
        if (*m == u'b')
            lineEnds = LineEnds::Binary;
        else if (*m != u't')
            return false;
    }
    return true;
}

// Opens without blocking (a FIFO would wait for a writer) and keeps the
// descriptor only for a regular file.
int OpenRegularFile(const std::filesystem::path &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Decodes the next piece of the file; false when nothing more will come.
bool Refill(wce_file &file)
{
    if (file.atEnd || file.failed)
        return false;
    file.units.erase(0, file.next);
    file.next = 0;
    char bytes[kReadSize];
    ssize_t n;
    do {
        n = read(file.fd, bytes, sizeof bytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        file.failed = true;
    if (n <= 0)
        file.atEnd = true;
    file.decoder.Decode(std::string_view(bytes, n > 0 ? size_t(n) : 0),
                        file.atEnd ? Piece::Last : Piece::More, file.units);
    return true;
}

// The units of `from` up to and with its first newline, at most `run`:
// four units at a time while a whole four are left and none is a newline
// (a newline is a zero unit of the word xor newlines), then one by one.
// Only the `run` units are read.
size_t UnitsToNewline(const WCHAR *from, size_t run)
{
    size_t i = 0;
    if constexpr (sizeof(WCHAR) == 2) {
        constexpr uint64_t kOnes = 0x0001000100010001ull;
        constexpr uint64_t kHighBits = 0x8000800080008000ull;
        for (; i + 4 <= run; i += 4) {
            uint64_t word;
            std::memcpy(&word, from + i, sizeof word);
            uint64_t newlines = word ^ (u'\n' * kOnes);
            if ((newlines - kOnes) & ~newlines & kHighBits)
                break;
        }
    }
    for (; i < run; ++i) {
        if (from[i] == u'\n')
            return i + 1;
    }
    return run;
}

} // namespace

} // namespace wce::crt

extern "C" {

wce_file *wce_wfopen(const WCHAR *filename, const WCHAR *mode)
{
    using namespace wce::crt;
    LineEnds lineEnds;
    if (!filename || !ParseMode(mode, lineEnds)) {
        errno = EINVAL;
        return nullptr;
    }
    int error = 0;
    std::filesystem::path path = ResolveDevicePath(filename, PathUse::Existing, error);
    if (path.empty()) {
        WCE_TRACE(File, "_wfopen %s: no such device path (%s)",
                  wce::trace::Quoted(filename).c_str(), std::strerror(error));
        errno = error;
        return nullptr;
    }
    int fd = OpenRegularFile(path);
    WCE_TRACE(File, "_wfopen %s as %s: %s", wce::trace::Quoted(filename).c_str(), path.c_str(),
              fd < 0 ? std::strerror(errno) : "open");
    if (fd < 0)
        return nullptr;
    wce_file *file = new wce_file(lineEnds);
    file->fd = fd;
    return file;
}

int wce_fclose(wce_file *file)
{
    if (!file)
        return -1;
    int result = close(file->fd);
    delete file;
    return result == 0 ? 0 : -1;
}

int wce_feof(wce_file *file)
{
    return file && file->endSeen;
}

int wce_ferror(wce_file *file)
{
    return file && file->failed;
}

// At most capacity - 1 units, up to and with the first newline; NUL is a
// character like any other.  Nothing but the end (or a failure) before
// the first unit gives NULL.
WCHAR *wce_fgetws(WCHAR *buffer, int capacity, wce_file *file)
{
    if (!buffer || !file || capacity <= 0)
        return nullptr;
    size_t count = 0;
    size_t most = static_cast<size_t>(capacity) - 1;
    // The decoded units are taken a run at a time: as many as are there
    // and fit, up to the newline.
    bool lineEnded = false;
    while (count < most && !lineEnded) {
        if (file->next == file->units.size()) {
            if (!wce::crt::Refill(*file))
                break;
            continue;
        }
        const WCHAR *from = file->units.data() + file->next;
        size_t run = std::min(file->units.size() - file->next, most - count);
        size_t taken = wce::crt::UnitsToNewline(from, run);
        lineEnded = taken > 0 && from[taken - 1] == u'\n';
        std::memcpy(buffer + count, from, taken * sizeof(WCHAR));
        count += taken;
        file->next += taken;
    }
    if (file->next == file->units.size() && file->atEnd)
        file->endSeen = true;
    if (count == 0 && capacity > 1)
        return nullptr;
    buffer[count] = 0;
    return buffer;
}
}
