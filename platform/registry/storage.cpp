// storage.cpp - the hive's SQLite database.
#include "registry/storage.h"

#include "registry/fault_vfs.h"
#include "registry/key_name.h"

#include <algorithm>
#include <fstream>
#include <sqlite3.h>
#include <system_error>

namespace wce::registry
{

namespace fs = std::filesystem;

namespace
{

// "FRWY": marks the file as a Ferrowyn registry, in SQLite's application id field.
constexpr uint32_t kApplicationId = 0x46525759;
constexpr int kSchemaVersion = 1;

constexpr const char *kSchema = "PRAGMA application_id = 1179801433;"
                                "PRAGMA user_version = 1;"
                                "PRAGMA journal_mode = WAL;"
                                "BEGIN;"
                                "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER,"
                                " name TEXT NOT NULL, vals BLOB NOT NULL);"
                                "INSERT INTO keys VALUES (0, NULL, '', x'');"
                                "COMMIT;";

static_assert(kApplicationId == 1179801433);

std::string_view ColumnBytes(sqlite3_stmt *statement, int column)
{
    const void *bytes = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    if (!bytes)
        return {};
    return {static_cast<const char *>(bytes), static_cast<size_t>(size)};
}

// Keys in the order of their rows, which is their order of creation, so
// the parent of a row is always found among the rows before it.
class LoadedKeys
{
  public:
    void Add(int64_t id, Key *key) { keys_.emplace_back(id, key); }
    Key *Find(int64_t id) const
    {
        auto it =
            std::lower_bound(keys_.begin(), keys_.end(), id,
                             [](const auto &entry, int64_t want) { return entry.first < want; });
        return (it != keys_.end() && it->first == id) ? it->second : nullptr;
    }

  private:
    std::vector<std::pair<int64_t, Key *>> keys_;
};

} // namespace

Storage::~Storage()
{
    Close();
}

std::string Storage::Error(const char *what) const
{
    return std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
}

std::optional<std::string> Storage::Execute(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return std::nullopt;
    std::string error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return error;
}

std::optional<std::string> Storage::CreateNew(const fs::path &file)
{
    // Made under another name and renamed into place, so a process killed
    // meanwhile never leaves a half-made registry.db behind.
    fs::path fresh = file;
    fresh += ".new";
    std::error_code ec;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(fs::path(fresh.string() + suffix), ec);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             FaultVfsName());
    std::optional<std::string> error;
    if (rc != SQLITE_OK) {
        error = std::string("cannot create it: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        char *message = nullptr;
        if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK)
            error = std::string("cannot create it: ") + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
    }
    if (sqlite3_close(db) != SQLITE_OK && !error)
        error = "cannot create it: closing failed";
    if (!error) {
        fs::rename(fresh, file, ec);
        if (ec)
            error = "cannot create it: " + ec.message();
    }
    return error;
}

std::optional<std::string> Storage::CheckHeader(const fs::path &file)
{
    // Looked at before SQLite opens the file: SQLite could otherwise roll a
    // foreign file's journal back into it.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "cannot read it";
    unsigned char header[100] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    if (in.gcount() != sizeof header || std::string_view(reinterpret_cast<char *>(header), 16) !=
                                            std::string_view("SQLite format 3\0", 16))
        return "it is not an SQLite database";
    uint32_t id = (uint32_t(header[68]) << 24) | (uint32_t(header[69]) << 16) |
                  (uint32_t(header[70]) << 8) | uint32_t(header[71]);
    if (id != kApplicationId)
        return "it is an SQLite database of another application";
    return std::nullopt;
}

std::optional<std::string> Storage::Open(const fs::path &file, Hive &hive)
{
    Close();
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        if (auto error = CreateNew(file))
            return error;
    } else if (auto error = CheckHeader(file)) {
        return error;
    }
    // The registry serves one thread, so the connection needs no mutex of
    // its own (SQLite would otherwise take one on every call).
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        FaultVfsName()) != SQLITE_OK) {
        std::string error = Error("cannot open it");
        Close();
        return error;
    }
    // Until the file has proved sound, closing must not write into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, 2000);
    if (auto error = Load(hive)) {
        Close();
        return error;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL with NORMAL syncing: a killed process loses nothing committed and
    // a commit costs no fsync; checkpoints keep the file whole.
    if (auto error = Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")) {
        Close();
        return "cannot use it: " + *error;
    }
    const char *insert = "INSERT INTO keys (id, parent, name, vals) VALUES (?, ?, ?, ?)";
    std::string insertBatch = insert;
    for (size_t i = 1; i < kInsertBatch; ++i)
        insertBatch += ", (?, ?, ?, ?)";
    const char *update = "UPDATE keys SET vals = ?2 WHERE id = ?1";
    const char *remove = "DELETE FROM keys WHERE id = ?1";
    if (sqlite3_prepare_v2(db_, insert, -1, &insert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, insertBatch.c_str(), -1, &insertBatch_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, update, -1, &update_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, remove, -1, &delete_, nullptr) != SQLITE_OK) {
        std::string error = Error("cannot use it");
        Close();
        return error;
    }
    return std::nullopt;
}

std::optional<std::string> Storage::Load(Hive &hive)
{
    hive.Clear();
    sqlite3_stmt *version = nullptr;
    int schema = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr) == SQLITE_OK &&
        sqlite3_step(version) == SQLITE_ROW)
        schema = sqlite3_column_int(version, 0);
    sqlite3_finalize(version);
    if (schema != kSchemaVersion)
        return "it is damaged or of an unknown version (" + std::to_string(schema) + ")";

    sqlite3_stmt *rows = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, parent, name, vals FROM keys ORDER BY id", -1, &rows,
                           nullptr) != SQLITE_OK)
        return Error("it is damaged");
    std::optional<std::string> error;
    LoadedKeys loaded;
    bool sawRoot = false;
    int rc;
    while (!error && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(rows, 0);
        std::string_view name = ColumnBytes(rows, 2);
        auto values = ValueList::FromPacked(ColumnBytes(rows, 3));
        auto where = [id] { return "it is damaged (key row " + std::to_string(id) + ": "; };
        if (!values) {
            error = where() + "unreadable values)";
        } else if (!sawRoot) {
            if (id != 0 || sqlite3_column_type(rows, 1) != SQLITE_NULL || !name.empty())
                error = where() + "no root key)";
            hive.SetStoredRootValues(std::move(*values));
            loaded.Add(0, &hive.Root());
            sawRoot = true;
        } else if (sqlite3_column_type(rows, 1) != SQLITE_INTEGER) {
            error = where() + "no parent)";
        } else if (auto length = CheckedNameLength(name); !length || *length == 0 ||
                                                          *length > kMaxKeyNameLength ||
                                                          name.find('\\') != name.npos) {
            error = where() + "bad name)";
        } else {
            Key *parent = loaded.Find(sqlite3_column_int64(rows, 1));
            Key *key = parent
                           ? hive.AddStoredKey(*parent, id, std::string(name), std::move(*values))
                           : nullptr;
            if (!key)
                error = where() + (parent ? "a second key of the same name)" : "no parent)");
            else
                loaded.Add(id, key);
        }
    }
    if (!error && rc != SQLITE_DONE)
        error = Error("it is damaged");
    if (!error && !sawRoot)
        error = "it is damaged (no root key)";
    if (!error && !hive.FinishLoading())
        error = "it is damaged (a key has two subkeys of the same name)";
    sqlite3_finalize(rows);
    if (error)
        hive.Clear();
    return error;
}

std::optional<std::string> Storage::Step(sqlite3_stmt *statement, const char *what)
{
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        return Error(what);
    return std::nullopt;
}

// New keys go in kInsertBatch rows to a statement: a large import is one
// commit of many rows, and the statement's own cost then counts once per batch.
std::optional<std::string> Storage::InsertKeys(const Key *const *keys, size_t count)
{
    sqlite3_stmt *statement = count == kInsertBatch ? insertBatch_ : insert_;
    for (size_t i = 0; i < count; ++i) {
        const Key *key = keys[i];
        const std::string &packed = key->values.Packed();
        int first = static_cast<int>(4 * i);
        sqlite3_bind_int64(statement, first + 1, key->id);
        sqlite3_bind_int64(statement, first + 2, key->parent->id);
        sqlite3_bind_text(statement, first + 3, key->name.data(),
                          static_cast<int>(key->name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(statement, first + 4, packed.data(), static_cast<int>(packed.size()),
                          SQLITE_STATIC);
    }
    return Step(statement, "writing a key");
}

std::optional<std::string> Storage::WriteChanges(const Hive &hive)
{
    for (int64_t id : hive.DeletedRows()) {
        sqlite3_bind_int64(delete_, 1, id);
        if (auto error = Step(delete_, "deleting a key"))
            return error;
    }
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
        sqlite3_bind_int64(update_, 1, key->id);
        sqlite3_bind_blob(update_, 2, packed.data(), static_cast<int>(packed.size()),
                          SQLITE_STATIC);
        if (auto error = Step(update_, "writing a key"))
            return error;
    }
    for (size_t i = 0; i < batched; ++i) {
        if (auto error = InsertKeys(&batch[i], 1))
            return error;
    }
    return std::nullopt;
}

std::optional<std::string> Storage::Commit(const Hive &hive)
{
    if (!db_)
        return "the database is not open";
    if (auto error = Execute("BEGIN IMMEDIATE"))
        return "starting a transaction: " + *error;
    std::optional<std::string> error = WriteChanges(hive);
    if (!error) {
        if (auto failed = Execute("COMMIT"))
            error = "committing: " + *failed;
    }
    if (error && !sqlite3_get_autocommit(db_))
        Execute("ROLLBACK");
    return error;
}

void Storage::Close()
{
    for (sqlite3_stmt **statement : {&insert_, &insertBatch_, &update_, &delete_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

} // namespace wce::registry
