// storage.cpp - the hive's SQLite database.
#include "registry/storage.h"

#include "device/plain_file.h"
#include "registry/fault_vfs.h"
#include "registry/growing_array.h"
#include "registry/key_name.h"
#include "registry/row_sum.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace wce::registry
{

namespace fs = std::filesystem;

namespace
{

// "FRWY": marks the file as a Ferrowyn registry, in SQLite's application id field.
constexpr uint32_t kApplicationId = 0x46525759;
// Format 2: every row carries its checksum (row_sum.h).  Format 1, of
// earlier versions, has none; such a hive is given them when it opens
// for writing (Migrate), and read without them until then.
constexpr int kSchemaVersion = 2;
constexpr int kFormatWithoutSums = 1;

std::string Schema()
{
    // Made with a rollback journal, so that closing leaves the whole file
    // behind (a journal of frames that could not be checkpointed would
    // not follow it when it is renamed into place); WAL is set last.
    return "PRAGMA application_id = 1179801433;"
           "PRAGMA user_version = 2;"
           "BEGIN;"
           "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER,"
           " name TEXT NOT NULL, vals BLOB NOT NULL, sum INTEGER NOT NULL);"
           "INSERT INTO keys VALUES (0, NULL, '', x'', " +
           std::to_string(RowSum(0, std::nullopt, {}, {})) +
           ");"
           "COMMIT;"
           "PRAGMA journal_mode = WAL;";
}

// The path of a loaded key from the root, its names as stored, for the
// person: control characters and bytes outside ASCII as \xHH.
std::string PathOf(const Key *key, std::string_view name)
{
    std::string path;
    for (const Key *each = key; each && each->parent; each = each->parent)
        path.insert(0, std::string(each->Name()) + "\\");
    path += name;
    std::string shown;
    for (unsigned char c : path) {
        if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// The schema text repeats the id in decimal. If the two drifted apart, CheckFile would refuse the
// files that CreateNew makes.
static_assert(kApplicationId == 1179801433);

std::string_view ValueBytes(sqlite3_value *value)
{
    const void *bytes = sqlite3_value_blob(value);
    int size = sqlite3_value_bytes(value);
    if (!bytes)
        return {};
    return {static_cast<const char *>(bytes), static_cast<size_t>(size)};
}

// Keys in the order of their rows, which is their order of creation, so
// the parent of a row is always found among the rows before it.
// Rows of one parent mostly follow each other (a set's hosts), so the
// parent found last is tried first.
class LoadedKeys
{
  public:
    void Add(int64_t id, Key *key) { m_keys.push_back({id, key}); }
    Key *Find(int64_t id)
    {
        if (m_last && m_lastId == id)
            return m_last;
        auto it =
            std::lower_bound(m_keys.begin(), m_keys.end(), id,
                             [](const Loaded &entry, int64_t want) { return entry.id < want; });
        if (it == m_keys.end() || it->id != id)
            return nullptr;
        m_lastId = id;
        m_last = it->key;
        return m_last;
    }

  private:
    struct Loaded {
        int64_t id;
        Key *key;
    };
    GrowingArray<Loaded> m_keys;
    int64_t m_lastId = 0;
    Key *m_last = nullptr;
};

// Why `what` cannot be written, from the errno that said so.
WriteBlock BlockFor(int error, const std::string &what)
{
    if (error == EROFS)
        return {ERROR_WRITE_PROTECT, what + " is on read-only storage"};
    // The text leaves `what` out, so a caller reporting a full device may pass an empty string.
    if (error == ENOSPC || error == EDQUOT)
        return {ERROR_DISK_FULL, "the device's storage is full"};
    return {ERROR_ACCESS_DENIED, what + " may not be written (" + std::strerror(error) + ")"};
}

// Errors of the medium rather than of the file's contents, for which a
// database that opens in another way (its journal's index in memory, or
// none) is tried: not a read error, which no other way reads past.
bool IsStorageError(int rc)
{
    if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ)
        return false;
    switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// A rename is sure to survive a power loss only once the folder holding the name is synced. This
// is a best effort: the new file is already usable, so a failure here is not reported.
void SyncFolder(const fs::path &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

Storage::~Storage()
{
    Close();
}

// Describes the latest failed call on m_db, so it has to be called before another SQLite call
// replaces the message. Without a connection the cause is taken to be a failed allocation, the
// case in which sqlite3_open_v2 leaves no handle.
std::string Storage::Error(const char *what) const
{
    return std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
}

OpenFailure Storage::Failure(const char *what) const
{
    if (auto refusal = TakeRefusedFile())
        return {Refusal::SideFile, *refusal};
    int rc = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM;
    if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ)
        return {Refusal::Unreadable, "it cannot be read: a read error"};
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return {Refusal::Damaged, Error("it is damaged")};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {Refusal::InUse, Error("it is in use by another process")};
    default:
        return {Refusal::Unreadable, Error(what)};
    }
}

// An empty result means success, so `if (auto error = Execute(...))` enters its branch on failure.
std::optional<std::string> Storage::Execute(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return std::nullopt;
    // The text is copied before SQLite's buffer is freed.
    std::string error = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    return error;
}

std::optional<OpenFailure> Storage::CreateNew(const fs::path &file)
{
    // Made under another name and renamed into place, so a process killed
    // meanwhile never leaves a half-made registry.db behind.
    fs::path fresh = file;
    fresh += ".new";
    auto removeFresh = [&fresh] {
        std::error_code ec;
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(fs::path(fresh.string() + suffix), ec);
    };
    removeFresh();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        if (auto refusal = device::NotAPlainFile(fresh.string() + suffix))
            return OpenFailure{Refusal::SideFile, *refusal};
    }
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             FaultVfsName());
    std::optional<std::string> error;
    int systemError = 0;
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        char *message = nullptr;
        if (sqlite3_exec(db, Schema().c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
    }
    if (error && db) {
        systemError = sqlite3_system_errno(db);
        // SQLite's own "database or disk is full" may carry no errno.
        if ((sqlite3_errcode(db) & 0xFF) == SQLITE_FULL)
            systemError = ENOSPC;
    }
    if (sqlite3_close(db) != SQLITE_OK && !error)
        error = "closing failed";
    // A journal left behind holds what the file lacks.
    struct stat journal {
    };
    if (!error && stat((fresh.string() + "-wal").c_str(), &journal) == 0 && journal.st_size > 0) {
        error = "its journal could not be written into it";
        systemError = ENOSPC;
    }
    if (!error) {
        std::error_code ec;
        fs::rename(fresh, file, ec);
        if (ec) {
            error = ec.message();
            systemError = ec.value();
        } else {
            SyncFolder(file.parent_path());
        }
    }
    if (!error)
        return std::nullopt;
    removeFresh();
    if (systemError == ENOSPC || systemError == EDQUOT || systemError == EROFS ||
        systemError == EACCES || systemError == EPERM) {
        m_blocked = BlockFor(systemError, "the device folder");
        return std::nullopt;
    }
    return OpenFailure{Refusal::Unreadable, "it cannot be made: " + *error};
}

std::optional<OpenFailure> Storage::CheckFile(const fs::path &file)
{
    // Looked at before SQLite opens the file: SQLite could otherwise roll a
    // foreign file's journal back into it.  Opened without waiting, in case
    // it has become a FIFO since it was looked at.
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return OpenFailure{Refusal::Unreadable,
                           std::string("it cannot be read (") + std::strerror(errno) + ")"};
    struct stat st {
    };
    unsigned char header[100] = {};
    ssize_t got = -1;
    int readError = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        got = read(fd, header, sizeof header);
        readError = errno;
    }
    close(fd);
    if (!S_ISREG(st.st_mode))
        return OpenFailure{Refusal::NotAFile, std::string("it is ") +
                                                  device::KindOfFile(st.st_mode) +
                                                  ", not a plain file"};
    if (got < 0)
        return OpenFailure{Refusal::Unreadable,
                           std::string("it cannot be read (") + std::strerror(readError) + ")"};
    if (got == 0)
        return OpenFailure{Refusal::Damaged, "it is damaged (it is empty)"};
    if (got != sizeof header || std::string_view(reinterpret_cast<char *>(header), 16) !=
                                    std::string_view("SQLite format 3\0", 16))
        return OpenFailure{Refusal::NotOurs, "it is not a registry (not an SQLite database)"};
    uint32_t id = (uint32_t(header[68]) << 24) | (uint32_t(header[69]) << 16) |
                  (uint32_t(header[70]) << 8) | uint32_t(header[71]);
    if (id != kApplicationId)
        return OpenFailure{Refusal::NotOurs,
                           "it is not a registry (an SQLite database of another application)"};
    // Bytes 18 and 19: the file format versions needed to write and to read it.
    if (header[18] > 2 || header[19] > 2)
        return OpenFailure{Refusal::NewerVersion,
                           "it is of a newer file format (version " +
                               std::to_string(std::max(header[18], header[19])) +
                               "), which this registry may not change"};
    return std::nullopt;
}

// The files SQLite and the storage open beside the hive: a FIFO there
// would make an open wait for ever, a folder or a device would be taken
// for a journal or the reserve.  (The lock is the registry's, HiveLock.)
std::optional<OpenFailure> Storage::CheckSideFiles(const fs::path &file, HiveAccess mode)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (auto refusal = device::NotAPlainFile(file.string() + suffix))
            return OpenFailure{Refusal::SideFile, *refusal};
    }
    if (mode == HiveAccess::ReadWrite) {
        if (auto refusal = device::NotAPlainFile(file.parent_path() / "registry.reserve"))
            return OpenFailure{Refusal::SideFile, *refusal};
    }
    return std::nullopt;
}

// Tries each file for writing without creating or changing it, and records the first obstacle in
// m_blocked. An obstacle is no failure: the hive can still be read.
void Storage::ProbeWritable(const fs::path &file)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        fs::path each = file.string() + suffix;
        int fd = open(each.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            // Closing any descriptor of a file drops the POSIX locks the process holds on it,
            // SQLite's included, so this probe must run while no connection is open.
            close(fd);
            continue;
        }
        // The journal files are normally absent after a clean close, and SQLite makes them when it
        // needs them.
        if (errno == ENOENT)
            continue;
        m_blocked = BlockFor(errno, each.filename().string());
        return;
    }
}

std::optional<OpenFailure> Storage::Open(const fs::path &file, Hive &hive, HiveAccess mode)
{
    Close();
    m_blocked.reset();
    hive.Clear();
    fs::path folder = file.parent_path();
    struct stat st {
    };
    bool exists = stat(file.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return OpenFailure{Refusal::Unreadable,
                           std::string("it cannot be reached (") + std::strerror(errno) + ")"};
    // A FIFO or a device is never opened in a way that could wait.
    if (exists && !S_ISREG(st.st_mode))
        return OpenFailure{Refusal::NotAFile, std::string("it is ") +
                                                  device::KindOfFile(st.st_mode) +
                                                  ", not a plain file"};
    if (exists) {
        if (auto failure = CheckFile(file))
            return failure;
    }
    if (auto failure = CheckSideFiles(file, mode))
        return failure;
    if (mode == HiveAccess::ReadCommitted)
        return OpenCommitted(file, hive, exists);

    if (int error = m_reserve.Open(folder / "registry.reserve"))
        m_blocked = BlockFor(error, "the device folder");
    else if (access(folder.c_str(), W_OK) != 0)
        m_blocked = BlockFor(errno, "the device folder");
    if (exists && !m_blocked)
        ProbeWritable(file);
    if (long code = InjectedProtection())
        m_blocked =
            WriteBlock{static_cast<LONG>(code), code == ERROR_WRITE_PROTECT
                                                    ? "the device's storage is write-protected"
                                                    : "registry.db may not be written"};
    // The reserve holds the room that opening for writing may need (the
    // journal's index); it is taken back once the database is open.
    uint64_t held = m_reserve.Size();
    m_reserve.Release();
    if (!exists && !m_blocked) {
        if (auto failure = CreateNew(file))
            return failure;
    }
    if (!exists && m_blocked && !fs::exists(file)) {
        // Nothing to load and nowhere to keep anything: an empty hive.
        m_reserve.GrowTo(held);
        return std::nullopt;
    }

    auto failure = OpenDatabase(file, hive, Sharing::Shared);
    for (Sharing fallback : {Sharing::Exclusive, Sharing::Immutable}) {
        if (!failure || failure->cause == Refusal::SideFile ||
            !IsStorageError(m_db ? sqlite3_extended_errcode(m_db) : 0))
            break;
        // No room (or no right) for the journal's shared index: the hive
        // is read with the index in memory, under an exclusive lock, or,
        // when even that cannot be had and the journal holds nothing, as
        // a file nobody changes.
        int systemError = sqlite3_system_errno(m_db);
        Close();
        struct stat journal {
        };
        if (fallback == Sharing::Immutable &&
            stat((file.string() + "-wal").c_str(), &journal) == 0 && journal.st_size > 0)
            break;
        failure = OpenDatabase(file, hive, fallback);
        if (!failure && !m_blocked)
            m_blocked = (systemError == EROFS || systemError == EACCES || systemError == EPERM)
                            ? BlockFor(systemError, "the device folder")
                            : BlockFor(ENOSPC, "");
    }
    if (failure) {
        Close();
        return failure;
    }
    // The room the reserve held between sessions now goes into the files
    // a commit writes (Reserve), where it stays while the hive is open.
    if (m_blocked)
        m_reserve.GrowTo(held);
    return std::nullopt;
}

// A reader's open: the last committed state, through the journal's
// shared index as a writer keeps it, or, on storage where that index
// cannot be had and the journal holds nothing, from the file alone.
std::optional<OpenFailure> Storage::OpenCommitted(const fs::path &file, Hive &hive, bool exists)
{
    m_blocked = WriteBlock{ERROR_ACCESS_DENIED, "the registry is open for reading only"};
    if (!exists)
        return std::nullopt;
    auto failure = OpenDatabase(file, hive, Sharing::Shared);
    if (failure && failure->cause != Refusal::SideFile &&
        IsStorageError(m_db ? sqlite3_extended_errcode(m_db) : 0)) {
        Close();
        struct stat journal {
        };
        if (stat((file.string() + "-wal").c_str(), &journal) != 0 || journal.st_size == 0)
            failure = OpenDatabase(file, hive, Sharing::Immutable);
    }
    if (failure)
        Close();
    return failure;
}

std::optional<OpenFailure> Storage::OpenDatabase(const fs::path &file, Hive &hive, Sharing sharing)
{
    // The registry serves one thread, so the connection needs no mutex of
    // its own (SQLite would otherwise take one on every call).
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = file.string();
    if (sharing == Sharing::Immutable) {
        name = "file:";
        for (char c : file.string()) {
            if (c == '%' || c == '?' || c == '#') {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
                name += escaped;
            } else {
                name += c;
            }
        }
        name += "?immutable=1";
        flags |= SQLITE_OPEN_URI | SQLITE_OPEN_READONLY;
    } else {
        // An exclusive lock needs a descriptor open for writing.
        flags |= (m_blocked && sharing == Sharing::Shared) ? SQLITE_OPEN_READONLY
                                                           : SQLITE_OPEN_READWRITE;
    }
    bool exclusive = sharing != Sharing::Shared;
    if (sqlite3_open_v2(name.c_str(), &m_db, flags, FaultVfsName()) != SQLITE_OK)
        return Failure("it cannot be opened");
    sqlite3_extended_result_codes(m_db, 1);
    // Until the file has proved sound, closing must not write into it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(m_db, 2000);
    if (sharing == Sharing::Exclusive && Execute("PRAGMA locking_mode = EXCLUSIVE"))
        return Failure("it cannot be opened");
    // The load reads the file by reads, page by page: a read error is an
    // error SQLite returns (SQLITE_IOERR), so the start ends as for any
    // file that cannot be read, and the connection is closed as usual.
    if (auto failure = Load(hive))
        return failure;
    sqlite3_stmt *pageSize = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA page_size", -1, &pageSize, nullptr) == SQLITE_OK &&
        sqlite3_step(pageSize) == SQLITE_ROW)
        m_pageSize = static_cast<uint32_t>(sqlite3_column_int(pageSize, 0));
    sqlite3_finalize(pageSize);
    if (m_blocked || exclusive)
        return std::nullopt;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL with NORMAL syncing, checkpointed after every commit (Commit):
    // a commit's one sync is the checkpoint's.
    if (auto error = Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                             "PRAGMA wal_autocheckpoint = 0;"))
        return OpenFailure{Refusal::Unreadable, "it cannot be used: " + *error};
    if (!m_rowSums)
        Migrate(hive);
    return Prepare();
}

int64_t Storage::SumOf(const Key &key)
{
    std::optional<int64_t> parent;
    if (key.parent)
        parent = key.parent->id;
    return RowSum(key.id, parent, key.Name(), key.values.Packed());
}

// Gives a hive of format 1 the checksums of its rows, in one transaction.
// Where that cannot be done (no room for it) the file stays as it was, and
// is read and written without them.
void Storage::Migrate(Hive &hive)
{
    if (Execute("BEGIN IMMEDIATE"))
        return;
    sqlite3_stmt *set = nullptr;
    bool done = !Execute("ALTER TABLE keys ADD COLUMN sum INTEGER NOT NULL DEFAULT 0") &&
                sqlite3_prepare_v2(m_db, "UPDATE keys SET sum = ?2 WHERE id = ?1", -1, &set,
                                   nullptr) == SQLITE_OK;
    std::vector<Key *> keys{&hive.Root()};
    for (size_t i = 0; done && i < keys.size(); ++i) {
        Key *key = keys[i];
        sqlite3_bind_int64(set, 1, key->id);
        sqlite3_bind_int64(set, 2, SumOf(*key));
        done = !Step(set, "writing a checksum");
        for (size_t child = 0; child < key->children.Count(); ++child)
            keys.push_back(key->children.At(child));
    }
    sqlite3_finalize(set);
    done = done && !Execute("PRAGMA user_version = 2") && !Execute("COMMIT");
    if (!done) {
        if (!sqlite3_get_autocommit(m_db))
            Execute("ROLLBACK");
        return;
    }
    Execute("PRAGMA wal_checkpoint(RESTART)");
    m_rowSums = true;
}

std::optional<OpenFailure> Storage::Prepare()
{
    // A row of its own id is first looked for in the table (its id must
    // be new there); a row SQLite gives the id after the table's last one
    // goes to the table's end without a search: new keys whose ids follow
    // the table's last row are written so (InsertKeys).
    const char *insert = m_rowSums
                             ? "INSERT INTO keys (id, parent, name, vals, sum) VALUES "
                               "(?, ?, ?, ?, ?)"
                             : "INSERT INTO keys (id, parent, name, vals) VALUES (?, ?, ?, ?)";
    const char *append = m_rowSums ? "INSERT INTO keys (parent, name, vals, sum) VALUES "
                                     "(?, ?, ?, ?)"
                                   : "INSERT INTO keys (parent, name, vals) VALUES (?, ?, ?)";
    // A batch's rows share their parent, ?1.
    std::string appendBatch = m_rowSums ? "INSERT INTO keys (parent, name, vals, sum) VALUES "
                                        : "INSERT INTO keys (parent, name, vals) VALUES ";
    int columns = m_rowSums ? 3 : 2;
    for (size_t i = 0; i < kInsertBatch; ++i) {
        int first = static_cast<int>(2 + columns * i);
        appendBatch += (i > 0 ? ", (?1, ?" : "(?1, ?") + std::to_string(first) + ", ?" +
                       std::to_string(first + 1) +
                       (m_rowSums ? ", ?" + std::to_string(first + 2) + ")" : std::string(")"));
    }
    const char *update = m_rowSums ? "UPDATE keys SET vals = ?2, sum = ?3 WHERE id = ?1"
                                   : "UPDATE keys SET vals = ?2 WHERE id = ?1";
    const char *remove = "DELETE FROM keys WHERE id = ?1";
    if (sqlite3_prepare_v2(m_db, insert, -1, &m_insert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, append, -1, &m_append, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, appendBatch.c_str(), -1, &m_appendBatch, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "SELECT max(id) FROM keys", -1, &m_lastRow, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(m_db, update, -1, &m_update, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, remove, -1, &m_delete, nullptr) != SQLITE_OK)
        return Failure("it cannot be used");
    return std::nullopt;
}

std::optional<OpenFailure> Storage::Load(Hive &hive)
{
    hive.Clear();
    sqlite3_stmt *version = nullptr;
    int schema = -1;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &version, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(version)) == SQLITE_ROW)
        schema = sqlite3_column_int(version, 0);
    sqlite3_finalize(version);
    if (rc != SQLITE_ROW)
        return Failure("it cannot be read");
    if (schema > kSchemaVersion)
        return OpenFailure{Refusal::NewerVersion, "it was made by a newer version (format " +
                                                      std::to_string(schema) + ", this one reads " +
                                                      std::to_string(kSchemaVersion) + ")"};
    if (schema != kSchemaVersion && schema != kFormatWithoutSums)
        return OpenFailure{Refusal::Damaged,
                           "it is damaged (unknown format " + std::to_string(schema) + ")"};
    m_rowSums = schema == kSchemaVersion;

    sqlite3_stmt *rows = nullptr;
    const char *select = m_rowSums ? "SELECT id, parent, name, vals, sum FROM keys ORDER BY id"
                                   : "SELECT id, parent, name, vals, NULL FROM keys ORDER BY id";
    if (sqlite3_prepare_v2(m_db, select, -1, &rows, nullptr) != SQLITE_OK)
        return Failure("it cannot be read");
    std::optional<std::string> error;
    LoadedKeys loaded;
    bool sawRoot = false;
    while (!error && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
        // The row's columns as the statement holds them: this connection
        // takes no lock (SQLITE_OPEN_NOMUTEX), so they are read directly.
        sqlite3_value *parentColumn = sqlite3_column_value(rows, 1);
        int64_t id = sqlite3_value_int64(sqlite3_column_value(rows, 0));
        std::string_view name = ValueBytes(sqlite3_column_value(rows, 2));
        std::string_view packed = ValueBytes(sqlite3_column_value(rows, 3));
        auto where = [id] { return "it is damaged (key row " + std::to_string(id) + ": "; };
        sqlite3_value *sumColumn = sqlite3_column_value(rows, 4);
        bool sumMatches = !m_rowSums;
        if (m_rowSums && sqlite3_value_type(sumColumn) == SQLITE_INTEGER) {
            std::optional<int64_t> parent;
            if (sqlite3_value_type(parentColumn) == SQLITE_INTEGER)
                parent = sqlite3_value_int64(parentColumn);
            sumMatches = RowSum(id, parent, name, packed) == sqlite3_value_int64(sumColumn);
        }
        if (!sumMatches) {
            const Key *parent = sqlite3_value_type(parentColumn) == SQLITE_INTEGER
                                    ? loaded.Find(sqlite3_value_int64(parentColumn))
                                    : nullptr;
            error = "it is damaged (the key " +
                    (id == 0 ? std::string("at the root") : "\"" + PathOf(parent, name) + "\"") +
                    ", row " + std::to_string(id) + ", does not match its checksum)";
        } else if (!ValueList::IsPacking(packed)) {
            error = where() + "unreadable values)";
        } else if (!sawRoot) {
            if (id != 0 || sqlite3_value_type(parentColumn) != SQLITE_NULL || !name.empty())
                error = where() + "no root key)";
            hive.SetStoredRootValues(packed);
            loaded.Add(0, &hive.Root());
            sawRoot = true;
        } else if (sqlite3_value_type(parentColumn) != SQLITE_INTEGER) {
            error = where() + "no parent)";
        } else if (auto length = CheckedNameLength(name); !length || *length == 0 ||
                                                          *length > kMaxKeyNameLength ||
                                                          name.find('\\') != name.npos) {
            error = where() + "bad name)";
        } else {
            Key *parent = loaded.Find(sqlite3_value_int64(parentColumn));
            Key *key = parent ? hive.AddStoredKey(*parent, id, name, packed) : nullptr;
            if (!key)
                error = where() + (parent ? "a second key of the same name)" : "no parent)");
            else
                loaded.Add(id, key);
        }
    }
    if (!error && rc != SQLITE_DONE) {
        OpenFailure failure = Failure("it cannot be read");
        sqlite3_finalize(rows);
        hive.Clear();
        return failure;
    }
    if (!error && !sawRoot)
        error = "it is damaged (no root key)";
    if (!error && !hive.FinishLoading())
        error = "it is damaged (a key has two subkeys of the same name)";
    sqlite3_finalize(rows);
    if (!error)
        return std::nullopt;
    hive.Clear();
    return OpenFailure{Refusal::Damaged, *error};
}

std::optional<std::string> Storage::Step(sqlite3_stmt *statement, const char *what)
{
    int rc = sqlite3_step(statement);
    // Reset after failure as well as success, so that the statement can be bound again and holds
    // no transaction open. It reports the error of the step again, so Error still finds the right
    // message.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        return Error(what);
    return std::nullopt;
}

// Binds the columns of `key`'s row to the parameters after `first`: its
// id unless SQLite gives it (`withId`), its parent unless the statement's
// rows share one (`withParent`), its name, its values and their sum.
void Storage::BindRow(sqlite3_stmt *statement, int first, const Key &key, bool withId,
                      bool withParent)
{
    const std::string &packed = key.values.Packed();
    int at = first;
    if (withId)
        sqlite3_bind_int64(statement, ++at, key.id);
    if (withParent)
        sqlite3_bind_int64(statement, ++at, key.parent->id);
    std::string_view name = key.Name();
    sqlite3_bind_text(statement, ++at, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(statement, ++at, packed.data(), static_cast<int>(packed.size()),
                      SQLITE_STATIC);
    if (m_rowSums)
        sqlite3_bind_int64(statement, ++at, RowSum(key.id, key.parent->id, name, packed));
}

// New keys go in kInsertBatch rows to a statement: a large import is one
// commit of many rows, and the statement's own cost then counts once per
// batch.  Keys whose ids follow the table's last row one by one (a set of
// keys created since the last commit, none deleted between them) are
// appended with the ids SQLite gives them, which are theirs (a whole batch
// of them when they share their parent): the row after
// the last has the last one's id plus one.  The table's last row is looked
// up for the first whole batch of a commit; keys before that, and any key
// that does not follow, are written with their own ids.
std::optional<std::string> Storage::InsertKeys(const Key *const *keys, size_t count)
{
    if (count == kInsertBatch && !m_tableEnd) {
        int rc = sqlite3_step(m_lastRow);
        int64_t last = sqlite3_column_int64(m_lastRow, 0);
        sqlite3_reset(m_lastRow);
        if (rc != SQLITE_ROW)
            return Error("reading the last key");
        m_tableEnd = last;
    }
    bool follow = m_tableEnd.has_value();
    for (size_t i = 0; follow && i < count; ++i)
        follow = keys[i]->id == *m_tableEnd + 1 + static_cast<int64_t>(i) &&
                 keys[i]->parent == keys[0]->parent;
    if (follow && count == kInsertBatch) {
        sqlite3_bind_int64(m_appendBatch, 1, keys[0]->parent->id);
        int columns = m_rowSums ? 3 : 2;
        for (size_t i = 0; i < count; ++i)
            BindRow(m_appendBatch, static_cast<int>(1 + columns * i), *keys[i], false, false);
        if (auto error = Step(m_appendBatch, "writing a key"))
            return error;
        return Appended(keys[count - 1]->id);
    }
    for (size_t i = 0; i < count; ++i) {
        const Key &key = *keys[i];
        bool appended = m_tableEnd && key.id == *m_tableEnd + 1;
        sqlite3_stmt *statement = appended ? m_append : m_insert;
        BindRow(statement, 0, key, !appended, true);
        if (auto error = Step(statement, "writing a key"))
            return error;
        if (appended) {
            if (auto error = Appended(key.id))
                return error;
        } else if (m_tableEnd) {
            m_tableEnd = std::max(*m_tableEnd, key.id);
        }
    }
    return std::nullopt;
}

// After rows were appended up to the key of id `last`.
std::optional<std::string> Storage::Appended(int64_t last)
{
    if (sqlite3_last_insert_rowid(m_db) != last)
        return "writing a key: its row was given another id than the key's";
    m_tableEnd = last;
    return std::nullopt;
}

std::optional<std::string> Storage::WriteChanges(const Hive &hive)
{
    for (int64_t id : hive.DeletedRows()) {
        sqlite3_bind_int64(m_delete, 1, id);
        if (auto error = Step(m_delete, "deleting a key"))
            return error;
    }
    m_tableEnd.reset(); // looked up by the first whole batch
    const Key *batch[kInsertBatch];
    size_t batched = 0;
    for (const Key *key : hive.PendingKeys()) {
        if (key->deleted)
            continue;
        if (!key->stored) {
            batch[batched++] = key;
            if (batched == kInsertBatch) {
                if (auto error = InsertKeys(batch, batched))
                    return error;
                batched = 0;
            }
            continue;
        }
        const std::string &packed = key->values.Packed();
        sqlite3_bind_int64(m_update, 1, key->id);
        sqlite3_bind_blob(m_update, 2, packed.data(), static_cast<int>(packed.size()),
                          SQLITE_STATIC);
        if (m_rowSums)
            sqlite3_bind_int64(m_update, 3, SumOf(*key));
        if (auto error = Step(m_update, "writing a key"))
            return error;
    }
    return InsertKeys(batch, batched);
}

sqlite3_file *Storage::FileOf(int which) const
{
    sqlite3_file *file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", which, &file) != SQLITE_OK)
        return nullptr;
    return file;
}

int64_t Storage::SizeOf(sqlite3_file *file)
{
    sqlite3_int64 size = 0;
    if (!file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return 0;
    return size;
}

// A statement of the commit's own, prepared at its first use and kept
// until the connection closes (a commit of one key runs each of them once:
// preparing them anew every time cost more than running them).
sqlite3_stmt *Storage::Kept(sqlite3_stmt *&slot, const char *sql) const
{
    if (!slot && sqlite3_prepare_v2(m_db, sql, -1, &slot, nullptr) != SQLITE_OK) {
        sqlite3_finalize(slot);
        slot = nullptr;
    }
    return slot;
}

// Runs a kept statement to its end: nothing, or what SQLite says failed.
std::optional<std::string> Storage::Run(sqlite3_stmt *&slot, const char *sql)
{
    sqlite3_stmt *statement = Kept(slot, sql);
    if (!statement)
        return std::string(sqlite3_errmsg(m_db));
    int rc = sqlite3_step(statement);
    std::optional<std::string> error;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        error = sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    return error;
}

uint64_t Storage::PagesEnd() const
{
    sqlite3_stmt *count = m_db ? Kept(m_pageCount, "PRAGMA page_count") : nullptr;
    int64_t pages = 0;
    if (count && sqlite3_step(count) == SQLITE_ROW)
        pages = sqlite3_column_int64(count, 0);
    if (count)
        sqlite3_reset(count);
    return static_cast<uint64_t>(pages) * m_pageSize;
}

// Holds `journal` and `pages` bytes, each rounded up to the next step of
// kStep when `steps`; false when the device has no room for both.
bool Storage::Hold(uint64_t journal, uint64_t pages, bool steps)
{
    auto rounded = [steps](uint64_t bytes) {
        return steps ? (bytes + SpaceReserve::kStep - 1) / SpaceReserve::kStep * SpaceReserve::kStep
                     : bytes;
    };
    sqlite3_file *database = FileOf(SQLITE_FCNTL_FILE_POINTER);
    if (journal > m_heldJournal) {
        uint64_t target = rounded(journal);
        if (!HoldFileRoom(FileOf(SQLITE_FCNTL_JOURNAL_POINTER),
                          static_cast<int64_t>(m_journalUsed + target)))
            return false;
        m_heldJournal = target;
        // The frames' entries in the journal's shared index.
        int64_t frames = static_cast<int64_t>((m_journalUsed + target) / (m_pageSize + 24));
        if (!HoldIndexRoom(database, frames + 1))
            return false;
    }
    if (pages > m_heldPages) {
        uint64_t target = rounded(pages);
        if (!HoldFileRoom(database, static_cast<int64_t>(PagesEnd() + target)))
            return false;
        m_heldPages = target;
    }
    return true;
}

LONG Storage::Reserve(uint64_t journal, uint64_t pages)
{
    if (m_blocked)
        return m_blocked->code;
    if (journal <= m_heldJournal && pages <= m_heldPages)
        return ERROR_SUCCESS;
    if (!m_db)
        return ERROR_DISK_FULL;
    // A step above what is asked (one system call in many), else exactly
    // that; all or nothing: what was held before stays, and no more.
    uint64_t heldJournal = m_heldJournal, heldPages = m_heldPages;
    for (bool steps : {true, false}) {
        if (Hold(journal, pages, steps))
            return ERROR_SUCCESS;
        Shrink(heldJournal, heldPages);
    }
    return ERROR_DISK_FULL;
}

void Storage::Shrink(uint64_t journal, uint64_t pages)
{
    if (!m_db)
        return;
    if (journal < m_heldJournal) {
        CutFileRoom(FileOf(SQLITE_FCNTL_JOURNAL_POINTER),
                    static_cast<int64_t>(m_journalUsed + journal));
        m_heldJournal = journal;
    }
    if (pages < m_heldPages) {
        CutFileRoom(FileOf(SQLITE_FCNTL_FILE_POINTER), static_cast<int64_t>(PagesEnd() + pages));
        m_heldPages = pages;
    }
}

std::optional<std::string> Storage::Commit(const Hive &hive, uint64_t after)
{
    if (!m_db || m_blocked)
        return "the database cannot be written";
    // The commit writes into the room held in the journal and past the
    // database's pages: nothing is given back for it first.
    std::optional<std::string> error;
    if (auto failed = Run(m_begin, "BEGIN IMMEDIATE"))
        error = "starting a transaction: " + *failed;
    if (!error)
        error = WriteChanges(hive);
    if (!error) {
        if (auto failed = Run(m_commit, "COMMIT"))
            error = "committing: " + *failed;
    }
    if (error && !sqlite3_get_autocommit(m_db))
        Execute("ROLLBACK");
    if (error)
        return error; // the room stays held for the next try
    // The journal goes into the database file, and the next commit writes
    // the journal from its start again, unless a reader kept it.  Its
    // failure leaves the commit as done, the journal holding it.
    sqlite3_stmt *checkpoint = Kept(m_checkpoint, "PRAGMA wal_checkpoint(RESTART)");
    int64_t frames = -1, done = -1, busy = 1;
    if (checkpoint && sqlite3_step(checkpoint) == SQLITE_ROW) {
        busy = sqlite3_column_int64(checkpoint, 0);
        frames = sqlite3_column_int64(checkpoint, 1);
        done = sqlite3_column_int64(checkpoint, 2);
    }
    if (checkpoint)
        sqlite3_reset(checkpoint);
    sqlite3_file *wal = FileOf(SQLITE_FCNTL_JOURNAL_POINTER);
    sqlite3_file *database = FileOf(SQLITE_FCNTL_FILE_POINTER);
    m_journalUsed =
        (busy == 0 && frames == done)
            ? 0
            : static_cast<uint64_t>(32 + std::max<int64_t>(frames, 0) * (m_pageSize + 24));
    // What the files hold now beyond what they must keep; kept up to a
    // step above what is needed after the commit, the rest given back.
    auto heldPast = [](int64_t size, uint64_t base) {
        return size > static_cast<int64_t>(base) ? static_cast<uint64_t>(size) - base : 0;
    };
    // The pages end where the checkpoint left them (the room given back
    // and held below lies past them).
    uint64_t pagesEnd = PagesEnd();
    m_heldJournal = heldPast(SizeOf(wal), m_journalUsed);
    m_heldPages = heldPast(SizeOf(database), pagesEnd);
    uint64_t keep = (after + SpaceReserve::kStep - 1) / SpaceReserve::kStep * SpaceReserve::kStep;
    Shrink(std::max(keep, after), SpaceReserve::kStep);
    HoldFileRoom(wal, static_cast<int64_t>(m_journalUsed + m_heldJournal));
    HoldFileRoom(database, static_cast<int64_t>(pagesEnd + m_heldPages));
    Reserve(after, 0);
    return std::nullopt;
}

void Storage::CloseKeepingRoom()
{
    bool writable = m_db && !m_blocked;
    // Between sessions the database file holds its pages alone.
    if (writable)
        CutFileRoom(FileOf(SQLITE_FCNTL_FILE_POINTER), static_cast<int64_t>(PagesEnd()));
    Close();
    // SQLite's close let go of the journal and its room: the reserve holds
    // room for the next open of the journal.
    if (writable)
        m_reserve.GrowTo(SpaceReserve::kStep);
    m_reserve.Close();
}

void Storage::Close()
{
    for (sqlite3_stmt **statement : {&m_insert, &m_append, &m_appendBatch, &m_lastRow, &m_update,
                                     &m_delete, &m_begin, &m_commit, &m_checkpoint, &m_pageCount}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_heldJournal = m_heldPages = m_journalUsed = 0;
    m_tableEnd.reset();
}

} // namespace wce::registry
