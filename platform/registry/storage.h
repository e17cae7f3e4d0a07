/*
 * storage.h - the hive's database: an SQLite file in the device's data
 * directory, with one row per key (its values packed in a blob).
 *
 * Not done: several hives, key security, last-write times, volatile keys.
 */
#ifndef WCE_REGISTRY_STORAGE_H
#define WCE_REGISTRY_STORAGE_H

#include "registry/hive.h"

#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace wce::registry
{

class Storage
{
  public:
    Storage() = default;
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // Opens the database (making a new one when there is none) and loads
    // it into `hive`.  On failure returns why; a file that is not ours or
    // is damaged is left exactly as it was.
    std::optional<std::string> Open(const std::filesystem::path &file, Hive &hive);
    // Loads the committed state again (after a failed commit).
    std::optional<std::string> Load(Hive &hive);
    // Writes the hive's changes in one transaction; on failure it is rolled back.
    std::optional<std::string> Commit(const Hive &hive);
    void Close();

  private:
    std::optional<std::string> CreateNew(const std::filesystem::path &file);
    std::optional<std::string> CheckHeader(const std::filesystem::path &file);
    std::optional<std::string> Execute(const char *sql);
    std::optional<std::string> WriteChanges(const Hive &hive);
    std::optional<std::string> InsertKeys(const Key *const *keys, size_t count);
    std::optional<std::string> Step(sqlite3_stmt *statement, const char *what);

    static constexpr size_t kInsertBatch = 64;
    std::string Error(const char *what) const;

    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    sqlite3_stmt *insertBatch_ = nullptr;
    sqlite3_stmt *update_ = nullptr;
    sqlite3_stmt *delete_ = nullptr;
};

} // namespace wce::registry

#endif
