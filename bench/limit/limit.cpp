// limit - the least work of the program's import and start, done directly,
// as a measure of what those cost at best on this machine.
//
//   limit import HOSTS DATABASE   reads and parses the hosts file, writes its
//                                 entries in one transaction into a new database
//                                 of the registry's shape, reads the active set
//                                 back sorted by name
//   limit start DATABASE          the sorted read-back alone
//
// The database is the registry's: one row per key (id, parent, name, packed
// values), the WAL journal with NORMAL syncing, new rows inserted 64 to a
// statement, the read-back through a mapping of the file.  The parsing
// takes what the program's import takes: the first two blank-separated
// tokens of every line that does not start with "#", each at most 127
// characters, a dotted address of four numbers 0 to 255,
// a name without a backslash; a later line of the same name (in any case)
// changes the address of the earlier one.  Names are kept as the bytes of
// the file, which is UTF-8 like the database.  Nothing of the platform
// layer is used.
//
// Prints the number of hosts read back and the first and last of them, so
// the output shows the work was done.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

constexpr size_t kTokenCapacity = 127;
constexpr size_t kInsertBatch = 64;

// The registry's schema and settings.
constexpr const char *kSchema = "PRAGMA application_id = 1179801433;"
                                "PRAGMA user_version = 1;"
                                "PRAGMA journal_mode = WAL;"
                                "BEGIN;"
                                "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER,"
                                " name TEXT NOT NULL, vals BLOB NOT NULL);"
                                "INSERT INTO keys VALUES (0, NULL, '', x'');"
                                "COMMIT;";
constexpr const char *kSettings = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;";

struct Entry {
    std::string name;
    unsigned char address[4];
};

struct Shown {
    std::string order; // the name upper-cased: what the hosts sort by
    std::string name;
    char address[16];
};

[[noreturn]] void Fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "limit: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(1);
}

void Execute(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, sql);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperName(std::string_view name)
{
    std::string upper(name);
    for (char &c : upper)
        c = Upper(c);
    return upper;
}

// The next blank-separated token from `at` up to `end`.
std::string_view Token(const char *&at, const char *end)
{
    while (at < end && IsBlank(*at))
        ++at;
    const char *start = at;
    while (at < end && !IsBlank(*at))
        ++at;
    return {start, static_cast<size_t>(at - start)};
}

bool ParseAddress(std::string_view text, unsigned char bytes[4])
{
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != '.'))
            return false;
        unsigned number = 0;
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            number = number * 10 + static_cast<unsigned>(text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || number > 255)
            return false;
        bytes[i] = static_cast<unsigned char>(number);
    }
    return true;
}

std::vector<Entry> ReadHostsFile(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        std::exit(1);
    }
    std::string text;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);

    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> byName;
    const char *at = text.data();
    const char *end = at + text.size();
    while (at < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(at, '\n', end - at));
        if (!lineEnd)
            lineEnd = end;
        const char *cursor = at;
        at = lineEnd + 1;
        if (*cursor == '#')
            continue;
        std::string_view address = Token(cursor, lineEnd);
        std::string_view name = Token(cursor, lineEnd);
        if (name.empty() || address.size() > kTokenCapacity || name.size() > kTokenCapacity ||
            name.find('\\') != name.npos)
            continue;
        Entry entry;
        if (!ParseAddress(address, entry.address))
            continue;
        auto [it, added] = byName.try_emplace(UpperName(name), entries.size());
        if (!added) {
            std::memcpy(entries[it->second].address, entry.address, 4);
            continue;
        }
        entry.name.assign(name);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A key's values packed as the registry packs them: name length, name,
// type, data length, data; here the one REG_BINARY (3) "ipaddr" of 4 bytes.
std::string PackAddress(const unsigned char address[4])
{
    std::string packed = "\x06ipaddr\x03\x04";
    packed.append(reinterpret_cast<const char *>(address), 4);
    return packed;
}

bool UnpackAddress(const unsigned char *packed, int size, unsigned char address[4])
{
    if (size != 13 || std::memcmp(packed, "\x06ipaddr\x03\x04", 9) != 0)
        return false;
    std::memcpy(address, packed + 9, 4);
    return true;
}

void FormatAddress(const unsigned char bytes[4], char out[16])
{
    char *at = out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            *at++ = '.';
        unsigned n = bytes[i];
        if (n >= 100)
            *at++ = static_cast<char>('0' + n / 100);
        if (n >= 10)
            *at++ = static_cast<char>('0' + n / 10 % 10);
        *at++ = static_cast<char>('0' + n % 10);
    }
    *at = '\0';
}

sqlite3 *OpenDatabase(const char *path, bool create)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK)
        Fail(db, "opening the database");
    if (create)
        Execute(db, kSchema);
    Execute(db, kSettings);
    return db;
}

void Bind(sqlite3_stmt *statement, int first, int64_t id, int64_t parent, std::string_view name,
          const std::string &packed)
{
    sqlite3_bind_int64(statement, first + 1, id);
    sqlite3_bind_int64(statement, first + 2, parent);
    sqlite3_bind_text(statement, first + 3, name.data(), static_cast<int>(name.size()),
                      SQLITE_STATIC);
    sqlite3_bind_blob(statement, first + 4, packed.data(), static_cast<int>(packed.size()),
                      SQLITE_STATIC);
}

void Step(sqlite3 *db, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        Fail(db, "writing a key");
    sqlite3_reset(statement);
}

// Comm, Tcpip and Hosts as keys 1 to 3, then one key per entry below Hosts.
void WriteEntries(sqlite3 *db, const std::vector<Entry> &entries)
{
    const char *insert = "INSERT INTO keys (id, parent, name, vals) VALUES (?, ?, ?, ?)";
    std::string insertBatch = insert;
    for (size_t i = 1; i < kInsertBatch; ++i)
        insertBatch += ", (?, ?, ?, ?)";
    sqlite3_stmt *one = nullptr, *batch = nullptr;
    if (sqlite3_prepare_v2(db, insert, -1, &one, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, insertBatch.c_str(), -1, &batch, nullptr) != SQLITE_OK)
        Fail(db, "preparing the insert");

    Execute(db, "BEGIN IMMEDIATE");
    const std::string none;
    const char *path[] = {"Comm", "Tcpip", "Hosts"};
    for (int64_t id = 1; id <= 3; ++id) {
        Bind(one, 0, id, id - 1, path[id - 1], none);
        Step(db, one);
    }
    std::vector<std::string> packed(kInsertBatch);
    size_t i = 0;
    for (; i + kInsertBatch <= entries.size(); i += kInsertBatch) {
        for (size_t j = 0; j < kInsertBatch; ++j) {
            packed[j] = PackAddress(entries[i + j].address);
            Bind(batch, static_cast<int>(4 * j), static_cast<int64_t>(4 + i + j), 3,
                 entries[i + j].name, packed[j]);
        }
        Step(db, batch);
    }
    for (; i < entries.size(); ++i) {
        packed[0] = PackAddress(entries[i].address);
        Bind(one, 0, static_cast<int64_t>(4 + i), 3, entries[i].name, packed[0]);
        Step(db, one);
    }
    Execute(db, "COMMIT");
    sqlite3_finalize(one);
    sqlite3_finalize(batch);
}

int64_t FindKey(sqlite3 *db, sqlite3_stmt *child, int64_t parent, const char *name)
{
    sqlite3_bind_int64(child, 1, parent);
    sqlite3_bind_text(child, 2, name, -1, SQLITE_STATIC);
    int64_t id = sqlite3_step(child) == SQLITE_ROW ? sqlite3_column_int64(child, 0) : -1;
    sqlite3_reset(child);
    return id;
}

// The hosts of one set with their address texts, in the registry's order of
// names (upper-cased, byte by byte: the names here are ASCII).
std::vector<const Shown *> ReadBackSorted(sqlite3 *db, const char *setName,
                                          std::vector<Shown> &shown)
{
    sqlite3_stmt *child = nullptr, *rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2", -1, &child,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT name, vals FROM keys WHERE parent = ?1", -1, &rows,
                           nullptr) != SQLITE_OK)
        Fail(db, "preparing the read-back");
    int64_t id = 0;
    for (const char *name : {"Comm", "Tcpip", setName}) {
        if (id >= 0)
            id = FindKey(db, child, id, name);
    }
    if (id >= 0) {
        sqlite3_bind_int64(rows, 1, id);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            unsigned char address[4];
            auto packed = static_cast<const unsigned char *>(sqlite3_column_blob(rows, 1));
            if (!UnpackAddress(packed, sqlite3_column_bytes(rows, 1), address))
                continue;
            Shown host;
            host.name.assign(reinterpret_cast<const char *>(sqlite3_column_text(rows, 0)),
                             static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
            host.order = UpperName(host.name);
            FormatAddress(address, host.address);
            shown.push_back(std::move(host));
        }
    }
    sqlite3_finalize(child);
    sqlite3_finalize(rows);
    std::vector<const Shown *> sorted;
    sorted.reserve(shown.size());
    for (const Shown &host : shown)
        sorted.push_back(&host);
    std::sort(sorted.begin(), sorted.end(),
              [](const Shown *a, const Shown *b) { return a->order < b->order; });
    return sorted;
}

void ReadBackAndPrint(sqlite3 *db)
{
    // Read through a mapping of the file, as the registry loads its hive.
    Execute(db, "PRAGMA mmap_size = 1073741824");
    std::vector<Shown> activeHosts, inactiveHosts;
    std::vector<const Shown *> active = ReadBackSorted(db, "Hosts", activeHosts);
    std::vector<const Shown *> inactive = ReadBackSorted(db, "HostsInactive", inactiveHosts);
    std::printf("%zu hosts read back", active.size() + inactive.size());
    if (!active.empty())
        std::printf(", first %s %s, last %s %s", active.front()->name.c_str(),
                    active.front()->address, active.back()->name.c_str(), active.back()->address);
    std::printf("\n");
}

int Usage()
{
    std::fprintf(stderr, "usage: limit import HOSTS DATABASE | limit start DATABASE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "import") == 0) {
        std::vector<Entry> entries = ReadHostsFile(argv[2]);
        std::remove(argv[3]);
        sqlite3 *db = OpenDatabase(argv[3], true);
        WriteEntries(db, entries);
        ReadBackAndPrint(db);
        sqlite3_close(db);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "start") == 0) {
        sqlite3 *db = OpenDatabase(argv[2], false);
        ReadBackAndPrint(db);
        sqlite3_close(db);
        return 0;
    }
    return Usage();
}
