// The cross-process window directory (see directory.h).
#include "window/directory.h"
#include "window/classes.h"
#include "window/handles.h"

#include "crt/utf8.h"
#include "device/device.h"
#include "device/plain_file.h"
#include "window/display.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wce::window
{

namespace fs = std::filesystem;

namespace
{

// One line of a copy's listing. The id is the window's handle value in the copy that owns it and
// means nothing as a handle in this process.
struct ListedWindow {
    uintptr_t id = 0;
    std::u16string className;
    std::u16string title;
};

struct ForeignRef {
    std::string stem; // the owning copy's file name stem
    uintptr_t id = 0;
};

// This process's entry among the copies: a .lock, a .list and a .fifo file with the same stem.
// lockFd is 0 or more only once Open has succeeded, and the other functions take that as the sign
// of an entry.
struct Directory {
    fs::path dir;
    std::string stem;
    int lockFd = -1;
    int fifoFd = -1;
    int fifoKeepAlive = -1; // our own writer, so the FIFO never reports end of file
    // A foreign handle holds a position in this list, so entries may be added at the end but not
    // removed or reordered.
    std::vector<ForeignRef> foreign;

    // The process that opened the entry; a forked child has another pid and leaves the files
    // alone.
    pid_t owner = 0;

    ~Directory()
    {
        // A forked child that ends must not take its parent's entry along.
        if (lockFd < 0 || owner != getpid())
            return;
        // The files go while the lock is still held; the descriptor that holds it is closed last.
        std::error_code ignored;
        fs::remove(dir / (stem + ".list"), ignored);
        fs::remove(dir / (stem + ".fifo"), ignored);
        fs::remove(dir / (stem + ".lock"), ignored);
        close(fifoFd);
        close(fifoKeepAlive);
        close(lockFd);
    }
};

// A start waits this long for another copy's start, then goes on without the lock.
constexpr auto kStartLockPatience = std::chrono::seconds(10);

struct StartLock {
    int fd = -1;
    bool taken = false; // once a process: its first FindWindowW only
};

StartLock &TheStartLock()
{
    static StartLock lock;
    return lock;
}

// Something else than a plain file where the start lock belongs would
// keep copies from knowing of each other: the start stops, naming it.
[[noreturn]] void RefuseStartLock(const std::string &why)
{
    std::fprintf(stderr, "ferrowyn: the program cannot start on this device: %s (exit code 3).\n",
                 why.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

// Lets one copy at a time go from its first search to its published window. Without it, two copies
// started together could both find nothing and both make a window. The lock is dropped when a
// listing with a window is published, when FindWindowW finds another copy's window, or by
// EndStart.
void TakeStartLock()
{
    StartLock &lock = TheStartLock();
    if (lock.taken)
        return;
    // Set before the attempt, so a failed one is not repeated by later searches.
    lock.taken = true;
    fs::path file = device::DataDirectory() / "start.lock";
    if (auto refusal = device::NotAPlainFile(file))
        RefuseStartLock(*refusal);
    // O_NONBLOCK keeps the open from hanging on a FIFO, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_CLOEXEC keeps started programs from inheriting the lock.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return;
    // Checked again on the open descriptor, since the path may have come to name something else
    // after the first check.
    if (auto refusal = device::OpenedNotAPlainFile(file, fd))
        RefuseStartLock(*refusal);
    auto deadline = std::chrono::steady_clock::now() + kStartLockPatience;
    // flock has no time limit of its own, so it is tried without blocking every 2 ms. A lock held
    // elsewhere or an interrupted call is tried again; another error ends the wait at once, and
    // the start goes on without the lock.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return;
        }
        usleep(2000);
    }
    lock.fd = fd;
}

void ReleaseStartLock()
{
    StartLock &lock = TheStartLock();
    if (lock.fd < 0)
        return;
    close(lock.fd); // closing drops the lock
    lock.fd = -1;
}

Directory &TheDirectory()
{
    static Directory directory;
    return directory;
}

std::string ToUtf8(const std::u16string &text)
{
    std::string out;
    for (char16_t wc : text)
        AppendUtf8(out, static_cast<char32_t>(wc));
    return out;
}

// The lead byte gives the number of bytes that follow and how many of its own bits count. For C3
// A9, extra is 1, C3 & 1F is 3, and (3 << 6) | 29 is E9, the letter é.
std::u16string FromUtf8(const std::string &text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t value = extra == 0 ? c : c & (0x3F >> extra);
        ++i;
        // The bound on i ends a sequence cut off at the end of the text instead of reading past
        // it.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(static_cast<char16_t>(value));
    }
    return out;
}

// Tabs, newlines and backslashes are escaped so one window is one line.
std::string Escape(const std::u16string &text)
{
    std::string out;
    // Escaping byte by byte works because the bytes of a longer UTF-8 sequence are all 0x80 or
    // above and cannot look like a tab, newline or backslash.
    for (char c : ToUtf8(text)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out.push_back(c);
    }
    return out;
}

std::u16string Unescape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        char next = text[++i];
        out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next);
    }
    return FromUtf8(out);
}

// A file that cannot be opened gives an empty list, and a line without two tabs is skipped.
std::vector<ListedWindow> ReadListing(const fs::path &file)
{
    std::vector<ListedWindow> windows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        ListedWindow w;
        w.id = std::strtoull(line.substr(0, tab1).c_str(), nullptr, 10);
        // For "4", tab, "Dialog", tab, "Hosts", the tabs are at 1 and 8: the class is the 8 - 1 -
        // 1 = 6 characters from 2, and the title starts at 9. Tabs inside names are escaped, so
        // the first two are the separators.
        w.className = Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1));
        w.title = Unescape(line.substr(tab2 + 1));
        windows.push_back(std::move(w));
    }
    return windows;
}

enum class Liveness { Alive, Dead };

// Tries the copy's lock: whoever can take it knows the copy is gone.
Liveness ProbeCopy(const fs::path &dir, const std::string &stem)
{
    // Opened without O_CREAT, so a missing lock file means a copy that is gone. The kernel drops a
    // flock when its holder ends, even by a crash, so no copy has to sign off.
    int fd = open((dir / (stem + ".lock")).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Liveness::Dead;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Liveness::Alive;
    }
    std::error_code ignored;
    // Removed while the lock is held here, with the .lock file last: if this is cut short, the
    // next search still finds the stem and clears the rest.
    fs::remove(dir / (stem + ".list"), ignored);
    fs::remove(dir / (stem + ".fifo"), ignored);
    fs::remove(dir / (stem + ".lock"), ignored);
    close(fd);
    return Liveness::Dead;
}

// A copy may search before it has an entry of its own, when d.dir is still empty; the path is then
// worked out as Open will.
fs::path CurrentDirectoryPath()
{
    Directory &d = TheDirectory();
    if (d.lockFd >= 0)
        return d.dir;
    return device::DataDirectory() / "windows";
}

// The other copies on this device that are alive.
std::vector<std::string> LiveCopies()
{
    std::vector<std::string> stems;
    fs::path dir = CurrentDirectoryPath();
    std::error_code error;
    // With the error argument, a directory that does not exist yet gives no entries instead of an
    // exception.
    for (const auto &entry : fs::directory_iterator(dir, error)) {
        // Also passes over the ".lock.new" file of a copy that is just opening, whose extension is
        // ".new".
        if (entry.path().extension() != ".lock")
            continue;
        std::string stem = entry.path().stem().string();
        // The own lock would look held through a second descriptor too, and this copy would count
        // itself as another one.
        if (stem == TheDirectory().stem)
            continue;
        if (ProbeCopy(dir, stem) == Liveness::Alive)
            stems.push_back(stem);
    }
    // Directory order is arbitrary; sorting makes a search go through the same copies in the same
    // order.
    std::sort(stems.begin(), stems.end());
    return stems;
}

// Makes this copy's entry on the first publish and does nothing after that. On failure lockFd
// stays -1, so the next publish tries again.
bool Open()
{
    Directory &d = TheDirectory();
    if (d.lockFd >= 0)
        return true;
    d.dir = device::DataDirectory() / "windows";
    std::error_code error;
    fs::create_directories(d.dir, error);
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The time is added because a pid is used again: a new copy must not take the name a dead one
    // left.
    d.stem =
        std::to_string(getpid()) + "-" + std::to_string(ts.tv_sec) + std::to_string(ts.tv_nsec);
    // The lock is taken before the file gets its name, so nobody can see
    // an unlocked lock file of a live copy and take it for a dead one.
    fs::path unnamed = d.dir / (d.stem + ".lock.new");
    int lock = open(unnamed.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return false;
    // The lock belongs to the open file and not to its name, so it lasts through the rename.
    if (flock(lock, LOCK_EX | LOCK_NB) != 0 ||
        rename(unnamed.c_str(), (d.dir / (d.stem + ".lock")).c_str()) != 0) {
        close(lock);
        return false;
    }
    std::string fifo = (d.dir / (d.stem + ".fifo")).string();
    // Without a FIFO the copy is still listed, but takes no requests. The reading end is opened
    // first, since a non-blocking open for writing fails while nobody reads.
    if (mkfifo(fifo.c_str(), 0600) == 0) {
        d.fifoFd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        d.fifoKeepAlive = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    d.lockFd = lock;
    d.owner = getpid();
    LiveCopies(); // clears away what dead copies left
    return true;
}

// A null name matches any window.
bool Matches(const std::u16string &value, LPCWSTR wanted)
{
    return !wanted || SameName(value, wanted);
}

bool ClassMatches(const WindowClass &cls, LPCWSTR wanted)
{
    return !wanted || ClassIs(cls, wanted);
}

// The same window gets the same handle each time. Position 0 becomes ForeignBit | 2 and position 1
// ForeignBit | 4, which leaves bit 0 free for the flag SetForegroundWindow takes.
HWND ForeignHandle(const std::string &stem, uintptr_t id)
{
    auto &foreign = TheDirectory().foreign;
    for (size_t i = 0; i < foreign.size(); ++i)
        if (foreign[i].stem == stem && foreign[i].id == id)
            return reinterpret_cast<HWND>(ForeignBit | ((i + 1) << 1));
    foreign.push_back(ForeignRef{stem, id});
    return reinterpret_cast<HWND>(ForeignBit | (foreign.size() << 1));
}

const ForeignRef *Resolve(HWND hwnd)
{
    if (!IsForeign(hwnd))
        return nullptr;
    // Undoes ForeignHandle: 2 >> 1 is 1, less 1 is position 0. Bit 0 is shifted out, so a handle
    // with the flag set finds the same entry. With no position in it, the subtraction wraps to a
    // huge index, which the size check turns into null.
    size_t index = ((reinterpret_cast<uintptr_t>(hwnd) & ~ForeignBit) >> 1) - 1;
    auto &foreign = TheDirectory().foreign;
    return index < foreign.size() ? &foreign[index] : nullptr;
}

// Asks the disk anew each time, because the other copy can end, retitle a window or close it at
// any moment. The probe comes first, so a dead copy's listing is not believed.
bool LookUp(HWND hwnd, ListedWindow *out)
{
    const ForeignRef *ref = Resolve(hwnd);
    if (!ref)
        return false;
    fs::path dir = CurrentDirectoryPath();
    if (ProbeCopy(dir, ref->stem) == Liveness::Dead)
        return false;
    for (auto &w : ReadListing(dir / (ref->stem + ".list")))
        if (w.id == ref->id) {
            *out = w;
            return true;
        }
    return false;
}

void ServeRequest(const std::string &line)
{
    if (line.rfind("foreground ", 0) != 0)
        return;
    // The id carries the caller's bit 0 (SetForegroundWindow's "last
    // active owned window too").
    auto id = static_cast<uintptr_t>(std::strtoull(line.c_str() + 11, nullptr, 10));
    // Bit 0 is cleared to find the window, while SetForegroundWindow below gets the id with the
    // bit still in it.
    HWND hwnd = reinterpret_cast<HWND>(id & ~uintptr_t{1});
    // The id comes from another process and the window may have closed since, so it must still
    // name a top-level window here.
    if (!Find(hwnd) || IsChildWindow(*Find(hwnd)))
        return;
    SetForegroundWindow(reinterpret_cast<HWND>(id));
    if (Display *display = CurrentDisplay())
        display->OnForeground(hwnd);
}

} // namespace

void PublishTopLevelWindows()
{
    if (!Open())
        return;
    Directory &d = TheDirectory();
    std::ostringstream listing;
    for (HWND hwnd : TopLevelWindows()) {
        Window *w = Find(hwnd);
        // A window half made or on its way out is left out, so no other copy hands over to it.
        if (!w || !w->created || w->destroying)
            continue;
        listing << reinterpret_cast<uintptr_t>(hwnd) << '\t' << Escape(w->windowClass->name) << '\t'
                << Escape(w->text) << '\n';
    }
    // Written under another name and then renamed over the old listing, so a reader sees the old
    // list or the new one, not half of one.
    fs::path temporary = d.dir / (d.stem + ".list.new");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << listing.str();
    }
    std::error_code error;
    fs::rename(temporary, d.dir / (d.stem + ".list"), error);
    // Another copy that looks now finds this one's window.
    if (!listing.str().empty())
        ReleaseStartLock();
}

void EndStart()
{
    ReleaseStartLock();
}

// -1 until this copy has published its windows, or if its FIFO could not be made.
int ForeignRequestFd()
{
    return TheDirectory().fifoFd;
}

void ProcessForeignRequests()
{
    Directory &d = TheDirectory();
    if (d.fifoFd < 0)
        return;
    std::string pending;
    char buffer[512];
    // Reads until nothing is left: the descriptor does not block, so an empty FIFO ends the loop
    // with an error result. Lines are split only afterwards, as one may lie across two reads of
    // 512 bytes.
    for (;;) {
        ssize_t got = read(d.fifoFd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
    }
    std::istringstream lines(pending);
    std::string line;
    while (std::getline(lines, line))
        ServeRequest(line);
}

// TRUE means that the request was written to the other copy's FIFO, not that its window has come
// forward; that happens when the copy reads it.
BOOL RequestForeignForeground(HWND foreign, ForegroundOf what)
{
    const ForeignRef *ref = Resolve(foreign);
    ListedWindow listed;
    if (!ref || !LookUp(foreign, &listed))
        return FALSE;
    fs::path fifo = CurrentDirectoryPath() / (ref->stem + ".fifo");
    // Without blocking, this fails at once when nobody has the FIFO open for reading, instead of
    // waiting for a reader.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    // Bit 0 of the id carries the choice: window 8 is sent as 9 when its last active owned window
    // is meant.
    uintptr_t id = ref->id | (what == ForegroundOf::LastActiveOwned ? 1 : 0);
    std::string request = "foreground " + std::to_string(id) + "\n";
    // A request this short goes into the FIFO in one piece, so lines from several copies do not
    // mix.
    bool sent = write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
    close(fd);
    return sent;
}

bool ForeignWindowAlive(HWND foreign)
{
    ListedWindow listed;
    return LookUp(foreign, &listed);
}

bool ForeignClassName(HWND hwnd, std::u16string *name)
{
    ListedWindow listed;
    if (!LookUp(hwnd, &listed))
        return false;
    *name = listed.className;
    return true;
}

bool ForeignTitle(HWND hwnd, std::u16string *title)
{
    ListedWindow listed;
    if (!LookUp(hwnd, &listed))
        return false;
    *title = listed.title;
    return true;
}

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    // Taken before the search, so that the search and the window made after it are one step to
    // other starting copies. When nothing is found the lock stays held until that window is
    // published or EndStart is called.
    TakeStartLock();
    for (HWND hwnd : TopLevelWindows()) {
        Window *w = Find(hwnd);
        // This copy's own windows are searched first, from the front of the list; those without
        // their created flag or being destroyed do not count.
        if (w && w->created && !w->destroying && ClassMatches(*w->windowClass, lpClassName) &&
            Matches(w->text, lpWindowName))
            return hwnd;
    }
    // Atoms are local to a process; other copies are searched by name only.
    if (lpClassName && IS_INTRESOURCE(lpClassName))
        return nullptr;
    fs::path dir = CurrentDirectoryPath();
    for (const std::string &stem : LiveCopies())
        for (const ListedWindow &w : ReadListing(dir / (stem + ".list")))
            if (Matches(w.className, lpClassName) && Matches(w.title, lpWindowName)) {
                // This copy gives way to that one and makes no window.
                ReleaseStartLock();
                // The handle works only through the functions that know foreign windows; Find does
                // not get a Window for it.
                return ForeignHandle(stem, w.id);
            }
    return nullptr;
}

WINAPI_END
