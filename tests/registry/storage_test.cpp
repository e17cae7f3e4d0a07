// The hive's storage as the person meets it: files that stop the start,
// read-only and full storage (injected through the storage layer, and on
// real mounts where the test may mount), and power cuts.
#include "unit_text.h"
#include "registry_fixture.h"

#include "child_process.h"
#include "row_sum_sql.h"
#include "registry/storage_faults.h"

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using wce::registry::CloseHive;
using wce::registry::CommitNow;
using wce::registry::CommitOutcome;
using wce::registry::HiveAccess;
using wce::registry::SetHiveAccess;

// The room a commit needs besides its rows, and a row's (see the README).
constexpr uint64_t kCommitCost = 64 * (4096 + 24) + 32768 + 32;
constexpr uint64_t kPageCost = 4096 + 24;
constexpr uint64_t kRemovalRoom = 4 * kPageCost;
uint64_t RowCost(uint64_t bytes)
{
    return 3 * (bytes + 24);
}

// The free functions below cannot reach the fixture's protected ReadBytes, hence this twin. A file
// that cannot be opened reads as an empty string.
std::string FileBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a finished child left behind; exitCode stays -1 until the child has been waited for.
struct HelperRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the helper to its end in a process of its own, so that its start, exit commit and notices
// are those of a fresh process. It inherits this process's environment, which is how the tests
// choose its device and inject faults.
HelperRun Helper(std::vector<std::string> args)
{
    args.insert(args.begin(), REGISTRY_HELPER);
    ChildProcess child(args);
    HelperRun run;
    std::string line;
    // Output is drained before the wait, so a child with much to print does not block on a full
    // pipe.
    while (child.ReadLine(line))
        run.out += line;
    run.err = child.Stderr();
    int status = child.Wait();
    // A death by signal is told as a shell does: 128 plus the signal's number, so SIGKILL gives
    // 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

class StorageTest : public RegistryTest
{
  protected:
    void TearDown() override
    {
        SetHiveAccess(HiveAccess::ReadWrite);
        wce::registry::LimitStorageSpace(-1);
        wce::registry::ProtectStorage(0);
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        RegistryTest::TearDown();
    }

    // A small tmpfs, or nothing when this process may not mount.
    std::optional<fs::path> MountTmpfs(const char *size)
    {
        fs::path dir = m_device / "mnt";
        fs::create_directories(dir);
        std::string options = std::string("size=") + size;
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::nullopt;
        m_mounts.push_back(dir);
        return dir;
    }
    bool RemountReadOnly(const fs::path &dir, bool bind)
    {
        if (bind && mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        if (bind)
            m_mounts.push_back(dir);
        return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | (bind ? MS_BIND : 0),
                     nullptr) == 0;
    }
    void UseDevice(const fs::path &dir)
    {
        CloseHive();
        setenv("FERROWYN_DEVICE", dir.c_str(), 1);
    }
    // A device in `mount` holding a hive of one host.
    fs::path HiveOn(const fs::path &mount)
    {
        fs::path folder = mount / "device";
        fs::create_directories(folder);
        UseDevice(folder);
        MakeHive();
        return folder;
    }
    static void MakeHive()
    {
        HelperRun made = Helper({"set", "Comm\\Tcpip\\Hosts\\nas"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static uint64_t FreeBytes(const fs::path &dir)
    {
        struct statvfs vfs {
        };
        statvfs(dir.c_str(), &vfs);
        return uint64_t(vfs.f_bavail) * vfs.f_frsize;
    }
    // Fills the file system of `dir` until `left` bytes are free.
    static void FillUntil(const fs::path &dir, uint64_t left)
    {
        fs::path filler = dir / "filler";
        uint64_t have = fs::exists(filler) ? fs::file_size(filler) : 0;
        uint64_t free = FreeBytes(dir);
        int fd = open(filler.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_GE(free + have, left);
        ASSERT_EQ(ftruncate(fd, 0), 0);
        uint64_t size = (free + have - left) / 4096 * 4096;
        if (size > 0) {
            ASSERT_EQ(posix_fallocate(fd, 0, off_t(size)), 0);
        }
        close(fd);
    }

    std::vector<fs::path> m_mounts;
};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body. It
// takes a bool or an optional.
#define SKIP_WITHOUT(mounted)                                                                      \
    if (!(mounted))                                                                                \
    GTEST_SKIP() << "this test needs to mount file systems (root), which it may not here"

TEST_F(StorageTest, EachRefusedStartNamesItsCauseAndLeavesTheFileAsItWas)
{
    MakeHive();
    for (int i = 0; i < 300; ++i)
        Helper({"set", "Comm\\Tcpip\\Hosts\\host" + std::to_string(i)});
    const std::string good = ReadBytes(DatabaseFile());
    ASSERT_GT(good.size(), 4096u * 3);
    auto withSql = [&](const char *sql) {
        return [this, sql] {
            sqlite3 *db = nullptr;
            sqlite3_open(DatabaseFile().c_str(), &db);
            AddRowSumFunction(db);
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
        };
    };
    auto withBytes = [&](std::function<void(std::string &)> change) {
        return [this, change, good] {
            std::string bytes = good;
            change(bytes);
            std::ofstream(DatabaseFile(), std::ios::binary | std::ios::trunc) << bytes;
        };
    };
    auto replaced = [this](std::function<void(const fs::path &)> make) {
        return [this, make] {
            fs::remove(DatabaseFile());
            make(DatabaseFile());
        };
    };
    struct Case {
        const char *what;
        std::function<void()> prepare;
        const char *cause;
        bool damaged;
    };
    const Case cases[] = {
        {"garbage over pages 2 and 3", withBytes([](std::string &b) {
             for (size_t i = 4096; i < 3 * 4096; ++i)
                 b[i] = char(i * 31);
         }),
         "it is damaged: database disk image is malformed", true},
        {"cut in half", withBytes([](std::string &b) { b.resize(b.size() / 2); }),
         "it is damaged: database disk image is malformed", true},
        {"an empty file", withBytes([](std::string &b) { b.clear(); }),
         "it is damaged (it is empty)", true},
        {"a row without a parent",
         withSql("INSERT INTO keys VALUES (900, 899, 'x', x'', row_sum(900, 899, 'x', x''))"),
         "it is damaged (key row 900: no parent)", true},
        {"another application's database",
         withBytes([](std::string &b) { b[68] = b[69] = b[70] = b[71] = 0; }),
         "it is not a registry (an SQLite database of another application)", false},
        {"a text file", withBytes([](std::string &b) { b = "127.0.0.1 localhost\n"; }),
         "it is not a registry (not an SQLite database)", false},
        {"a newer version", withSql("PRAGMA user_version = 7"),
         "it was made by a newer version (format 7, this one reads 2)", false},
        {"a file format writers may not change", withBytes([](std::string &b) { b[18] = 3; }),
         "it is of a newer file format (version 3), which this registry may not change", false},
        {"a FIFO", replaced([](const fs::path &p) { mkfifo(p.c_str(), 0644); }),
         "it is a FIFO, not a plain file", false},
        {"a folder", replaced([](const fs::path &p) { fs::create_directory(p); }),
         "it is a folder, not a plain file", false},
        {"a device node", replaced([](const fs::path &p) { fs::create_symlink("/dev/null", p); }),
         "it is a character device, not a plain file", false},
        {"a file that cannot be reached",
         replaced([](const fs::path &p) { fs::create_symlink(p.filename(), p); }),
         "it cannot be reached (Too many levels of symbolic links)", false},
    };
    for (const Case &c : cases) {
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove_all(DatabaseFile().string() + suffix);
        std::ofstream(DatabaseFile(), std::ios::binary) << good;
        c.prepare();
        struct stat before {
        };
        lstat(DatabaseFile().c_str(), &before);
        const std::string bytes = S_ISREG(before.st_mode) ? ReadBytes(DatabaseFile()) : "";

        HelperRun run = Helper({"try", "Comm\\New"});
        EXPECT_EQ(run.exitCode, 3) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(std::string("cannot be used: ") + c.cause + ": "), std::string::npos)
            << c.what << "\n"
            << run.err;
        EXPECT_NE(run.err.find("(it is left as it was; exit code 3).\n"), std::string::npos)
            << c.what;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_EQ(run.err.find("move it away") != std::string::npos, c.damaged) << c.what << "\n"
                                                                                << run.err;
        struct stat after {
        };
        lstat(DatabaseFile().c_str(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        if (S_ISREG(after.st_mode)) {
            EXPECT_TRUE(ReadBytes(DatabaseFile()) == bytes) << c.what << " was changed";
        }
    }
}

// A read error at any read of a start's load: the start stops as for a
// file that cannot be read, the file left as it was and not called
// damaged.  The reads are counted until a start gets through them all.
TEST_F(StorageTest, AReadErrorWhileTheHiveLoadsStopsTheStart)
{
    MakeHive();
    for (int i = 0; i < 300; ++i)
        Helper({"set", "Comm\\Tcpip\\Hosts\\host" + std::to_string(i)});
    const std::string good = ReadBytes(DatabaseFile());
    int refused = 0;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "a load of a few pages reads less";
        std::string fault = "FERROWYN_REGISTRY_FAIL_READ_AT=" + std::to_string(n);
        putenv(fault.data());
        HelperRun run = Helper({"try", "Comm\\Tcpip\\Hosts\\host7"});
        unsetenv("FERROWYN_REGISTRY_FAIL_READ_AT");
        if (run.exitCode == 0) {
            EXPECT_EQ(run.out, "0\n");
            break;
        }
        ++refused;
        EXPECT_EQ(run.exitCode, 3) << "read " << n << "\n" << run.err;
        EXPECT_NE(run.err.find("cannot be used: it cannot be read: a read error: "),
                  std::string::npos)
            << "read " << n << "\n"
            << run.err;
        EXPECT_NE(run.err.find("left as it was"), std::string::npos);
        EXPECT_EQ(run.err.find("move it away"), std::string::npos) << run.err;
        EXPECT_TRUE(ReadBytes(DatabaseFile()) == good) << "read " << n << " changed the file";
    }
    EXPECT_GE(refused, 3) << "the load reads its pages";
}

// A hive of 300 hosts, closed cleanly, with one byte changed at each of
// 100 places drawn with a fixed seed: each start either refuses the file
// as damaged (and leaves it as it is) or lists every key and value as
// they were.
TEST_F(StorageTest, AChangedByteIsRefusedAsDamageOrChangesNoHost)
{
    MakeHive();
    HelperRun written = Helper({"write", "300", "300"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const HelperRun listed = Helper({"list"});
    ASSERT_EQ(listed.exitCode, 0);
    ASSERT_NE(listed.out.find("HKLM\\Comm\\Tcpip\\Hosts\\h299 ipaddr=3:0a00012b"),
              std::string::npos)
        << listed.out;
    const std::string good = ReadBytes(DatabaseFile());
    std::mt19937 random(20270104);
    int damaged = 0, unchanged = 0;
    for (int flip = 0; flip < 100; ++flip) {
        std::string bytes = good;
        size_t at = random() % bytes.size();
        bytes[at] = char(bytes[at] ^ (1 + random() % 255));
        for (const char *suffix : {"-wal", "-shm"})
            fs::remove(DatabaseFile().string() + suffix);
        std::ofstream(DatabaseFile(), std::ios::binary | std::ios::trunc) << bytes;
        HelperRun run = Helper({"list"});
        if (run.exitCode == 3) {
            ++damaged;
            EXPECT_NE(run.err.find("cannot be used: it is damaged"), std::string::npos)
                << "byte " << at << "\n"
                << run.err;
            EXPECT_TRUE(ReadBytes(DatabaseFile()) == bytes) << "byte " << at << " was changed";
        } else {
            ++unchanged;
            EXPECT_EQ(run.exitCode, 0) << "byte " << at << "\n" << run.err;
            EXPECT_TRUE(run.out == listed.out) << "byte " << at << " changed the hive silently";
        }
    }
    std::printf("100 changed bytes: %d refused as damage, %d with every host as it was\n", damaged,
                unchanged);
    EXPECT_GT(damaged, 0);
}

// A hive written by an earlier version, whose rows carry no checksums:
// it loads as it is on storage that may not be written, and is given its
// checksums (format 2) when it opens for writing, every host kept.
TEST_F(StorageTest, AHiveWithoutChecksumsLoadsAndIsGivenThem)
{
    MakeHive();
    ASSERT_EQ(Helper({"write", "50", "50"}).exitCode, 0);
    const HelperRun listed = Helper({"list"});
    auto format = [this] {
        std::string hive = ReadBytes(DatabaseFile());
        return (int(uint8_t(hive[60])) << 24) | (int(uint8_t(hive[61])) << 16) |
               (int(uint8_t(hive[62])) << 8) | int(uint8_t(hive[63]));
    };
    ASSERT_EQ(format(), 2);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE keys DROP COLUMN sum; PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_EQ(format(), 1);
    const std::string earlier = ReadBytes(DatabaseFile());

    std::string readOnly = "FERROWYN_REGISTRY_READONLY=protected";
    putenv(readOnly.data());
    HelperRun seen = Helper({"list"});
    unsetenv("FERROWYN_REGISTRY_READONLY");
    EXPECT_EQ(seen.out, listed.out) << seen.err;
    EXPECT_TRUE(ReadBytes(DatabaseFile()) == earlier) << "read-only storage is not written";

    HelperRun migrated = Helper({"list"});
    EXPECT_EQ(migrated.exitCode, 0) << migrated.err;
    EXPECT_EQ(migrated.out, listed.out);
    EXPECT_EQ(format(), 2);
    EXPECT_EQ(Helper({"list"}).out, listed.out) << "read back with its checksums";
    // A host's name changed in the file is now met as damage, named.
    std::string bytes = ReadBytes(DatabaseFile());
    size_t at = bytes.find("h17");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = '9';
    std::ofstream(DatabaseFile(), std::ios::binary | std::ios::trunc) << bytes;
    HelperRun damaged = Helper({"list"});
    EXPECT_EQ(damaged.exitCode, 3);
    EXPECT_NE(damaged.err.find("it is damaged (the key \"Comm\\Tcpip\\Hosts\\h19\", row "),
              std::string::npos)
        << damaged.err;
}

// What a start on storage that cannot take changes shows: the hive, the
// notice once, and the cause in the code of every change.
struct ReadOnlyStart {
    const char *what;
    // NAME=value settings for the helper runs; empty when a real mount provides the condition.
    std::vector<std::string> environment;
    long code;
    // Must occur exactly once in the error output of each run.
    const char *notice;
};

void ExpectReadOnlyStart(const ReadOnlyStart &start, const fs::path &database)
{
    // putenv keeps the pointer and not a copy, so the strings in `start` must outlive the runs;
    // they are unset before the checks.
    for (const std::string &setting : start.environment)
        putenv(const_cast<char *>(setting.c_str()));
    const std::string before = FileBytes(database);
    // Creating a key that exists just opens it, so the first run must succeed even on storage that
    // takes no changes. The second needs a real change and must get the start's code, though the
    // process still exits normally.
    HelperRun existing = Helper({"try", "Comm\\Tcpip\\Hosts\\nas"});
    HelperRun changed = Helper({"try", "Comm\\New"});
    for (const std::string &setting : start.environment)
        unsetenv(setting.substr(0, setting.find('=')).c_str());
    EXPECT_EQ(existing.exitCode, 0) << start.what << existing.err;
    EXPECT_EQ(existing.out, "0\n") << start.what << ": the hive can be seen";
    EXPECT_EQ(changed.exitCode, 0) << start.what << changed.err;
    EXPECT_EQ(changed.out, std::to_string(start.code) + "\n") << start.what;
    for (const HelperRun *run : {&existing, &changed}) {
        size_t first = run->err.find(start.notice);
        EXPECT_NE(first, std::string::npos) << start.what << "\n" << run->err;
        // If the notice is missing, first + 1 wraps from npos to 0 and this search finds nothing
        // either, so just the check above fails.
        EXPECT_EQ(run->err.find(start.notice, first + 1), std::string::npos) << "said once";
    }
    EXPECT_TRUE(FileBytes(database) == before) << start.what << ": the file was changed";
}

TEST_F(StorageTest, ReadOnlyOrFullStorageStartsWithTheNoticeAndRefusesChanges)
{
    MakeHive();
    fs::remove(m_device / "registry.reserve");
    const ReadOnlyStart starts[] = {
        {"a file that may not be written",
         {"FERROWYN_REGISTRY_READONLY=denied"},
         ERROR_ACCESS_DENIED,
         "Changes to the registry cannot be kept: registry.db may not be"},
        {"write-protected storage",
         {"FERROWYN_REGISTRY_READONLY=protected"},
         ERROR_WRITE_PROTECT,
         "Changes to the registry cannot be kept: the device's storage is write-protected."},
        {"a full disk",
         {"FERROWYN_REGISTRY_FREE_BYTES=0"},
         ERROR_DISK_FULL,
         "Storage memory is full. Changes to the registry cannot be kept"},
    };
    for (const ReadOnlyStart &start : starts)
        ExpectReadOnlyStart(start, DatabaseFile());
}

TEST_F(StorageTest, ReadOnlyMountsStartWithTheNotice)
{
    auto mounted = MountTmpfs("4m");
    SKIP_WITHOUT(mounted);
    const fs::path folder = HiveOn(*mounted);
    // registry.db alone on a read-only mount, its folder writable.
    SKIP_WITHOUT(RemountReadOnly(folder / "registry.db", true));
    ExpectReadOnlyStart({"registry.db on a read-only mount",
                         {},
                         ERROR_WRITE_PROTECT,
                         "Changes to the registry cannot be kept: registry.db is on read-only "
                         "storage."},
                        folder / "registry.db");
    // The whole device folder read-only.
    umount2((folder / "registry.db").c_str(), MNT_DETACH);
    m_mounts.pop_back();
    ASSERT_TRUE(RemountReadOnly(*mounted, false));
    ExpectReadOnlyStart({"the device on a read-only mount",
                         {},
                         ERROR_WRITE_PROTECT,
                         "Changes to the registry cannot be kept: the device folder is on "
                         "read-only storage."},
                        folder / "registry.db");
}

TEST_F(StorageTest, AFullDiskStartsWithTheNotice)
{
    auto mounted = MountTmpfs("1m");
    SKIP_WITHOUT(mounted);
    fs::path folder = *mounted / "device";
    fs::create_directories(folder);
    UseDevice(folder);
    MakeHive();
    // Removed before the filling, so that the filler takes up the reserve's room too.
    fs::remove(folder / "registry.reserve");
    FillUntil(*mounted, 0);
    ExpectReadOnlyStart({"a full tmpfs",
                         {},
                         ERROR_DISK_FULL,
                         "Storage memory is full. Changes to the registry cannot be kept"},
                        folder / "registry.db");
}

// The names of the files of a folder with their sizes and times, to show
// that nothing was made or written there.
std::string FolderState(const fs::path &folder)
{
    std::string state;
    for (const auto &entry : fs::directory_iterator(folder)) {
        struct stat st {
        };
        lstat(entry.path().c_str(), &st);
        state += entry.path().filename().string() + " " + std::to_string(st.st_size) + " " +
                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                 "\n";
    }
    return state;
}

// What a reader of the committed state finds in this process: the hosts
// of the active set, and what its changes answer.
struct ReaderView {
    std::vector<std::u16string> hosts;
    LONG create, set, remove;
};

ReaderView ReadCommitted()
{
    SetHiveAccess(HiveAccess::ReadCommitted);
    ReaderView view;
    HKEY set = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\Hosts", 0, 0, &set) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            DWORD chars = 256;
            if (RegEnumKeyEx(set, i, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            view.hosts.emplace_back(name, chars);
        }
        const BYTE address[4] = {10, 0, 0, 1};
        view.set = RegSetValueEx(set, u"ipaddr", 0, REG_BINARY, address, 4);
        RegCloseKey(set);
    } else {
        view.set = RegSetValueEx(HKEY_LOCAL_MACHINE, u"x", 0, REG_BINARY, nullptr, 0);
    }
    HKEY created = nullptr;
    view.create = RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\New", 0, nullptr, 0, 0, nullptr,
                                 &created, nullptr);
    if (view.create == ERROR_SUCCESS)
        RegCloseKey(created);
    view.remove = RegDeleteKey(HKEY_LOCAL_MACHINE, u"Comm");
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "nothing to write";
    SetHiveAccess(HiveAccess::ReadWrite);
    return view;
}

void ExpectReader(const ReaderView &view, const std::vector<std::u16string> &hosts,
                  const char *what)
{
    EXPECT_EQ(view.hosts, hosts) << what;
    EXPECT_EQ(view.create, ERROR_ACCESS_DENIED) << what;
    EXPECT_EQ(view.set, ERROR_ACCESS_DENIED) << what;
    EXPECT_EQ(view.remove, ERROR_ACCESS_DENIED) << what;
}

// A reader of the committed state (the device tool's) beside a running
// copy that holds the hive with a change not yet committed, and after it
// ended; and on a device without a registry: nothing is made or written.
TEST_F(StorageTest, AReaderSeesTheCommittedStateBesideAWriterAndWritesNothing)
{
    MakeHive();
    {
        ChildProcess holder({REGISTRY_HELPER, "hold", "Comm\\Tcpip\\Hosts\\pending"});
        std::string line;
        ASSERT_TRUE(holder.ReadLine(line));
        ASSERT_EQ(line, "ready\n");
        const std::string before = FolderState(m_device);
        testing::internal::CaptureStderr();
        ReaderView view = ReadCommitted();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a reader is told nothing";
        ExpectReader(view, {u"nas"}, "beside a running copy");
        EXPECT_EQ(FolderState(m_device), before) << "a reader writes nothing";
        holder.CloseStdin();
        EXPECT_EQ(holder.Wait(), 0) << holder.Stderr();
    }
    ExpectReader(ReadCommitted(), {u"nas", u"pending"}, "after the copy ended");

    fs::path empty = m_device / "empty";
    UseDevice(empty);
    ReaderView none = ReadCommitted();
    EXPECT_TRUE(none.hosts.empty());
    EXPECT_EQ(none.create, ERROR_ACCESS_DENIED);
    for (const char *name : {"registry.db", "registry.lock", "registry.reserve"})
        EXPECT_FALSE(fs::exists(empty / name)) << name << " was made";
}

TEST_F(StorageTest, AReaderSeesTheCommittedStateOnAReadOnlyMount)
{
    auto mounted = MountTmpfs("4m");
    SKIP_WITHOUT(mounted);
    const fs::path folder = HiveOn(*mounted);
    CloseHive();
    for (const char *name : {"registry.lock", "registry.reserve"})
        fs::remove(folder / name);
    ASSERT_TRUE(RemountReadOnly(*mounted, false));
    const std::string before = FolderState(folder);
    ExpectReader(ReadCommitted(), {u"nas"}, "on a read-only mount");
    EXPECT_EQ(FolderState(folder), before);
}

// The room held in the files a commit writes: in the journal, and in the
// database file past its pages (the page count of its header, bytes 28 to 31).
struct HeldRoom {
    uint64_t journal, pages;
};
HeldRoom Held(const fs::path &folder)
{
    const std::string hive = FileBytes(folder / "registry.db");
    uint64_t count = 0;
    for (int i = 28; i < 32; ++i)
        count = count << 8 | static_cast<unsigned char>(hive[size_t(i)]);
    std::error_code ec;
    uint64_t journal = fs::file_size(folder / "registry.db-wal", ec);
    return {ec ? 0 : journal, hive.size() - count * 4096};
}

// A change that needs more room than the files hold: a value of `size`
// bytes set on a committed key.  It needs, in the journal, the commit's
// own room, the room kept for removals, its row and the key's page; past
// the database's pages, its row.  Just under that it is refused and
// nothing changes; just over it is taken and committed.
void ExpectTheBound(const std::function<void(uint64_t free)> &leaveFree, const fs::path &folder)
{
    const uint64_t size = 4 << 20;
    const uint64_t row = RowCost(4 + size);
    const std::string data(size, 'x');
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"big", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    const HeldRoom held = Held(folder);
    EXPECT_EQ(held.journal, 1u << 20) << "a step of the journal is held after a commit";
    EXPECT_LE(held.pages, 1u << 20) << "at most a step past the pages";
    const uint64_t more =
        (kCommitCost + kRemovalRoom + row + kPageCost - held.journal) + (row - held.pages);

    leaveFree(more - 64 * 1024);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegSetValueEx(key, u"data", 0, REG_BINARY,
                            reinterpret_cast<const BYTE *>(data.data()), DWORD(size)),
              ERROR_DISK_FULL);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Storage memory is full"), std::string::npos) << said;
    DWORD got = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"data", nullptr, nullptr, nullptr, &got), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Held(folder).journal, held.journal) << "a refused change holds no more room";
    EXPECT_EQ(CommitNow(), CommitOutcome::NothingToCommit) << "the hive is left as it was";

    leaveFree(more + 64 * 1024);
    EXPECT_EQ(RegSetValueEx(key, u"data", 0, REG_BINARY,
                            reinterpret_cast<const BYTE *>(data.data()), DWORD(size)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Nothing else can take the room now: the commit needs no more.
    leaveFree(0);
    EXPECT_EQ(CommitNow(), CommitOutcome::Committed);
    CloseHive();
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"big", 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, u"data", nullptr, nullptr, nullptr, &got), ERROR_SUCCESS);
    EXPECT_EQ(got, DWORD(size));
    RegCloseKey(key);
}

TEST_F(StorageTest, AChangeNeedsItsBoundOfRoomInjected)
{
    CreateAndClose(u"Comm");
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    ExpectTheBound([](uint64_t free) { wce::registry::LimitStorageSpace(int64_t(free)); },
                   m_device);
}

TEST_F(StorageTest, AChangeNeedsItsBoundOfRoomOnASmallTmpfs)
{
    auto mounted = MountTmpfs("40m");
    SKIP_WITHOUT(mounted);
    UseDevice(*mounted);
    CreateAndClose(u"Comm");
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    fs::path root = *mounted;
    ExpectTheBound([root](uint64_t free) { FillUntil(root, free); }, root);
}

// A host moved between the sets as a list's check box moves it: written
// into the other set, then removed from its own; a write that is refused
// is undone by removing what it made.  With the device filled up to the
// room the changes need and then `free` bytes more, and all of it taken
// by another process before the commit: the removal is never refused,
// the commit always goes through, and the host is in one set only.
// `leaveFree(n)` leaves the device n bytes beyond the room the changes
// hold; `takeAll()` takes what is left.
// The names of the subkeys of `path` below HKEY_LOCAL_MACHINE.
std::vector<std::u16string> SubkeysOf(const char16_t *path)
{
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD chars = 256;
        if (RegEnumKeyEx(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

void ExpectMovesFinishedOrUndone(const std::function<void(int64_t)> &leaveFree,
                                 const std::function<void()> &takeAll,
                                 const std::function<void()> &giveBack)
{
    const BYTE address[4] = {10, 0, 0, 1};
    auto write = [&](const char16_t *path) {
        HKEY key = nullptr;
        DWORD made = 0;
        LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, &made);
        if (rc != ERROR_SUCCESS)
            return rc;
        rc = RegSetValueEx(key, u"ipaddr", 0, REG_BINARY, address, 4);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS && made == REG_CREATED_NEW_KEY) {
            EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS) << "the undo";
        }
        return rc;
    };
    auto sets = [&] {
        std::string in;
        for (const char16_t *set : {u"Comm\\Tcpip\\Hosts", u"Comm\\Tcpip\\HostsInactive"}) {
            for (const std::u16string &name : SubkeysOf(set))
                in += std::string(set == std::u16string(u"Comm\\Tcpip\\Hosts") ? "active:"
                                                                               : "inactive:") +
                      std::string(name.begin(), name.end()) + " ";
        }
        return in;
    };
    ASSERT_EQ(write(u"Comm\\Tcpip\\Hosts\\a"), ERROR_SUCCESS);
    HKEY inactive = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\HostsInactive", 0, nullptr, 0, 0,
                             nullptr, &inactive, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(inactive);
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    int moved = 0, refused = 0;
    for (int64_t free = 0; free <= 48 * 1024; free += 1024) {
        const bool active = sets() == "active:a ";
        const char16_t *from = active ? u"Comm\\Tcpip\\Hosts\\a" : u"Comm\\Tcpip\\HostsInactive\\a";
        const char16_t *to = active ? u"Comm\\Tcpip\\HostsInactive\\a" : u"Comm\\Tcpip\\Hosts\\a";
        leaveFree(free);
        testing::internal::CaptureStderr();
        LONG written = write(to);
        if (written == ERROR_SUCCESS) {
            EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, from), ERROR_SUCCESS) << free;
            ++moved;
        } else {
            EXPECT_EQ(written, ERROR_DISK_FULL) << free;
            ++refused;
        }
        takeAll(); // another process takes what is left
        EXPECT_NE(CommitNow(), CommitOutcome::Failed) << free;
        testing::internal::GetCapturedStderr();
        giveBack();
        CloseHive();
        const std::string now = sets();
        EXPECT_EQ(now, written == ERROR_SUCCESS ? (active ? "inactive:a " : "active:a ")
                                                : (active ? "active:a " : "inactive:a "))
            << free << " bytes free";
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(StorageTest, AMoveBetweenTheSetsIsFinishedOrUndoneWhateverTheRoomInjected)
{
    ExpectMovesFinishedOrUndone(
        [](int64_t free) {
            wce::registry::FillStorage();
            wce::registry::LimitStorageSpace(free);
        },
        [] { wce::registry::LimitStorageSpace(0); }, [] { wce::registry::LimitStorageSpace(-1); });
}

TEST_F(StorageTest, AMoveBetweenTheSetsIsFinishedOrUndoneWhateverTheRoomOnASmallTmpfs)
{
    auto mounted = MountTmpfs("3m");
    SKIP_WITHOUT(mounted);
    UseDevice(*mounted / "device");
    const fs::path root = *mounted;
    ExpectMovesFinishedOrUndone(
        [root](int64_t free) {
            // The files keep exactly what the changes need, the disk the rest.
            wce::registry::FillStorage();
            wce::registry::LimitStorageSpace(-1);
            FillUntil(root, uint64_t(free));
        },
        [root] { FillUntil(root, 0); }, [root] { fs::remove(root / "filler"); });
}

// Power cuts at many points of a large import, in commits of 8000 hosts:
// each reopened hive is a committed state, and holds every commit that
// was synced before the power went.
TEST_F(StorageTest, APowerCutLeavesACommittedStateNoOlderThanTheLastSync)
{
    const long hosts = 24000, group = 8000;
    MakeHive();
    const fs::path base = m_device / "base";
    fs::create_directories(base);
    for (const char *name : {"registry.db", "registry.reserve"})
        fs::copy_file(m_device / name, base / name);
    auto restore = [&] {
        CloseHive();
        for (const char *name : {"registry.db", "registry.db-wal", "registry.db-shm"})
            fs::remove(m_device / name);
        for (const char *name : {"registry.db", "registry.reserve"})
            fs::copy_file(base / name, m_device / name, fs::copy_options::overwrite_existing);
    };

    HelperRun counted = Helper({"write", std::to_string(hosts), std::to_string(group)});
    ASSERT_EQ(counted.exitCode, 0) << counted.err;
    std::vector<std::pair<long, int>> commits; // hosts committed, writes when it returned
    std::vector<int> syncs;
    std::istringstream lines(counted.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "committed") {
            long count;
            int at;
            words >> count >> word >> at;
            commits.emplace_back(count, at);
        } else if (word == "syncs") {
            for (int point; words >> point;)
                syncs.push_back(point);
        }
    }
    ASSERT_EQ(commits.size(), 3u);
    const int writes = commits.back().second;
    ASSERT_GT(writes, 200);
    // A commit is surely on the medium once the syncs of its checkpoint are
    // done (the last one within it: the database file's).
    std::vector<int> durableAfter;
    int previous = 0;
    for (const auto &[count, at] : commits) {
        int last = -1;
        for (int point : syncs)
            if (point > previous && point <= at)
                last = point;
        ASSERT_GT(last, 0) << "a commit without a sync";
        durableAfter.push_back(last);
        previous = at;
    }

    const int points = 120;
    for (int i = 0; i < points; ++i) {
        restore();
        int at = 1 + int(int64_t(i) * (writes - 1) / (points - 1));
        std::string crashAt = "FERROWYN_REGISTRY_CRASH_AT=" + std::to_string(at);
        std::string seed = "FERROWYN_REGISTRY_CRASH_SEED=" + std::to_string(i + 1);
        putenv(crashAt.data());
        putenv(seed.data());
        HelperRun crashed = Helper({"write", std::to_string(hosts), std::to_string(group)});
        unsetenv("FERROWYN_REGISTRY_CRASH_AT");
        unsetenv("FERROWYN_REGISTRY_CRASH_SEED");
        ASSERT_EQ(crashed.exitCode, 128 + SIGKILL) << "write " << at << ": " << crashed.err;
        long required = 0;
        for (size_t k = 0; k < commits.size(); ++k)
            if (durableAfter[k] < at)
                required = commits[k].first;

        std::vector<std::u16string> names = Subkeys(u"Comm\\Tcpip\\Hosts");
        long count = long(names.size()) - 1; // and "nas"
        EXPECT_EQ(count % group, 0) << "write " << at << ": a commit holds whole groups";
        EXPECT_GE(count, required) << "write " << at << ": older than the last sync";
        EXPECT_LE(count, required + group) << "write " << at;
        std::set<std::u16string> present(names.begin(), names.end());
        for (long h = 0; h < count; h += 97)
            ASSERT_TRUE(present.count(test_support::Numbered(u"h", h))) << "write " << at;
        ASSERT_TRUE(present.count(u"nas")) << "write " << at;
    }
}

} // namespace

namespace
{

// The program itself imports `hosts` distinct names into an empty device
// through its Import button; the transcript of its run.
class ProgramStorageTest : public StorageTest
{
  protected:
    HelperRun RunProgram(const fs::path &device, const std::string &scenario)
    {
        fs::path file = m_device / "storage.scn";
        std::ofstream(file) << scenario;
        setenv("FERROWYN_DEVICE", device.c_str(), 1);
        setenv("FERROWYN_SCENARIO", file.c_str(), 1);
        ChildProcess program({FERROWYN_PROGRAM});
        HelperRun run;
        std::string line;
        while (program.ReadLine(line))
            run.out += line;
        run.err = program.Stderr();
        int status = program.Wait();
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        unsetenv("FERROWYN_SCENARIO");
        UseDevice(device);
        return run;
    }
    static std::string HostsFile(int hosts)
    {
        std::string text = "file \\HOSTS\n# distinct names\n";
        for (int i = 0; i < hosts; ++i)
            text += "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250) + " host-" +
                    std::to_string(i) + ".example.org\n";
        return text + "end\n";
    }
    // The hosts of the active set: its keys with an address.  (A key whose
    // address could not be set is left without one, and lists as no host.)
    static long Hosts()
    {
        long hosts = 0;
        for (const std::u16string &name : Subkeys(u"Comm\\Tcpip\\Hosts")) {
            HKEY key = nullptr;
            std::u16string path = u"Comm\\Tcpip\\Hosts\\" + name;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key) != ERROR_SUCCESS)
                continue;
            BYTE address[4];
            DWORD size = 4;
            hosts +=
                RegQueryValueEx(key, u"ipaddr", nullptr, nullptr, address, &size) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        return hosts;
    }
    // The count of the import's success message, or -1 when there was none.
    static long ImportedCount(const std::string &transcript)
    {
        const std::string said = "text \"Successfully imported ";
        size_t at = transcript.find(said);
        return at == std::string::npos ? -1 : std::stol(transcript.substr(at + said.size()));
    }
    // A full device: the notice comes up over the success message.
    void ExpectImportKeepsItsWord(const fs::path &device, int hosts)
    {
        HelperRun run =
            RunProgram(device, HostsFile(hosts) + "start\npress import\nanswer\nanswer\n"
                                                  "press exit\nwait\n");
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("caption \"Device Storage\" icon warning\n  text \"Storage "
                               "memory is full."),
                  std::string::npos)
            << run.out;
        long said = ImportedCount(run.out);
        long kept = Hosts();
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, hosts);
        EXPECT_EQ(said, kept) << "the success message's count is what registry.db holds";
    }
    // Storage that takes nothing: the notice at the start, no success message.
    void ExpectImportOfNothing(const fs::path &device)
    {
        HelperRun run = RunProgram(device, HostsFile(2) + "start\nanswer\npress import\n"
                                                          "show\npress exit\nwait\n");
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("caption \"Device Storage\""), std::string::npos) << run.out;
        EXPECT_EQ(ImportedCount(run.out), -1) << run.out;
        EXPECT_NE(run.out.find("  rows 0 selected none\n"), std::string::npos) << run.out;
        EXPECT_EQ(Hosts(), 0);
    }
};

TEST_F(ProgramStorageTest, AnImportOnAFullDeviceCountsWhatIsKeptInjected)
{
    fs::path device = m_device / "full";
    std::string limit = "FERROWYN_REGISTRY_FREE_BYTES=2000000";
    putenv(limit.data());
    ExpectImportKeepsItsWord(device, 30000);
    unsetenv("FERROWYN_REGISTRY_FREE_BYTES");
}

TEST_F(ProgramStorageTest, AnImportOnASmallTmpfsCountsWhatIsKept)
{
    auto mounted = MountTmpfs("2m");
    SKIP_WITHOUT(mounted);
    ExpectImportKeepsItsWord(*mounted / "device", 30000);
}

TEST_F(ProgramStorageTest, AnImportOnReadOnlyStorageKeepsNothingAndSaysNoSuccessInjected)
{
    fs::path device = m_device / "readonly";
    std::string readOnly = "FERROWYN_REGISTRY_READONLY=protected";
    putenv(readOnly.data());
    ExpectImportOfNothing(device);
    unsetenv("FERROWYN_REGISTRY_READONLY");
}

TEST_F(ProgramStorageTest, AnImportOnAReadOnlyMountKeepsNothingAndSaysNoSuccess)
{
    auto mounted = MountTmpfs("4m");
    SKIP_WITHOUT(mounted);
    const fs::path device = HiveOn(*mounted);
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"Comm"), ERROR_SUCCESS);
    CloseHive();
    SKIP_WITHOUT(RemountReadOnly(device / "registry.db", true));
    ExpectImportOfNothing(device);
}

} // namespace

namespace
{

// Each file beside the hive that the registry, SQLite or the start opens,
// with each thing that can stand in its place instead of a plain file:
// the start stops at once (exit code 3) with one line naming it, and the
// hive is left as it was.
TEST_F(ProgramStorageTest, AnythingButAPlainFileBesideTheHiveStopsTheStartNamingIt)
{
    struct Kind {
        const char *what;
        std::function<bool(const fs::path &)> make;
    };
    const Kind kinds[] = {
        {"a FIFO", [](const fs::path &p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"a folder", [](const fs::path &p) { return fs::create_directory(p); }},
        {"a character device",
         [](const fs::path &p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }},
        {"a symbolic link",
         [](const fs::path &p) {
             std::ofstream(p.string() + ".target") << "";
             fs::create_symlink(p.filename().string() + ".target", p);
             return true;
         }},
    };
    const char *sideFiles[] = {"registry.db-journal", "registry.db-wal", "registry.db-shm",
                               "registry.reserve",    "registry.lock",   "start.lock"};
    const fs::path device = m_device / "device";
    for (const char *name : sideFiles) {
        for (const Kind &kind : kinds) {
            fs::remove_all(device);
            UseDevice(device);
            MakeHive();
            const std::string hive = FileBytes(device / "registry.db");
            fs::path side = device / name;
            fs::remove(side);
            if (!kind.make(side)) {
                ADD_FAILURE() << "cannot make " << kind.what << " " << side;
                continue;
            }
            HelperRun run = RunProgram(device, "start\npress exit\nwait\n");
            const std::string said = side.string() + " is " + kind.what +
                                     ", not a plain file: " + "remove it (exit code 3).\n";
            EXPECT_EQ(run.exitCode, 3) << name << " " << kind.what << "\n" << run.err;
            size_t at = run.err.find(said);
            EXPECT_NE(at, std::string::npos) << name << " " << kind.what << "\n" << run.err;
            EXPECT_EQ(run.err.find(said, at + 1), std::string::npos) << "said once";
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.out.find("dialog"), std::string::npos) << "no dialog came up";
            EXPECT_TRUE(FileBytes(device / "registry.db") == hive) << name << " " << kind.what;
            struct stat st {
            };
            EXPECT_EQ(lstat(side.c_str(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode)) << "left where it was";
        }
    }
}

// A hive reached through a symbolic link has its journals beside the file
// the link names: a FIFO there is refused by SQLite's own opening of it.
TEST_F(ProgramStorageTest, AFifoBesideALinkedHiveStopsTheStart)
{
    const fs::path device = m_device / "device";
    UseDevice(device);
    MakeHive();
    CloseHive();
    fs::create_directories(device / "real");
    fs::rename(device / "registry.db", device / "real" / "hive.db");
    fs::create_symlink("real/hive.db", device / "registry.db");
    const fs::path journal = device / "real" / "hive.db-journal";
    ASSERT_EQ(mkfifo(journal.c_str(), 0644), 0);
    HelperRun run = RunProgram(device, "start\npress exit\nwait\n");
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(journal.string() + " is a FIFO, not a plain file: remove it"),
              std::string::npos)
        << run.err;
}

} // namespace
