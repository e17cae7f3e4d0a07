/*
 * storage.h - the hive's database: an SQLite file in the device's data
 * directory, with one row per key (its values packed in a blob).
 *
 * A file that cannot serve as the hive is refused with its cause, before
 * anything is written to it.  A sound file that cannot be written (a
 * read-only file, folder or medium, or no room to open it for writing)
 * still opens, and says so in WriteBlocked(): its hive can be read, and
 * nothing can change it.
 *
 * Room for what is not yet committed is held in the files the commit
 * writes (Reserve): the journal and the database file past its pages,
 * allocated ahead and never given back while it is needed.  Between
 * sessions registry.reserve (reserve.h) holds room for opening the journal.
 *
 * Not done: several hives, key security, last-write times, volatile keys.
 */
#ifndef WCE_REGISTRY_STORAGE_H
#define WCE_REGISTRY_STORAGE_H

#include "registry/hive.h"
#include "registry/registry_service.h"
#include "registry/reserve.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;

namespace wce::registry
{

enum class Refusal {
    Damaged,
    NotOurs,
    NewerVersion,
    InUse,
    Unreadable,
    NotAFile,
    SideFile, // a file beside the hive is not a plain file; the detail names it
};

struct OpenFailure {
    Refusal cause;
    std::string detail; // says what, for the person
};

// Why changes cannot be kept, with the code the registry calls answer.
struct WriteBlock {
    LONG code; // ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT or ERROR_DISK_FULL
    std::string why;
};

class Storage
{
  public:
    Storage() = default;
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // Opens the database (making a new one when there is none) and loads
    // it into `hive`.  A refused file is left exactly as it was.  With
    // HiveAccess::ReadCommitted nothing is made or written, not even the
    // reserve, and WriteBlocked() says ERROR_ACCESS_DENIED.
    std::optional<OpenFailure> Open(const std::filesystem::path &file, Hive &hive,
                                    HiveAccess mode = HiveAccess::ReadWrite);
    const std::optional<WriteBlock> &WriteBlocked() const { return m_blocked; }

    // Room for the changes not yet committed, held in the files a commit
    // writes: `journal` bytes in the journal (registry.db-wal) and `pages`
    // bytes past the database's pages (registry.db), allocated ahead in
    // steps of SpaceReserve::kStep (exactly, when the device has less) and
    // kept through SQLite's truncations of them, so that no other process
    // can take them.  ERROR_DISK_FULL when the device has no room for them.
    LONG Reserve(uint64_t journal, uint64_t pages);
    // Gives back what the files hold beyond exactly that.
    void Shrink(uint64_t journal, uint64_t pages);
    uint64_t HeldJournal() const { return m_heldJournal; }
    uint64_t HeldPages() const { return m_heldPages; }
    uint32_t PageSize() const { return m_pageSize; }

    // Writes the hive's changes in one transaction, into the room held for
    // them, and checkpoints it into the database file; on failure the
    // transaction is rolled back, the hive keeps its changes and the room
    // stays held.  After a commit the files hold `after` bytes in the
    // journal, up to a step more, and up to a step past the pages.
    std::optional<std::string> Commit(const Hive &hive, uint64_t after);
    // Closes, and has registry.reserve hold room for the next open.
    void CloseKeepingRoom();
    void Close();

  private:
    std::optional<OpenFailure> OpenCommitted(const std::filesystem::path &file, Hive &hive,
                                             bool exists);
    std::optional<OpenFailure> CreateNew(const std::filesystem::path &file);
    std::optional<OpenFailure> CheckFile(const std::filesystem::path &file);
    static std::optional<OpenFailure> CheckSideFiles(const std::filesystem::path &file,
                                                     HiveAccess mode);
    // How the database is shared with other readers: through the journal's
    // shared index, or with the index in memory under an exclusive lock,
    // or not at all (read as a file that nobody changes).
    enum class Sharing { Shared, Exclusive, Immutable };
    std::optional<OpenFailure> OpenDatabase(const std::filesystem::path &file, Hive &hive,
                                            Sharing sharing);
    std::optional<OpenFailure> Load(Hive &hive);
    std::optional<OpenFailure> Prepare();
    void ProbeWritable(const std::filesystem::path &file);
    std::optional<std::string> Execute(const char *sql);
    std::optional<std::string> WriteChanges(const Hive &hive);
    std::optional<std::string> InsertKeys(const Key *const *keys, size_t count);
    void BindRow(sqlite3_stmt *statement, int first, const Key &key, bool withId, bool withParent);
    std::optional<std::string> Appended(int64_t last);
    std::optional<std::string> Step(sqlite3_stmt *statement, const char *what);
    void Migrate(Hive &hive);
    static int64_t SumOf(const Key &key);
    sqlite3_file *FileOf(int which) const;
    static int64_t SizeOf(sqlite3_file *file);
    uint64_t PagesEnd() const;
    sqlite3_stmt *Kept(sqlite3_stmt *&slot, const char *sql) const;
    std::optional<std::string> Run(sqlite3_stmt *&slot, const char *sql);
    bool Hold(uint64_t journal, uint64_t pages, bool steps);

    static constexpr size_t kInsertBatch = 64;
    std::string Error(const char *what) const;
    OpenFailure Failure(const char *what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_append = nullptr;
    sqlite3_stmt *m_appendBatch = nullptr;
    sqlite3_stmt *m_lastRow = nullptr;
    sqlite3_stmt *m_update = nullptr;
    sqlite3_stmt *m_delete = nullptr;
    // The commit's own statements, prepared at their first use (Kept).
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    sqlite3_stmt *m_checkpoint = nullptr;
    mutable sqlite3_stmt *m_pageCount = nullptr;
    std::optional<WriteBlock> m_blocked;
    SpaceReserve m_reserve;     // room for opening the journal, between sessions
    uint64_t m_heldJournal = 0; // bytes held in the journal past m_journalUsed
    uint64_t m_heldPages = 0;   // bytes held in the database file past its pages
    uint64_t m_journalUsed = 0; // journal bytes a checkpoint did not let go of
    uint32_t m_pageSize = 4096;
    std::optional<int64_t> m_tableEnd; // the id of the table's last row, in a commit
    bool m_rowSums = true;             // the file's rows carry checksums (its format is 2)
};

} // namespace wce::registry

#endif
