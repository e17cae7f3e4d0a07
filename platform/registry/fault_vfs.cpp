// fault_vfs.cpp - a pass-through SQLite VFS that can fail a write, run out
// of room, refuse to write, or lose power.
#include "registry/fault_vfs.h"

#include "registry/storage_faults.h"

#include "device/plain_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace wce::registry
{

namespace
{

// Wraps SQLite's default VFS and passes its file calls on, while process-wide settings make a
// chosen read, write or change fail, bound the free space, or end the process as a power cut
// would. Open puts a FaultFile in front of the base's own file object and lists its FileState in
// OpenFiles. While a crash is armed, Write and Truncate record what they are about to replace,
// Sync drops the records, and PowerCut builds the surviving image from those that are left. File
// growth, shared memory, deletions and held room draw on one budget through TakeSpace and
// GiveSpace. Databases meet these faults only when opened under the name FaultVfsName returns.
constexpr int64_t kSector = 512;

// The countdowns are 0 when disarmed; 1 means the very next call fails.
std::atomic<int> writesUntilFailure{0};
std::atomic<int> readsUntilFailure{0};
std::atomic<int64_t> freeBytes{-1}; // -1: no limit
// Any code but 0 makes Write answer SQLITE_READONLY; the code itself is what InjectedProtection
// hands out.
std::atomic<long> protection{0};
std::atomic<int> changesUntilRefusal{0};
// Takes effect only once changesUntilRefusal has run down to 0.
std::atomic<int> refusalsLeft{0};

// Counts every Write call, also those that then fail, and is never reset, so crashAt and the sync
// points are positions in this one count.
int writesSoFar = 0;
int crashAt = 0; // the write count at which the power goes; 0: never
unsigned crashSeed = 1;
// Never destroyed: exit handlers still close the database.
std::vector<int> &SyncPoints()
{
    static auto *points = new std::vector<int>;
    return *points;
}

// What a write or truncation replaced, while it is not yet synced.
struct Undo {
    // For a truncation the range is the part cut off: offset is the new size, length the bytes
    // lost.
    int64_t offset;
    int64_t length;
    // Shorter than length when the write went past the end: 100 bytes at 950 in a file of 1000
    // keep 50 old bytes.
    std::string old; // the bytes it replaced below oldSize
    int64_t oldSize; // the file's size before it
    bool truncation;
};

struct FileState {
    sqlite3_file *real;
    bool durable; // the database or its journal, whose syncs matter
    std::vector<Undo> unsynced;
    // The furthest end mapped with extension through this handle, so that mapping the same region
    // again is not charged twice.
    int64_t shmBytes = 0;
    std::string path;
    // Truncate raises any smaller size to this one; 0 holds nothing.
    int64_t held = 0; // the size SQLite's truncations of the file keep (HoldFileRoom)
    // Opened by the first HoldFileRoom that has to grow the file, and closed in Close.
    int fd = -1;      // the storage's own descriptor of it, for fallocate
};

std::vector<FileState *> &OpenFiles()
{
    static auto *files = new std::vector<FileState *>; // as SyncPoints
    return *files;
}

struct FaultFile {
    // Must stay the first member: SQLite hands back a pointer to it, which State and Real cast to
    // the whole struct.
    sqlite3_file base;
    FileState *state;
    sqlite3_file *real; // follows this struct in the same allocation
};

FileState &State(sqlite3_file *file)
{
    return *reinterpret_cast<FaultFile *>(file)->state;
}
sqlite3_file *Real(sqlite3_file *file)
{
    return reinterpret_cast<FaultFile *>(file)->real;
}

// Counts one down; true when it reaches the failure it counted to.
bool ThisOneFails(std::atomic<int> &untilFailure)
{
    // The exchange lets each step of the countdown go to one caller even when threads race; a lost
    // race reloads left and tries again. Armed with 3, the calls see 3, 2 and 1, the third returns
    // true, and the counter then rests at 0, so a fault fires once.
    int left = untilFailure.load();
    while (left > 0) {
        if (untilFailure.compare_exchange_weak(left, left - 1))
            return left == 1;
    }
    return false;
}

// A size that cannot be read counts as 0.
int64_t SizeOf(sqlite3_file *real)
{
    sqlite3_int64 size = 0;
    return real->pMethods->xFileSize(real, &size) == SQLITE_OK ? size : 0;
}

std::string ReadRange(sqlite3_file *real, int64_t offset, int64_t length)
{
    // A negative length gives an empty string, which Record relies on for writes that start past
    // the end of the file.
    std::string bytes(static_cast<size_t>(std::max<int64_t>(length, 0)), '\0');
    if (!bytes.empty())
        real->pMethods->xRead(real, bytes.data(), static_cast<int>(bytes.size()), offset);
    return bytes;
}

// Has to run before the real write or truncation, since it reads the bytes and the size that are
// about to change.
void Record(FileState &state, int64_t offset, int64_t length, bool truncation)
{
    int64_t size = SizeOf(state.real);
    // Only bytes that exist can be saved: 4096 bytes at 8192 in a file of 10000 give 10000 - 8192
    // = 1808. With the file ending at 4096 the result is negative and nothing is read.
    int64_t kept = std::min(offset + length, size) - offset;
    state.unsynced.push_back(
        Undo{offset, length, ReadRange(state.real, offset, kept), size, truncation});
}

// Torn is settled sector by sector in PowerCut; the other two hold for the whole write.
enum class Fate { Kept, Dropped, Torn };

// The power goes: each unsynced write of each file reaches the medium, or
// not, or in part; then the process ends as a power cut would end it.
[[noreturn]] void PowerCut()
{
    // The seed and the write count fix every draw, so the same sequence of writes with the same
    // settings ends in the same image.
    std::mt19937 random(crashSeed * 2654435761u + static_cast<unsigned>(writesSoFar));
    for (FileState *state : OpenFiles()) {
        if (state->unsynced.empty())
            continue;
        sqlite3_file *real = state->real;
        std::vector<Fate> fates;
        for (size_t i = 0; i < state->unsynced.size(); ++i)
            fates.push_back(static_cast<Fate>(random() % 3));
        // The size the file ends with, replaying what reached the medium.
        int64_t size = state->unsynced.front().oldSize;
        // A write that was kept or torn extends the size in full, a truncation sets it. From 1000,
        // a write up to 1500 and then a truncation to 800 give 800; with the truncation dropped,
        // 1500.
        for (size_t i = 0; i < state->unsynced.size(); ++i) {
            const Undo &undo = state->unsynced[i];
            if (fates[i] == Fate::Dropped)
                continue;
            size = undo.truncation ? undo.offset : std::max(size, undo.offset + undo.length);
        }
        // Later writes decide a sector before earlier ones.
        std::set<int64_t> decided;
        // The file now holds the result of all the writes, so the newest record covering a sector
        // is the one to judge. If that one is undone, the bytes from just before it come back, and
        // older records leave the sector alone.
        for (size_t i = state->unsynced.size(); i-- > 0;) {
            const Undo &undo = state->unsynced[i];
            // 100 bytes at offset 1000 touch sector 1 (512 to 1023) and sector 2 (1024 to 1535).
            for (int64_t sector = undo.offset / kSector;
                 sector * kSector < undo.offset + undo.length; ++sector) {
                if (!decided.insert(sector).second)
                    continue;
                bool old = fates[i] == Fate::Dropped || (fates[i] == Fate::Torn && random() % 2);
                if (!old)
                    continue;
                // Only the part of the sector this write covered is put back: in that example 1000
                // to 1023, then 1024 to 1099.
                int64_t from = std::max(undo.offset, sector * kSector);
                int64_t to = std::min(undo.offset + undo.length, (sector + 1) * kSector);
                std::string bytes(static_cast<size_t>(to - from), '\0');
                // Bytes past the old end have no saved content and become zeros. Had that file
                // ended at 1010, sector 1 would get 10 old bytes and 14 zeros; for sector 2 known
                // is -14, so it is all zeros.
                int64_t known = std::min<int64_t>(to, undo.offset + undo.old.size()) - from;
                if (known > 0)
                    std::memcpy(bytes.data(), undo.old.data() + (from - undo.offset),
                                static_cast<size_t>(known));
                // Goes straight to the real file: the Write above would count it and enter
                // PowerCut again.
                real->pMethods->xWrite(real, bytes.data(), static_cast<int>(bytes.size()), from);
            }
        }
        // Comes after the restored sectors, because writing those may itself lengthen the file.
        real->pMethods->xTruncate(real, size);
    }
    // SIGKILL runs no exit handlers, so nothing closes the database or writes again, while the
    // bytes already handed to the kernel remain for the next process to read.
    kill(getpid(), SIGKILL);
    std::_Exit(137);
}

int Close(sqlite3_file *f)
{
    FileState *state = &State(f);
    auto &files = OpenFiles();
    // Leaves the list before it is deleted, as PowerCut and CrashStorageAtWrite walk every listed
    // state.
    files.erase(std::remove(files.begin(), files.end(), state), files.end());
    if (state->fd >= 0)
        close(state->fd);
    delete state;
    // Still valid after the delete: the pointer lies in the FaultFile, not in the state.
    sqlite3_file *real = Real(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    if (ThisOneFails(readsUntilFailure))
        return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    ++writesSoFar;
    // The power goes before this write is recorded or carried out, so the write that reaches the
    // count never gets to the file.
    if (crashAt > 0 && writesSoFar >= crashAt)
        PowerCut();
    if (ThisOneFails(writesUntilFailure))
        return SQLITE_IOERR_WRITE;
    if (protection.load() != 0)
        return SQLITE_READONLY;
    FileState &state = State(f);
    if (freeBytes.load() >= 0) {
        // Only growth costs space: 4096 bytes at 8192 in a file of 10000 take 2288, and
        // overwriting existing bytes takes none.
        int64_t growth = offset + amount - SizeOf(state.real);
        if (growth > 0 && !TakeSpace(growth))
            return SQLITE_FULL;
    }
    // Recording reads the old content back for each write, so it is done only while a crash is
    // armed.
    if (crashAt > 0 && state.durable)
        Record(state, offset, amount, false);
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file *f, sqlite3_int64 size)
{
    FileState &state = State(f);
    // The room held in the file stays in it (a checkpoint cuts the
    // database to its pages): past its pages nothing reads it.
    size = std::max<sqlite3_int64>(size, state.held);
    // Asks for the size only if a limit or a crash needs it; otherwise 0 makes both comparisons
    // below false.
    int64_t before = (freeBytes.load() >= 0 || crashAt > 0) ? SizeOf(state.real) : 0;
    if (crashAt > 0 && state.durable && size < before)
        Record(state, size, before - size, true);
    int rc = Real(f)->pMethods->xTruncate(Real(f), size);
    if (rc == SQLITE_OK && freeBytes.load() >= 0 && size < before)
        GiveSpace(before - size);
    return rc;
}
int Sync(sqlite3_file *f, int flags)
{
    int rc = Real(f)->pMethods->xSync(Real(f), flags);
    FileState &state = State(f);
    // A failed sync proves nothing about the medium, so its records stay open to being dropped or
    // torn.
    if (rc == SQLITE_OK && state.durable) {
        state.unsynced.clear();
        SyncPoints().push_back(writesSoFar);
    }
    return rc;
}
int FileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file *f, int level)
{
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file *f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file *f, int *out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file *f, int op, void *arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file *f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file *f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
// Charges the budget for shared memory that SQLite extends, before the base VFS maps it, and
// returns the charge if the mapping fails.
int ShmMap(sqlite3_file *f, int page, int pageSize, int extend, void volatile **out)
{
    FileState &state = State(f);
    // With regions of 32768 bytes, page 1 ends at 65536; if page 0 was counted before, only the
    // second 32768 are charged.
    int64_t end = int64_t(page + 1) * pageSize;
    bool grows = extend && end > state.shmBytes;
    if (grows && freeBytes.load() >= 0 && !TakeSpace(end - state.shmBytes))
        return SQLITE_IOERR_SHMSIZE;
    int rc = Real(f)->pMethods->xShmMap(Real(f), page, pageSize, extend, out);
    if (grows && rc == SQLITE_OK)
        state.shmBytes = end;
    else if (grows && freeBytes.load() >= 0)
        GiveSpace(end - state.shmBytes);
    return rc;
}
int ShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file *f)
{
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

// The entries must keep the order of sqlite3_io_methods; version 3 tells SQLite that those down to
// Fetch and Unfetch are present. The table's address also marks a file as this VFS's own, which
// the room functions check before they cast.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

sqlite3_vfs *Base(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// The file SQLite refused to open last, for TakeRefusedFile.
std::optional<std::string> &RefusedFile()
{
    static auto *refused = new std::optional<std::string>; // as SyncPoints
    return *refused;
}

int Open(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // Looked at first, through an open that never waits: SQLite's own open
    // of a FIFO (a journal it reads to see whether it is hot) would wait
    // for a writer for ever, and a folder or a device is no journal.
    if (name) {
        int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // A file that cannot be opened here, such as one yet to be created, skips the check, and
        // the base VFS decides on it below.
        if (fd >= 0) {
            std::optional<std::string> refusal = device::OpenedNotAPlainFile(name, fd);
            close(fd);
            if (refusal) {
                RefusedFile() = std::move(refusal);
                // Without methods SQLite does not call xClose on the file.
                file->pMethods = nullptr;
                return SQLITE_CANTOPEN;
            }
        }
    }
    FaultFile *fault = reinterpret_cast<FaultFile *>(file);
    fault->real = reinterpret_cast<sqlite3_file *>(fault + 1);
    // Stays null unless the base VFS sets methods, so SQLite closes this file only when there is a
    // real one beneath it.
    fault->base.pMethods = nullptr;
    fault->state = nullptr;
    int rc = Base(vfs)->xOpen(Base(vfs), name, fault->real, flags, outFlags);
    // Tests the methods and not rc: where the base sets them despite an error, SQLite still calls
    // Close, which needs the state.
    if (fault->real->pMethods) {
        // Temporary files and rollback journals get no records, so a power cut leaves them as they
        // are.
        bool durable = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0;
        fault->state = new FileState{fault->real, durable, {}, 0, name ? name : "", 0, -1};
        OpenFiles().push_back(fault->state);
        fault->base.pMethods = &kMethods;
    }
    return rc;
}

int Delete(sqlite3_vfs *v, const char *name, int syncDir)
{
    int64_t size = 0;
    // The size has to be taken before the file is gone, and matters only under a limit.
    if (freeBytes.load() >= 0) {
        struct stat st {
        };
        if (stat(name, &st) == 0)
            size = st.st_size;
    }
    int rc = Base(v)->xDelete(Base(v), name, syncDir);
    if (rc == SQLITE_OK && size > 0)
        GiveSpace(size);
    return rc;
}

sqlite3_vfs *Register()
{
    // Static because SQLite keeps the pointer for as long as the VFS is registered.
    static sqlite3_vfs vfs;
    sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    if (!base)
        return nullptr;
    vfs = *base;
    // The system-call overrides of version 3 are for SQLite's own tests.
    vfs.iVersion = base->iVersion < 2 ? base->iVersion : 2;
    // SQLite allocates this many bytes per file: the wrapper, then the base VFS's object right
    // behind it.
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + base->szOsFile;
    vfs.zName = "ferrowyn-faults";
    vfs.pAppData = base;
    vfs.pNext = nullptr;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    // The other calls take the base VFS's own object.
    vfs.xAccess = [](sqlite3_vfs *v, const char *n, int f, int *r) {
        return Base(v)->xAccess(Base(v), n, f, r);
    };
    vfs.xFullPathname = [](sqlite3_vfs *v, const char *n, int c, char *o) {
        return Base(v)->xFullPathname(Base(v), n, c, o);
    };
    vfs.xDlOpen = [](sqlite3_vfs *v, const char *n) { return Base(v)->xDlOpen(Base(v), n); };
    vfs.xDlError = [](sqlite3_vfs *v, int n, char *m) { Base(v)->xDlError(Base(v), n, m); };
    vfs.xDlSym = [](sqlite3_vfs *v, void *h, const char *s) {
        return Base(v)->xDlSym(Base(v), h, s);
    };
    vfs.xDlClose = [](sqlite3_vfs *v, void *h) { Base(v)->xDlClose(Base(v), h); };
    vfs.xRandomness = [](sqlite3_vfs *v, int n, char *o) {
        return Base(v)->xRandomness(Base(v), n, o);
    };
    vfs.xSleep = [](sqlite3_vfs *v, int us) { return Base(v)->xSleep(Base(v), us); };
    vfs.xCurrentTime = [](sqlite3_vfs *v, double *t) { return Base(v)->xCurrentTime(Base(v), t); };
    vfs.xGetLastError = [](sqlite3_vfs *v, int n, char *m) {
        return Base(v)->xGetLastError(Base(v), n, m);
    };
    // Where the base has no such call, the copied null stays and tells SQLite to use xCurrentTime.
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs *v, sqlite3_int64 *t) {
            return Base(v)->xCurrentTimeInt64(Base(v), t);
        };
    // The 0 keeps the system's VFS the default, so only databases that ask for this one by name go
    // through it.
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        return nullptr;
    return &vfs;
}

// An unset or empty variable gives the fallback, but text without a leading number gives 0.
long long EnvironmentNumber(const char *name, long long fallback)
{
    const char *text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

} // namespace

const char *FaultVfsName()
{
    // Registered by the first call only; if that fails, this and every later call return null.
    static sqlite3_vfs *vfs = Register();
    return vfs ? vfs->zName : nullptr;
}

// Takes all of the bytes or none: of 5000 left, 4096 leave 904, and a second 4096 is refused with
// the 904 untouched. Without a limit it agrees to everything and counts nothing.
bool TakeSpace(int64_t bytes)
{
    int64_t left = freeBytes.load();
    while (left >= 0) {
        if (left < bytes)
            return false;
        if (freeBytes.compare_exchange_weak(left, left - bytes))
            return true;
    }
    return true;
}

// Does nothing without a limit, so the -1 that stands for it is never added to.
void GiveSpace(int64_t bytes)
{
    int64_t left = freeBytes.load();
    while (left >= 0 && !freeBytes.compare_exchange_weak(left, left + bytes)) {
    }
}

bool HoldFileRoom(sqlite3_file *file, int64_t bytes)
{
    if (!file || file->pMethods != &kMethods)
        return false;
    FileState &state = State(file);
    int64_t size = SizeOf(state.real);
    // The file is really lengthened, so later writes within the room find no growth to pay for.
    // From 10000 to 65536 this takes 55536 from the budget, once.
    if (bytes > size) {
        if (state.fd < 0)
            state.fd = open(state.path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // The descriptor is tested first, so no space is taken that a failed open would have to
        // return.
        if (state.fd < 0 || !TakeSpace(bytes - size))
            return false;
        if (posix_fallocate(state.fd, size, bytes - size) != 0) {
            GiveSpace(bytes - size);
            // A failed allocation may leave blocks behind; the file stays as it was.
            if (ftruncate(state.fd, size) != 0) {
            }
            return false;
        }
    }
    // Set only once the room exists; a failure above leaves the earlier hold in force.
    state.held = bytes;
    return true;
}

void CutFileRoom(sqlite3_file *file, int64_t bytes)
{
    if (!file || file->pMethods != &kMethods)
        return;
    FileState &state = State(file);
    // Replaces the hold even where the file is already shorter; such a file is not lengthened.
    state.held = bytes;
    int64_t size = SizeOf(state.real);
    if (size > bytes && state.real->pMethods->xTruncate(state.real, bytes) == SQLITE_OK)
        GiveSpace(size - bytes);
}

bool HoldIndexRoom(sqlite3_file *database, int64_t frames)
{
    if (!database || database->pMethods != &kMethods)
        return false;
    // The journal's shared index: its first block indexes 4062 frames,
    // every further block of 32 KiB 4096 more.
    constexpr int kBlockBytes = 32768;
    // Rounds up past the first block: 4062 frames give 4095 / 4096 = 0 further blocks, 4063 give
    // 1, and 8159 give 2. With no frames the first block is still mapped.
    int blocks = 1 + static_cast<int>(std::max<int64_t>(frames - 4062 + 4095, 0) / 4096);
    for (int block = 0; block < blocks; ++block) {
        void volatile *mapped = nullptr;
        // Passing through ShmMap charges new blocks to the budget and skips those already counted;
        // blocks mapped before a failure stay mapped.
        if (ShmMap(database, block, kBlockBytes, 1, &mapped) != SQLITE_OK)
            return false;
    }
    return true;
}

std::optional<std::string> TakeRefusedFile()
{
    // Clears the entry while handing it over, so a refusal is reported once.
    return std::exchange(RefusedFile(), std::nullopt);
}

long InjectedProtection()
{
    return protection.load();
}

bool ChangeRefused()
{
    // After RefuseChangeAt(3, 2) the first two calls return here, the third ends the countdown and
    // uses one refusal, the fourth uses the other, and the fifth passes.
    if (changesUntilRefusal.load() > 0 && !ThisOneFails(changesUntilRefusal))
        return false;
    int left = refusalsLeft.load();
    while (left > 0) {
        if (refusalsLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

// Called with opened false it arms the faults that can strike while the database is being opened;
// with true, the write failure and the crash, whose counts so begin at that call.
void ArmFaultsFromEnvironment(bool opened)
{
    if (!opened) {
        // A limit of 0 is valid and means no room at all, hence -1 for an unset variable.
        if (long long bytes = EnvironmentNumber("FERROWYN_REGISTRY_FREE_BYTES", -1); bytes >= 0)
            LimitStorageSpace(bytes);
        if (long long n = EnvironmentNumber("FERROWYN_REGISTRY_FAIL_READ_AT", 0); n > 0)
            FailStorageAtRead(static_cast<int>(n));
        // Any other value leaves the storage writable.
        if (const char *readOnly = std::getenv("FERROWYN_REGISTRY_READONLY")) {
            if (std::strcmp(readOnly, "denied") == 0)
                ProtectStorage(ERROR_ACCESS_DENIED);
            else if (std::strcmp(readOnly, "protected") == 0)
                ProtectStorage(ERROR_WRITE_PROTECT);
        }
        return;
    }
    if (long long n = EnvironmentNumber("FERROWYN_REGISTRY_FAIL_AT", 0); n > 0)
        FailStorageAtWrite(static_cast<int>(n));
    if (long long n = EnvironmentNumber("FERROWYN_REGISTRY_CRASH_AT", 0); n > 0)
        CrashStorageAtWrite(static_cast<int>(n), static_cast<unsigned>(EnvironmentNumber(
                                                     "FERROWYN_REGISTRY_CRASH_SEED", 1)));
}

void RefuseChangeAt(int n, int count)
{
    // Cleared first and set last, so refusals left from an earlier call cannot fire while the new
    // countdown is being put in place.
    refusalsLeft.store(0);
    changesUntilRefusal.store(n > 0 ? n : 0);
    refusalsLeft.store(n > 0 && count > 0 ? count : 0);
}

void FailStorageAtWrite(int n)
{
    writesUntilFailure.store(n > 0 ? n : 0);
}

void FailStorageAtRead(int n)
{
    readsUntilFailure.store(n > 0 ? n : 0);
}

void LimitStorageSpace(int64_t bytes)
{
    // Every negative limit is stored as -1 and lifts the limit.
    freeBytes.store(bytes >= 0 ? bytes : -1);
}

void ProtectStorage(long code)
{
    protection.store(code);
}

void CrashStorageAtWrite(int n, unsigned seed)
{
    // Turns a count from now into a position in writesSoFar: after 120 writes, n = 5 gives 125,
    // and the fifth write from here ends the process. An n of 0 or less disarms it.
    crashAt = n > 0 ? writesSoFar + n : 0;
    crashSeed = seed;
    for (FileState *state : OpenFiles())
        state->unsynced.clear(); // what came before counts as on the medium
}

int StorageWritesSoFar()
{
    return writesSoFar;
}

// Hands out a copy; its entries are totals since the start of the process, whereas
// CrashStorageAtWrite counts from its own call.
std::vector<int> StorageSyncPoints()
{
    return SyncPoints();
}

} // namespace wce::registry
