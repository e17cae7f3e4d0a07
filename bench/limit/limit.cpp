// limit - the program's import and start done as fast as a careful C++
// programmer would do the same work, without the layer: the measure of what
// that work costs at best on this machine.
//
//   limit import HOSTS DATABASE [LIST]   reads and checks the hosts file,
//                                        writes its entries durably into a
//                                        new database of the registry's
//                                        shape, sorts them as the list
//                                        shows them
//   limit start DATABASE [LIST]          reads both host sets of the
//                                        database and sorts them
//
// The same work as the program: every line of the file read and checked as
// the import checks it (below), a later line of the same name in any case
// changing the address of the earlier one (the name keeps its first
// spelling), the registry's table (one row per key: id, parent, name, the
// packed values) written in one transaction with its WAL journal and
// NORMAL syncing and checkpointed on close (the journal synced, then the
// database, as the registry's commit does), and the hosts sorted by their
// names without regard to case, the inactive ones first, as the list shows
// them.  With LIST, the sorted list is written there too, one "NAME
// ADDRESS" line a host, for bench/import_bench.sh to hold against the
// program's list.
//
// Done tightly: the file is mapped and every name stays a view into its
// text; the entries and the table of names are reserved from the file's
// size up front and never freed (the process ends instead); one scan of
// the file, one of the table at start; the sort orders an 8-byte
// upper-cased prefix of each name, kept beside it, by its bytes first and
// compares the whole names only where two prefixes are equal.  After an import the list comes
// from the entries in memory, as the program's reload comes from its
// registry in memory, not from a second read of the database.
//
// The checks, as the import makes them: a line is read in pieces of at
// most 255 UTF-16 units, the rest of a longer line dropped; a piece that
// starts with "#" is a comment; its first two blank-separated tokens are the
// address and the name, each at most 127 units (a longer token, or a name
// that runs into the cut of a line, passes the line over); the address is
// four numbers joined by dots, each an optional sign and digits, at most
// nine characters, from 0 to 255, with no digit right after the fourth (what
// "%9d.%9d.%9d.%9d" takes); the name is not empty and holds no backslash.
// Names are the file's UTF-8 bytes, counted in UTF-16 units; their case is
// folded for ASCII letters (the blocklists this measures are ASCII).
//
// Prints the number of hosts listed and the first and last of them.
#include "registry/row_sum.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr size_t kTokenCapacity = 127; // UTF-16 units
constexpr size_t kPieceCapacity = 255; // UTF-16 units of a line read at once
constexpr size_t kInsertBatch = 256;   // rows of one INSERT
constexpr size_t kPackedSize = 13;     // "\x06ipaddr\x03\x04" and 4 bytes

// The registry's schema and settings; every row carries its checksum.
std::string Schema()
{
    return "PRAGMA application_id = 1179801433;"
           "PRAGMA user_version = 2;"
           "PRAGMA journal_mode = WAL;"
           "BEGIN;"
           "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER,"
           " name TEXT NOT NULL, vals BLOB NOT NULL, sum INTEGER NOT NULL);"
           "INSERT INTO keys VALUES (0, NULL, '', x'', " +
           std::to_string(wce::registry::RowSum(0, std::nullopt, {}, {})) +
           ");"
           "COMMIT;";
}
// NORMAL syncing, and pages kept in memory until the commit writes them once.
constexpr const char *kSettings =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -1048576;";
constexpr unsigned char kPackedHead[9] = {6, 'i', 'p', 'a', 'd', 'd', 'r', 3, 4};

struct Host {
    uint64_t prefix; // the first eight bytes of the name, upper-cased, big-endian
    const char *name;
    uint32_t length;
    unsigned char address[4];
};

[[noreturn]] void Fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "limit: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(1);
}

// What is never freed stays reachable here for the process's life (a
// plain array: nothing destroys it at exit).
enum Kept { KeptNames, KeptTable, KeptCount };
void *g_kept[KeptCount];

void *Keep(Kept what, void *room)
{
    if (!room)
        Fail(nullptr, "room");
    g_kept[what] = room;
    return room;
}

void Execute(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, sql);
}

// The blanks of iswspace in ASCII, looked up.
struct Blanks {
    bool is[256] = {};
    constexpr Blanks()
    {
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            is[c] = true;
    }
};
constexpr Blanks kBlanks;

bool IsBlank(unsigned char c)
{
    return kBlanks.is[c];
}

// Eight ASCII bytes upper-cased at once.
uint64_t UpperWord(uint64_t word)
{
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    uint64_t ascii = ~word & high;
    uint64_t aboveA = (word & ~high) + (0x80 - 'a') * ones;     // 0x80 set where byte >= 'a'
    uint64_t aboveZ = (word & ~high) + (0x80 - 'z' - 1) * ones; // where byte > 'z'
    uint64_t lower = aboveA & ~aboveZ & ascii;
    return word - (lower >> 2); // 0x80 >> 2 == 0x20
}

uint64_t Load(const char *at, size_t length)
{
    uint64_t word = 0;
    std::memcpy(&word, at, std::min<size_t>(length, 8));
    return word;
}

uint64_t Prefix(const char *name, size_t length)
{
    return __builtin_bswap64(UpperWord(Load(name, length)));
}

// The order of names without regard to ASCII case, byte by byte.
int CompareNames(const char *a, size_t aLength, const char *b, size_t bLength)
{
    size_t common = std::min(aLength, bLength);
    for (size_t at = 0; at < common; at += 8) {
        size_t n = std::min<size_t>(common - at, 8);
        uint64_t x = __builtin_bswap64(UpperWord(Load(a + at, n)));
        uint64_t y = __builtin_bswap64(UpperWord(Load(b + at, n)));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

bool SameName(const char *a, const char *b, size_t length)
{
    for (size_t at = 0; at < length; at += 8) {
        size_t n = std::min<size_t>(length - at, 8);
        if (UpperWord(Load(a + at, n)) != UpperWord(Load(b + at, n)))
            return false;
    }
    return true;
}

uint64_t HashName(const char *name, size_t length)
{
    uint64_t hash = length * 0x9E3779B97F4A7C15ull;
    for (size_t at = 0; at < length; at += 8) {
        hash ^= UpperWord(Load(name + at, std::min<size_t>(length - at, 8)));
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    return hash;
}

// UTF-16 units of a UTF-8 byte: a lead byte of four bytes takes two, a
// continuation byte none.
size_t Units(unsigned char c)
{
    return (c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1;
}

// "%9d": an optional sign and digits, nine characters at most.
bool Number(const char *&at, const char *end, int &number)
{
    const char *start = at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    int digits = 0, value = 0;
    while (at < end && at - start < 9 && *at >= '0' && *at <= '9') {
        value = value * 10 + (*at++ - '0');
        ++digits;
    }
    number = negative ? -value : value;
    return digits > 0;
}

bool ParseAddress(const char *at, const char *end, unsigned char bytes[4])
{
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (at >= end || *at++ != '.'))
            return false;
        if (!Number(at, end, numbers[i]))
            return false;
    }
    if (at < end && *at >= '0' && *at <= '9')
        return false;
    for (int i = 0; i < 4; ++i) {
        if (numbers[i] < 0 || numbers[i] > 255)
            return false;
        bytes[i] = static_cast<unsigned char>(numbers[i]);
    }
    return true;
}

// The table of names read so far: slots of entry numbers plus one, open
// addressing, sized from the file up front.
class NameTable
{
  public:
    explicit NameTable(size_t expected)
    {
        size_t capacity = 64;
        while (capacity < 2 * expected)
            capacity *= 2;
        Resize(capacity);
    }

    // The entry of that name, or the new one `index` is entered as.
    uint32_t Find(const std::vector<Host> &hosts, const char *name, size_t length, uint32_t index)
    {
        if (2 * (m_used + 1) > m_mask + 1)
            Grow(hosts);
        for (size_t slot = HashName(name, length) & m_mask;; slot = (slot + 1) & m_mask) {
            uint32_t held = m_slots[slot];
            if (held == 0) {
                m_slots[slot] = index + 1;
                ++m_used;
                return index;
            }
            const Host &host = hosts[held - 1];
            if (host.length == length && SameName(host.name, name, length))
                return held - 1;
        }
    }

  private:
    void Resize(size_t capacity)
    {
        m_slots = static_cast<uint32_t *>(Keep(KeptTable, std::calloc(capacity, sizeof(uint32_t))));
        m_mask = capacity - 1;
    }

    // Only a file of lines shorter than reckoned gets here.
    void Grow(const std::vector<Host> &hosts)
    {
        uint32_t *old = m_slots;
        size_t oldCapacity = m_mask + 1;
        Resize(2 * oldCapacity);
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (!old[i])
                continue;
            const Host &host = hosts[old[i] - 1];
            size_t slot = HashName(host.name, host.length) & m_mask;
            while (m_slots[slot])
                slot = (slot + 1) & m_mask;
            m_slots[slot] = old[i];
        }
        std::free(old);
    }

    uint32_t *m_slots = nullptr;
    size_t m_mask = 0;
    size_t m_used = 0;
};

const char *MapFile(const char *path, size_t &size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {
    };
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(path);
        std::exit(1);
    }
    size = static_cast<size_t>(st.st_size);
    if (size == 0) {
        close(fd);
        return "";
    }
    void *text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (text == MAP_FAILED) {
        std::perror(path);
        std::exit(1);
    }
    madvise(text, size, MADV_SEQUENTIAL);
    close(fd);
    return static_cast<const char *>(text);
}

// The next token of the piece: its start, end and units; `at` moves past it.
struct Token {
    const char *start;
    const char *end;
    size_t units;
};

Token NextToken(const char *&at, const char *end)
{
    while (at < end && IsBlank(static_cast<unsigned char>(*at)))
        ++at;
    Token token{at, at, 0};
    while (at < end && !IsBlank(static_cast<unsigned char>(*at)))
        ++at;
    token.end = at;
    // No more units than bytes: only a long token is counted.
    token.units = static_cast<size_t>(at - token.start);
    if (token.units > kTokenCapacity) {
        token.units = 0;
        for (const char *c = token.start; c < at; ++c)
            token.units += Units(static_cast<unsigned char>(*c));
    }
    return token;
}

// Every line of the file, checked; the hosts in the order they first came.
std::vector<Host> ReadHostsFile(const char *text, size_t size)
{
    std::vector<Host> hosts;
    // An entry's line holds at least "0.0.0.0 a" and its line end.
    size_t most = size / 10 + 1;
    hosts.reserve(most);
    NameTable names(size / 24 + 1);
    const char *at = text;
    const char *end = text + size;
    while (at < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(at, '\n', end - at));
        lineEnd = lineEnd ? lineEnd + 1 : end;
        // The piece read at once: 255 units (the line end among them); a
        // line of no more bytes than that fits whatever it holds.
        const char *piece = lineEnd;
        if (static_cast<size_t>(lineEnd - at) > kPieceCapacity) {
            size_t units = 0;
            piece = at;
            while (piece < lineEnd &&
                   units + Units(static_cast<unsigned char>(*piece)) <= kPieceCapacity)
                units += Units(static_cast<unsigned char>(*piece++));
            while (piece < lineEnd && Units(static_cast<unsigned char>(*piece)) == 0)
                ++piece; // a character is read whole
        }
        const char *line = at;
        // Text past the piece other than the line end cuts the line.
        bool cut = piece < lineEnd && !(lineEnd - piece == 1 && *piece == '\n');
        at = lineEnd;
        if (*line == '#')
            continue;
        const char *nul = static_cast<const char *>(std::memchr(line, '\0', piece - line));
        const char *pieceEnd = nul ? nul : piece;
        const char *cursor = line;
        Token address = NextToken(cursor, pieceEnd);
        Token name = NextToken(cursor, pieceEnd);
        if (name.start == name.end || address.units > kTokenCapacity || name.units > kTokenCapacity)
            continue;
        if (cut && name.end == pieceEnd)
            continue;
        Host host;
        if (!ParseAddress(address.start, address.end, host.address))
            continue;
        size_t length = static_cast<size_t>(name.end - name.start);
        if (std::memchr(name.start, '\\', length))
            continue;
        if (hosts.size() == most)
            Fail(nullptr, "more entries than lines");
        uint32_t index = names.Find(hosts, name.start, length, static_cast<uint32_t>(hosts.size()));
        if (index < hosts.size()) {
            std::memcpy(hosts[index].address, host.address, 4);
            continue;
        }
        host.name = name.start;
        host.length = static_cast<uint32_t>(length);
        host.prefix = Prefix(host.name, length);
        hosts.push_back(host);
    }
    return hosts;
}

sqlite3 *OpenDatabase(const char *path, bool create)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK)
        Fail(db, "opening the database");
    if (create)
        Execute(db, Schema().c_str());
    Execute(db, kSettings);
    return db;
}

// The keys Comm, Tcpip and Hosts (1 to 3), then one key a host below Hosts,
// in the order they came, ids from 4.
void WriteHosts(sqlite3 *db, const std::vector<Host> &hosts)
{
    auto prepare = [db](size_t rows) {
        // The ids are the next ones, 4 on, as the table has none above 3:
        // SQLite appends each row without looking for its place.
        std::string sql = "INSERT INTO keys (parent, name, vals, sum) VALUES (3, ?, ?, ?)";
        for (size_t i = 1; i < rows; ++i)
            sql += ", (3, ?, ?, ?)";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            Fail(db, "preparing the insert");
        return statement;
    };
    static unsigned char packed[kInsertBatch][kPackedSize];
    Execute(db, "BEGIN IMMEDIATE");
    using wce::registry::RowSum;
    std::string sets = "INSERT INTO keys VALUES (1, 0, 'Comm', x'', " +
                       std::to_string(RowSum(1, 0, "Comm", {})) + "), (2, 1, 'Tcpip', x'', " +
                       std::to_string(RowSum(2, 1, "Tcpip", {})) + "), (3, 2, 'Hosts', x'', " +
                       std::to_string(RowSum(3, 2, "Hosts", {})) + ")";
    Execute(db, sets.c_str());
    sqlite3_stmt *batch = prepare(kInsertBatch);
    sqlite3_stmt *statement = batch;
    for (size_t first = 0; first < hosts.size(); first += kInsertBatch) {
        size_t rows = std::min(kInsertBatch, hosts.size() - first);
        if (rows < kInsertBatch)
            statement = prepare(rows);
        for (size_t j = 0; j < rows; ++j) {
            const Host &host = hosts[first + j];
            std::memcpy(packed[j], kPackedHead, sizeof kPackedHead);
            std::memcpy(packed[j] + sizeof kPackedHead, host.address, 4);
            int column = static_cast<int>(3 * j);
            sqlite3_bind_text(statement, column + 1, host.name, static_cast<int>(host.length),
                              SQLITE_STATIC);
            sqlite3_bind_blob(statement, column + 2, packed[j], kPackedSize, SQLITE_STATIC);
            // The row's sum counts the id SQLite gives it.
            int64_t id = static_cast<int64_t>(4 + first + j);
            std::string_view bytes(reinterpret_cast<const char *>(packed[j]), kPackedSize);
            sqlite3_bind_int64(statement, column + 3,
                               RowSum(id, 3, std::string_view(host.name, host.length), bytes));
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            Fail(db, "writing the hosts");
        sqlite3_reset(statement);
    }
    Execute(db, "COMMIT");
    if (statement != batch)
        sqlite3_finalize(statement);
    sqlite3_finalize(batch);
}

// The order of the list: by prefix, then by the whole names.  Many hosts'
// prefixes are sorted by their bytes, least significant first (a pass
// whose byte is the same in every key is skipped), with each key's
// position beside it; only the hosts of one prefix are compared by name.
void SortHosts(std::vector<Host> &hosts)
{
    auto byName = [](const Host &a, const Host &b) {
        if (a.length <= 8 || b.length <= 8)
            return a.length < b.length;
        return CompareNames(a.name + 8, a.length - 8, b.name + 8, b.length - 8) < 0;
    };
    size_t n = hosts.size();
    // Below some 200,000 hosts a comparison sort is as fast (150,000: radix
    // 1.02 times its cpu time; 1,000,000: 0.93).
    if (n < 200000) {
        std::sort(hosts.begin(), hosts.end(), [&byName](const Host &a, const Host &b) {
            return a.prefix != b.prefix ? a.prefix < b.prefix : byName(a, b);
        });
        return;
    }
    struct Key {
        uint64_t prefix;
        uint32_t index;
    };
    std::vector<Key> keys(n), spare(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = {hosts[i].prefix, static_cast<uint32_t>(i)};
    for (int shift = 0; shift < 64; shift += 8) {
        size_t start[256] = {};
        for (const Key &key : keys)
            ++start[(key.prefix >> shift) & 0xFF];
        if (n == 0 || start[(keys[0].prefix >> shift) & 0xFF] == n)
            continue;
        size_t at = 0;
        for (size_t &bucket : start) {
            size_t count = bucket;
            bucket = at;
            at += count;
        }
        for (const Key &key : keys)
            spare[start[(key.prefix >> shift) & 0xFF]++] = key;
        keys.swap(spare);
    }
    auto keyByName = [&](const Key &x, const Key &y) {
        return byName(hosts[x.index], hosts[y.index]);
    };
    for (size_t first = 0; first < n;) {
        size_t end = first + 1;
        while (end < n && keys[end].prefix == keys[first].prefix)
            ++end;
        if (end - first > 1)
            std::sort(keys.begin() + first, keys.begin() + end, keyByName);
        first = end;
    }
    std::vector<Key>().swap(spare);
    std::vector<Host> sorted;
    sorted.reserve(n);
    for (const Key &key : keys)
        sorted.push_back(hosts[key.index]);
    hosts.swap(sorted);
}

int FormatAddress(const unsigned char bytes[4], char out[16])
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
    return static_cast<int>(at - out);
}

// The list as the program shows it: the inactive hosts, then the active.
void PrintList(const std::vector<Host> &inactive, const std::vector<Host> &active,
               const char *listPath)
{
    std::printf("%zu hosts listed", inactive.size() + active.size());
    const std::vector<Host> &shown = inactive.empty() ? active : inactive;
    const std::vector<Host> &last = active.empty() ? inactive : active;
    char address[16];
    if (!shown.empty()) {
        FormatAddress(shown.front().address, address);
        std::printf(", first %.*s %s", static_cast<int>(shown.front().length), shown.front().name,
                    address);
        FormatAddress(last.back().address, address);
        std::printf(", last %.*s %s", static_cast<int>(last.back().length), last.back().name,
                    address);
    }
    std::printf("\n");
    if (!listPath)
        return;
    FILE *list = std::fopen(listPath, "w");
    if (!list) {
        std::perror(listPath);
        std::exit(1);
    }
    for (const auto *set : {&inactive, &active}) {
        for (const Host &host : *set) {
            FormatAddress(host.address, address);
            std::fprintf(list, "%.*s %s\n", static_cast<int>(host.length), host.name, address);
        }
    }
    std::fclose(list);
}

// Both sets from one scan of the table: every key that holds the one
// address value, kept with its parent; the set keys found on the way.
void ReadBack(sqlite3 *db, const char *dbPath, std::vector<Host> &active,
              std::vector<Host> &inactive)
{
    struct stat st {
    };
    stat(dbPath, &st);
    // The names are copied out of the database into room that never moves.
    size_t room = static_cast<size_t>(st.st_size) + 4096;
    char *names = static_cast<char *>(Keep(KeptNames, std::malloc(room)));
    size_t used = 0;
    struct Row {
        int64_t parent;
        Host host;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(st.st_size) / 32 + 16);
    int64_t comm = -1, tcpip = -1, hosts = -1, hostsInactive = -1;
    Execute(db, "PRAGMA mmap_size = 1073741824");
    sqlite3_stmt *scan = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, parent, name, vals, sum FROM keys", -1, &scan,
                           nullptr) != SQLITE_OK)
        Fail(db, "preparing the read-back");
    while (sqlite3_step(scan) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(scan, 0);
        int64_t parent = sqlite3_column_int64(scan, 1);
        auto name = reinterpret_cast<const char *>(sqlite3_column_text(scan, 2));
        size_t length = static_cast<size_t>(sqlite3_column_bytes(scan, 2));
        auto vals = static_cast<const unsigned char *>(sqlite3_column_blob(scan, 3));
        int valsSize = sqlite3_column_bytes(scan, 3);
        std::optional<int64_t> parentId;
        if (sqlite3_column_type(scan, 1) != SQLITE_NULL)
            parentId = parent;
        if (wce::registry::RowSum(id, parentId, std::string_view(name, length),
                                  std::string_view(reinterpret_cast<const char *>(vals),
                                                   static_cast<size_t>(valsSize))) !=
            sqlite3_column_int64(scan, 4))
            Fail(nullptr, "a damaged row");
        if (valsSize == 0) {
            auto is = [&](const char *key) {
                return length == std::strlen(key) && SameName(name, key, length);
            };
            if (parent == 0 && is("Comm"))
                comm = id;
            else if (parent == comm && is("Tcpip"))
                tcpip = id;
            else if (parent == tcpip && is("Hosts"))
                hosts = id;
            else if (parent == tcpip && is("HostsInactive"))
                hostsInactive = id;
            continue;
        }
        if (valsSize != static_cast<int>(kPackedSize) ||
            std::memcmp(vals, kPackedHead, sizeof kPackedHead) != 0)
            continue;
        if (used + length > room)
            Fail(nullptr, "names longer than their database");
        std::memcpy(names + used, name, length);
        Row row{parent,
                {Prefix(names + used, length), names + used, static_cast<uint32_t>(length), {}}};
        std::memcpy(row.host.address, vals + sizeof kPackedHead, 4);
        used += length;
        rows.push_back(row);
    }
    sqlite3_finalize(scan);
    // A set key comes before its hosts in a table written in order; one
    // written otherwise is found all the same.
    for (const Row &row : rows) {
        if (row.parent == hosts)
            active.push_back(row.host);
        else if (row.parent == hostsInactive)
            inactive.push_back(row.host);
    }
    SortHosts(active);
    SortHosts(inactive);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: limit import HOSTS DATABASE [LIST] | limit start DATABASE [LIST]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "import") == 0) {
        size_t size = 0;
        const char *text = MapFile(argv[2], size);
        std::vector<Host> hosts = ReadHostsFile(text, size);
        std::remove(argv[3]);
        sqlite3 *db = OpenDatabase(argv[3], true);
        WriteHosts(db, hosts);
        // The close checkpoints: the journal synced, the database written and synced.
        if (sqlite3_close(db) != SQLITE_OK)
            Fail(db, "closing the database");
        SortHosts(hosts);
        PrintList({}, hosts, argc == 5 ? argv[4] : nullptr);
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "start") == 0) {
        sqlite3 *db = OpenDatabase(argv[2], false);
        std::vector<Host> active, inactive;
        ReadBack(db, argv[2], active, inactive);
        PrintList(inactive, active, argc == 4 ? argv[3] : nullptr);
        // The names live in the table's room, not in the database's pages.
        sqlite3_close(db);
        return 0;
    }
    return Usage();
}
