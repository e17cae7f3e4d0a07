// The hive on disk: commits at idle and exit, a kill, damaged files,
// failing writes and a second process.
#include "registry_fixture.h"
#include "unit_text.h"

#include "child_process.h"
#include "row_sum_sql.h"
#include "device/device.h"
#include "registry/storage_faults.h"

#include <sys/wait.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include <set>

namespace
{

using wce::registry::CloseHive;
using wce::registry::CommitNow;
using wce::registry::CommitOutcome;

class PersistenceTest : public RegistryTest
{
  protected:
    static void SetAddress(const WCHAR *path, BYTE last)
    {
        HKEY key = Create(HKEY_LOCAL_MACHINE, path);
        const BYTE address[4] = {192, 168, 0, last};
        EXPECT_EQ(RegSetValueEx(key, TEXT("ipaddr"), 0, REG_BINARY, address, 4), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The last byte of the "ipaddr" of `path`, or -1.
    static int Address(const WCHAR *path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS)
            return -1;
        BYTE address[4];
        DWORD size = 4;
        LONG rc = RegQueryValueEx(key, TEXT("ipaddr"), nullptr, nullptr, address, &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? address[3] : -1;
    }
    // What another reader of the file sees right now.
    long CommittedRows() const
    {
        sqlite3 *db = nullptr;
        long rows = -1;
        if (sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt *count = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM keys", -1, &count, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
        }
        sqlite3_close(db);
        return rows;
    }
    void ExecuteSql(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
        AddRowSumFunction(db);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

TEST_F(PersistenceTest, HiveComesBackAfterANormalExit)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\Nas"), 10);
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\printer"), 11);
    SetAddress(TEXT("Comm\\Tcpip\\HostsInactive\\Old"), 12);
    HKEY root = Create(HKEY_LOCAL_MACHINE, TEXT(""));
    // One byte stored as a REG_DWORD: the type is kept as given and is not checked against the
    // length of the data.
    const BYTE flag = 1;
    RegSetValueEx(root, TEXT("RootValue"), 0, REG_DWORD, &flag, 1);
    RegCloseKey(root);
    // Ends the first round, so the changes below are made to a hive loaded from its file and not
    // to the one that created these keys.
    CloseHive();
    // Changes after the first commit: a delete, a replaced value, a new key.
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\nas"), 20);
    HKEY hosts = Create(HKEY_LOCAL_MACHINE, TEXT("Comm\\Tcpip"));
    RegDeleteKey(hosts, TEXT("HostsInactive"));
    RegCloseKey(hosts);
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\ZZ"), 21);
    // Runs what a normal exit runs without ending the test process, so the checks can follow right
    // here.
    wce::device::RunExitHooks();

    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip")), std::vector<std::basic_string<WCHAR>>{TEXT("Hosts")});
    // The key keeps its first spelling, "Nas", although its address was last written through
    // "nas". The order is that of the upper-cased names: NAS, PRINTER, ZZ.
    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\Hosts")),
              (std::vector<std::basic_string<WCHAR>>{TEXT("Nas"), TEXT("printer"), TEXT("ZZ")}));
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\NAS")), 20);
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\zz")), 21);
    DWORD type = 0, size = 0;
    EXPECT_EQ(
        RegQueryValueEx(HKEY_LOCAL_MACHINE, TEXT("rootvalue"), nullptr, &type, nullptr, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
}

// A hive read back from its database and walked by index before any name
// is looked up there still finds, adds and removes subkeys by name.
TEST_F(PersistenceTest, ALoadedSetWalkedFirstFindsAddsAndRemovesByName)
{
    using Text = std::basic_string<WCHAR>;
    const Text parent = TEXT("Comm\\Tcpip\\Hosts\\");
    // The address byte wraps for numbers above 255: h-299 gets 299 - 256 = 43.
    for (int i = 0; i < 300; ++i)
        SetAddress((parent + test_support::Numbered(TEXT("h-"), i)).c_str(), BYTE(i));
    CloseHive();

    HKEY set = Create(HKEY_LOCAL_MACHINE, TEXT("Comm\\Tcpip\\Hosts"));
    WCHAR given[32];
    DWORD chars = 32;
    // This must stay the first use of the subkeys after the load. The Create above looks up the
    // path down to Hosts but no name inside it. Names order by character, so h-0, h-1, h-10 and
    // h-100 come first and index 10 is h-107.
    ASSERT_EQ(RegEnumKeyEx(set, 10, given, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    Text walked(given, chars);
    EXPECT_GE(Address((parent + walked).c_str()), 0);
    // Another case, and not the subkey the walk gave, so the name has to be found by a lookup of
    // its own in the loaded set.
    EXPECT_EQ(Address((parent + TEXT("H-7")).c_str()), 7);
    // One key is added before one is removed, so the size is back at 300 - 0 + 1 - 1 = 300. The
    // count alone would not show a mix-up, hence the checks by name.
    SetAddress((parent + TEXT("h-new")).c_str(), 250);
    EXPECT_EQ(RegDeleteKey(set, walked.c_str()), ERROR_SUCCESS);
    RegCloseKey(set);
    EXPECT_EQ(Address((parent + walked).c_str()), -1);
    EXPECT_EQ(Address((parent + TEXT("h-new")).c_str()), 250);
    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\Hosts")).size(), 300u);

    // A second load shows that the addition and the removal reached the file and did not just
    // change the set in memory.
    CloseHive();
    std::vector<Text> names = Subkeys(TEXT("Comm\\Tcpip\\Hosts"));
    EXPECT_EQ(names.size(), 300u);
    EXPECT_EQ(std::count(names.begin(), names.end(), walked), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), Text(TEXT("h-new"))), 1);
    EXPECT_EQ(Address((parent + TEXT("h-299")).c_str()), 299 % 256);
}

// A set's children load in the order they were made, so a set made in
// order loads in a few ordered runs (merged) and one made otherwise in
// many (sorted): on both sides of the most runs merged, with names that
// share their first characters and differ in case, the set enumerates in
// order after a load, and a second name of the same spelling in another
// case, added to the file after them, is damage.
TEST_F(PersistenceTest, ALoadedSetInFewOrManyOrderedRunsEnumeratesInOrder)
{
    using Text = std::basic_string<WCHAR>;
    const int count = 1500;
    auto nameOf = [](int i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%05d", i);
        Text name = i % 2 ? TEXT("Host-Of-The-Set-") : TEXT("host-of-the-set-");
        for (const char *c = digits; *c; ++c)
            name += static_cast<WCHAR>(*c);
        return name;
    };
    const int twins[] = {0, 700, count - 1};
    int tried = 0;
    for (int runs : {1, 2, 63, 64, 65, 700}) {
        SCOPED_TRACE(runs);
        if (tried > 0) {
            ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, TEXT("Set")), ERROR_SUCCESS);
        }
        // Run r holds r, r + runs, r + 2 runs, ... in order.
        for (int r = 0; r < runs; ++r) {
            for (int i = r; i < count; i += runs)
                RegCloseKey(Create(HKEY_LOCAL_MACHINE, (TEXT("Set\\") + nameOf(i)).c_str()));
        }
        CloseHive();
        std::vector<Text> names = Subkeys(TEXT("Set"));
        ASSERT_EQ(names.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(names[size_t(i)], nameOf(i)) << "index " << i;
        CloseHive();

        // One more run: a name there already, upper-cased, in a row of its own.
        Text twin = nameOf(twins[tried++ % 3]);
        std::string upper;
        for (WCHAR c : twin)
            upper += static_cast<char>(std::toupper(static_cast<int>(c)));
        const std::string sql =
            "INSERT INTO keys SELECT max(id) + 1, (SELECT id FROM keys WHERE name = 'Set' AND "
            "parent = 0), '" +
            upper +
            "', x'', 0 FROM keys;"
            "UPDATE keys SET sum = row_sum(id, parent, name, vals) WHERE id = (SELECT max(id) "
            "FROM keys);";
        const std::string good = ReadBytes(DatabaseFile());
        ExecuteSql(sql.c_str());
        EXPECT_EXIT(
            {
                HKEY key;
                RegOpenKeyEx(HKEY_LOCAL_MACHINE, TEXT("Set"), 0, 0, &key);
            },
            testing::ExitedWithCode(3), "a key has two subkeys of the same name")
            << upper;
        std::ofstream(DatabaseFile(), std::ios::binary | std::ios::trunc) << good;
    }
}

// A loaded set looks its names up by their order until more than a few
// children are added (then by a table of all the names): on either side
// of that point, and after a removal, every name is found in any case, a
// missing one is not, and a name there in another case is opened, not
// made again.
TEST_F(PersistenceTest, ALoadedSetFindsNamesAnyCaseWithFewOrManyAdded)
{
    using Text = std::basic_string<WCHAR>;
    for (int added : {0, 1, 16, 17, 40}) {
        SCOPED_TRACE(added);
        const Text setPath = test_support::Numbered(TEXT("Comm\\Set-"), added);
        const Text parent = setPath + TEXT("\\");
        for (int i = 0; i < 600; ++i)
            SetAddress((parent + test_support::Numbered(TEXT("h-"), i)).c_str(), BYTE(i));
        SetAddress((parent + TEXT("\u00c4rger-host")).c_str(), 1);
        CloseHive();

        for (int i = 0; i < added; ++i)
            SetAddress((parent + test_support::Numbered(TEXT("new-"), i)).c_str(), 2);
        EXPECT_EQ(Address((parent + TEXT("H-599")).c_str()), 599 % 256);
        EXPECT_EQ(Address((parent + TEXT("h-0")).c_str()), 0);
        EXPECT_EQ(Address((parent + TEXT("\u00e4RGER-HOST")).c_str()), 1);
        EXPECT_EQ(Address((parent + TEXT("h-600")).c_str()), -1);
        EXPECT_EQ(Address((parent + TEXT("h-")).c_str()), -1);
        if (added > 0) {
            EXPECT_EQ(Address((parent + test_support::Numbered(TEXT("NEW-"), added - 1)).c_str()),
                      2);
        }
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (parent + TEXT("H-300")).c_str(), 0, nullptr,
                                 0, TEST_KEY_ACCESS, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));

        HKEY set = Create(HKEY_LOCAL_MACHINE, setPath.c_str());
        EXPECT_EQ(RegDeleteKey(set, TEXT("h-300")), ERROR_SUCCESS);
        RegCloseKey(set);
        EXPECT_EQ(Address((parent + TEXT("h-300")).c_str()), -1);
        EXPECT_EQ(Address((parent + TEXT("h-301")).c_str()), 301 % 256);
        EXPECT_EQ(Subkeys(setPath.c_str()).size(), size_t(600 + added));
        CloseHive();
    }
}

// Text is 16-bit units, as on the device: a name cut at its capacity can
// end in half a surrogate pair, and the database keeps every sequence of
// units, pairs and lone halves alike, in names and in REG_SZ data.
TEST_F(PersistenceTest, AnySequenceOfUnitsComesBackAsItWas)
{
    // U+1F600 is the pair D83D DE00. The second name ends in its high half alone and the third
    // begins with its low half alone, neither of which is valid UTF-16, so a conversion that
    // replaces bad units would change them.
    const std::basic_string<WCHAR> names[] = {
        TEXT("pair \U0001F600"),
        std::basic_string<WCHAR>(TEXT("cut ")) + static_cast<WCHAR>(0xD83D),
        std::basic_string<WCHAR>(1, static_cast<WCHAR>(0xDE00)) + TEXT(" low first"),
    };
    for (const std::basic_string<WCHAR> &name : names) {
        HKEY key = Create(HKEY_LOCAL_MACHINE, (TEXT("Comm\\Tcpip\\Hosts\\") + name).c_str());
        // The same units serve as key name, value name and data. The size counts the terminator:
        // the longest name has 11 units, so its data is (11 + 1) * 2 = 24 bytes.
        EXPECT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE *>(name.c_str()),
                                static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    CloseHive();
    // Subkeys come in the registry's own order, so both lists are sorted by plain unit value
    // before they are compared.
    std::vector<std::basic_string<WCHAR>> listed = Subkeys(TEXT("Comm\\Tcpip\\Hosts"));
    std::sort(listed.begin(), listed.end());
    std::vector<std::basic_string<WCHAR>> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    for (const std::basic_string<WCHAR> &name : names) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (TEXT("Comm\\Tcpip\\Hosts\\") + name).c_str(), 0,
                               0, &key),
                  ERROR_SUCCESS);
        // 32 zeroed units leave room for the longest text, 12 units with its terminator, and end
        // the string below even if the stored data had lost its own.
        WCHAR data[32] = {};
        DWORD type = 0, size = sizeof data;
        EXPECT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data),
                                  &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(size, (name.size() + 1) * sizeof(WCHAR));
        EXPECT_EQ(std::basic_string<WCHAR>(data), name);
        RegCloseKey(key);
    }
}

// Each number of a packed value (its name's length, its type, its data's
// length) takes one byte below 128 and more from there: values on both
// sides of those lengths and types are found by name as they were set and
// in another case, before and after the hive is read again.
TEST_F(PersistenceTest, ValuesOfEveryLengthAndTypeComeBackAsTheyWere)
{
    struct Case {
        size_t nameLength;
        DWORD type;
        size_t dataLength;
    };
    // Numbers of one byte and of two, and names shorter than 32 units
    // (narrowed on the stack when set) and longer.
    const Case cases[] = {
        {1, REG_BINARY, 0},     {6, REG_BINARY, 4},   {127, 127, 127},
        {128, 128, 128},        {129, 0x3FFF, 16383}, {300, 0x4000, 16384},
        {16383, 0xFFFFFFFF, 1}, {7, 0x0FFFFFFF, 129}, {31, REG_DWORD, 4},
        {32, REG_SZ, 2},        {33, 5, 3},
    };
    const WCHAR *path = TEXT("Comm\\Tcpip\\Hosts\\values");
    auto nameOf = [](size_t i, const Case &c) {
        std::basic_string<WCHAR> name(c.nameLength, static_cast<WCHAR>('a' + i));
        name[0] = static_cast<WCHAR>('0' + i);
        return name;
    };
    auto dataOf = [](size_t i, const Case &c) {
        std::vector<BYTE> data(c.dataLength);
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = static_cast<BYTE>(k * 7 + i);
        return data;
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, path);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<BYTE> data = dataOf(i, cases[i]);
        ASSERT_EQ(RegSetValueEx(key, nameOf(i, cases[i]).c_str(), 0, cases[i].type, data.data(),
                                static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS)
            << "value " << i;
    }
    RegCloseKey(key);
    for (bool reloaded : {false, true}) {
        if (reloaded)
            CloseHive();
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key), ERROR_SUCCESS);
        for (size_t i = 0; i < std::size(cases); ++i) {
            std::basic_string<WCHAR> name = nameOf(i, cases[i]), upper = name;
            for (WCHAR &c : upper)
                c = static_cast<WCHAR>(std::towupper(c));
            for (const std::basic_string<WCHAR> &asked : {name, upper}) {
                std::vector<BYTE> got(cases[i].dataLength + 1, 0xEE);
                DWORD type = 0, size = static_cast<DWORD>(got.size());
                EXPECT_EQ(RegQueryValueEx(key, asked.c_str(), nullptr, &type, got.data(), &size),
                          ERROR_SUCCESS)
                    << "value " << i << (reloaded ? " read again" : "");
                EXPECT_EQ(type, cases[i].type) << "value " << i;
                got.resize(size);
                EXPECT_EQ(got, dataOf(i, cases[i])) << "value " << i;
            }
        }
        RegCloseKey(key);
    }
}

// The checksums of a hive written earlier, as they stand in its file:
// rows of names and values 1 to 24 bytes long, each length of a last part
// of eight bytes, load with the sums written then, and read as written.
TEST_F(PersistenceTest, RowsSummedByAnEarlierVersionLoad)
{
    struct Row {
        int id;
        const char *name;
        const char *vals; // hex: "ipaddr", REG_BINARY, id - 1 bytes from 0x10 up
        int32_t sum;
    };
    const Row rows[] = {
        {1, "a", "066970616464720300", 1503744738},
        {2, "ab", "06697061646472030110", 1111396923},
        {3, "abc", "0669706164647203021011", 563540343},
        {4, "abcd", "066970616464720303101112", -299212897},
        {5, "abcde", "06697061646472030410111213", -7474424},
        {6, "abcdef", "0669706164647203051011121314", -2046550502},
        {7, "abcdefg", "066970616464720306101112131415", -153947323},
        {8, "abcdefgh", "06697061646472030710111213141516", 1131069728},
        {9, "abcdefghi", "0669706164647203081011121314151617", -1116008683},
        {10, "abcdefghij", "066970616464720309101112131415161718", -244885239},
        {11, "abcdefghijk", "06697061646472030A10111213141516171819", -1132040438},
        {12, "abcdefghijkl", "06697061646472030B101112131415161718191A", -134474198},
        {13, "abcdefghijklm", "06697061646472030C101112131415161718191A1B", 218206404},
        {14, "abcdefghijklmn", "06697061646472030D101112131415161718191A1B1C", 1082045531},
        {15, "abcdefghijklmno", "06697061646472030E101112131415161718191A1B1C1D", 329474416},
        {16, "abcdefghijklmnop", "06697061646472030F101112131415161718191A1B1C1D1E", 1088422489},
        {17, "abcdefghijklmnopq", "066970616464720310101112131415161718191A1B1C1D1E1F",
         -1438178963},
    };
    SetAddress(TEXT("Comm"), 1);
    CloseHive();
    std::string sql = "DELETE FROM keys WHERE id > 0;"
                      "UPDATE keys SET vals = x'', sum = -25414577 WHERE id = 0;";
    for (const Row &row : rows)
        sql += "INSERT INTO keys VALUES (" + std::to_string(row.id) + ", 0, '" + row.name +
               "', x'" + row.vals + "', " + std::to_string(row.sum) + ");";
    ExecuteSql(sql.c_str());
    EXPECT_EXIT(
        {
            bool same = true;
            for (const Row &row : rows) {
                std::basic_string<WCHAR> name(row.name, row.name + std::strlen(row.name));
                HKEY key = nullptr;
                BYTE data[32] = {};
                DWORD size = sizeof data;
                if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, name.c_str(), 0, 0, &key) != ERROR_SUCCESS ||
                    RegQueryValueEx(key, TEXT("ipaddr"), nullptr, nullptr, data, &size) !=
                        ERROR_SUCCESS ||
                    size != DWORD(row.id - 1)) {
                    std::fprintf(stderr, "row %d not read as written\n", row.id);
                    same = false;
                }
                for (DWORD k = 0; k < size && k < sizeof data; ++k)
                    same = same && data[k] == 0x10 + k;
                if (key)
                    RegCloseKey(key);
            }
            std::_Exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PersistenceTest, ChangesAreCommittedWhenTheProgramWaitsForInput)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\nas"), 1);
    EXPECT_EQ(CommittedRows(), 1) << "only the root row before the first commit";
    wce::device::RunIdleHooks();
    // The root row plus one for each name in the path: Comm, Tcpip, Hosts and nas.
    EXPECT_EQ(CommittedRows(), 5);
    // The idle hook has already saved everything, so a commit right after it finds no change left
    // and says so.
    EXPECT_EQ(CommitNow(), CommitOutcome::NothingToCommit);
}

// The commit's own statements (begin, commit, checkpoint, the count of
// pages) are kept from one commit to the next: each commit of one key is
// in the file for another reader when it returns, after a commit that
// failed at its first or second write and after the hive was closed and
// opened again.
TEST_F(PersistenceTest, EachCommitIsInTheFileWhenItReturns)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\first"), 1);
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    long rows = CommittedRows();
    for (int i = 0; i < 12; ++i) {
        SetAddress(test_support::Numbered(TEXT("Comm\\Tcpip\\Hosts\\h"), i).c_str(), BYTE(i));
        if (i % 3 == 1) {
            wce::registry::FailStorageAtWrite(i / 3 % 2 + 1);
            testing::internal::CaptureStderr();
            CommitOutcome failed = CommitNow();
            testing::internal::GetCapturedStderr();
            wce::registry::FailStorageAtWrite(0);
            ASSERT_EQ(failed, CommitOutcome::Failed) << i;
            EXPECT_EQ(CommittedRows(), rows) << i;
        }
        ASSERT_EQ(CommitNow(), CommitOutcome::Committed) << i;
        EXPECT_EQ(CommittedRows(), ++rows) << i;
        if (i % 4 == 3)
            CloseHive();
    }
    CloseHive();
    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\Hosts")).size(), 13u);
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\h11")), 11);
}

TEST_F(PersistenceTest, AKilledWriterLeavesAConsistentPrefix)
{
    const long group = 250;
    for (int reports : {1, 4, 9}) {
        std::filesystem::remove_all(m_device);
        ChildProcess writer({REGISTRY_HELPER, "write", "200000", std::to_string(group)});
        std::string line;
        long committed = 0;
        for (int i = 0; i < reports && writer.ReadLine(line); ++i)
            committed = std::stol(line.substr(line.find(' ') + 1));
        writer.Kill();
        int status = writer.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
        ASSERT_GT(committed, 0);

        std::vector<std::basic_string<WCHAR>> hosts = Subkeys(TEXT("Comm\\Tcpip\\Hosts"));
        long count = long(hosts.size());
        EXPECT_GE(count, committed);
        EXPECT_EQ(count % group, 0) << "a commit holds whole groups";
        std::set<std::basic_string<WCHAR>> present(hosts.begin(), hosts.end());
        for (long i = 0; i < count; ++i) {
            std::basic_string<WCHAR> name = test_support::Numbered(TEXT("h"), i);
            ASSERT_TRUE(present.count(name)) << "missing h" << i << " of " << count;
            ASSERT_EQ(Address((TEXT("Comm\\Tcpip\\Hosts\\") + name).c_str()), int(i & 0xFF));
        }
        CloseHive();
    }
}

// New keys are written with their own ids however the ids before them
// went: keys created and deleted before their commit (at the start, inside
// or at the edges of a batch of rows, last), the table's last rows deleted
// in the same commit or an earlier one; and with their own parents when the
// hosts of a batch are not all of one set.  A row of another id or parent
// than its key's would show in the next start or in the next change of the
// key, which names its row by id: every host is changed after a start, one
// removed, and all must come back so after the next.
TEST_F(PersistenceTest, NewKeysKeepTheirIdsAfterAnyGapBeforeThem)
{
    struct Case {
        const char *what;
        int stored;            // hosts committed first
        int dropped;           // of those, the last ones deleted
        bool droppedAlone;     // in a commit of their own, else with the new hosts
        int created;           // new hosts
        std::vector<int> gaps; // of those, deleted before their commit
        int aside = 0;         // every aside-th new host goes to the inactive set
    };
    const Case cases[] = {
        {"no gap", 0, 0, false, 200, {}},
        {"one short of a batch", 0, 0, false, 63, {}},
        {"a batch and one more", 2, 0, false, 65, {}},
        {"on stored hosts", 3, 0, false, 130, {}},
        {"a gap at the start", 3, 0, false, 130, {0}},
        {"a gap inside a batch", 0, 0, false, 200, {70}},
        {"gaps at the edges of batches", 2, 0, false, 200, {60, 61, 62, 63, 64, 127, 128}},
        {"the last new host deleted", 0, 0, false, 65, {64}},
        {"every new host deleted but one", 0, 0, false, 3, {0, 1}},
        {"the table's last rows deleted with them", 5, 2, false, 130, {}},
        {"the table's last rows deleted before", 5, 2, true, 130, {3}},
        {"a batch's last rows deleted before", 70, 3, true, 130, {}},
        {"one host of another set in a batch", 2, 0, false, 200, {}, 70},
        {"the sets taking turns", 2, 0, false, 200, {5}, 2},
    };
    using Text = std::basic_string<WCHAR>;
    const Text tcpip = TEXT("Comm\\Tcpip\\");
    for (const Case &c : cases) {
        CloseHive();
        std::filesystem::remove_all(m_device);
        std::filesystem::create_directories(m_device);
        // The hosts, "SET\NAME" below Comm\Tcpip, and their addresses.
        std::vector<std::pair<Text, int>> expected;
        for (int i = 0; i < c.stored; ++i) {
            expected.emplace_back(TEXT("Hosts\\") + test_support::Numbered(TEXT("old"), i), i);
            SetAddress((tcpip + expected.back().first).c_str(), BYTE(i));
        }
        if (c.stored > 0) {
            ASSERT_EQ(CommitNow(), CommitOutcome::Committed) << c.what;
        }
        HKEY sets = Create(HKEY_LOCAL_MACHINE, tcpip.c_str());
        for (int i = c.stored - c.dropped; i < c.stored; ++i)
            ASSERT_EQ(RegDeleteKey(sets, expected[size_t(i)].first.c_str()), ERROR_SUCCESS);
        expected.resize(size_t(c.stored - c.dropped));
        if (c.droppedAlone) {
            ASSERT_EQ(CommitNow(), CommitOutcome::Committed) << c.what;
        }
        std::vector<Text> created;
        for (int i = 0; i < c.created; ++i) {
            bool aside = c.aside > 0 && i % c.aside == c.aside - 1;
            created.push_back((aside ? TEXT("HostsInactive\\") : TEXT("Hosts\\")) +
                              test_support::Numbered(TEXT("new"), i));
            SetAddress((tcpip + created.back()).c_str(), BYTE(100 + i));
        }
        for (int i = 0; i < c.created; ++i) {
            if (std::count(c.gaps.begin(), c.gaps.end(), i)) {
                ASSERT_EQ(RegDeleteKey(sets, created[size_t(i)].c_str()), ERROR_SUCCESS);
            } else {
                expected.emplace_back(created[size_t(i)], (100 + i) & 0xFF);
            }
        }
        RegCloseKey(sets);
        ASSERT_EQ(CommitNow(), CommitOutcome::Committed) << c.what;
        CloseHive();
        auto check = [&](const char *when) {
            std::vector<Text> paths, want;
            for (const WCHAR *set : {TEXT("Hosts"), TEXT("HostsInactive")}) {
                for (const Text &name : Subkeys((tcpip + set).c_str()))
                    paths.push_back(set + (TEXT("\\") + name));
            }
            for (const auto &[path, address] : expected) {
                want.push_back(path);
                EXPECT_EQ(Address((tcpip + path).c_str()), address) << c.what << when;
            }
            std::sort(paths.begin(), paths.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(paths, want) << c.what << when;
        };
        check(", after the start");
        // Each host's row changed by its id, and the first removed.
        for (auto &[path, address] : expected) {
            address = (address + 7) & 0xFF;
            SetAddress((tcpip + path).c_str(), BYTE(address));
        }
        HKEY again = Create(HKEY_LOCAL_MACHINE, tcpip.c_str());
        ASSERT_EQ(RegDeleteKey(again, expected.front().first.c_str()), ERROR_SUCCESS);
        RegCloseKey(again);
        expected.erase(expected.begin());
        ASSERT_EQ(CommitNow(), CommitOutcome::Committed) << c.what;
        CloseHive();
        check(", after the changes and the next start");
    }
}

TEST_F(PersistenceTest, RowsThatBreakTheHiveCountAsDamage)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\nas"), 1);
    CloseHive();
    const char *breakages[] = {
        "INSERT INTO keys VALUES (100, 99, 'orphan', x'', row_sum(100, 99, 'orphan', x''))",
        "INSERT INTO keys VALUES (100, 0, 'COMM', x'', row_sum(100, 0, 'COMM', x''))",
        "INSERT INTO keys VALUES (100, 0, 'a\\b', x'', row_sum(100, 0, 'a\\b', x''))",
        "UPDATE keys SET vals = x'0500000061', sum = row_sum(4, parent, name, x'0500000061') "
        "WHERE id = 4",
        // A number whose last byte is missing, and one of more than 32 bits.
        "UPDATE keys SET vals = x'0161008080', sum = row_sum(4, parent, name, x'0161008080') "
        "WHERE id = 4",
        "UPDATE keys SET vals = x'0161FFFFFFFF1F00', "
        "sum = row_sum(4, parent, name, x'0161FFFFFFFF1F00') WHERE id = 4",
        "DELETE FROM keys WHERE id = 0",
        "PRAGMA user_version = 0",
    };
    const std::string good = ReadBytes(DatabaseFile());
    for (const char *sql : breakages) {
        std::ofstream(DatabaseFile(), std::ios::binary | std::ios::trunc) << good;
        ExecuteSql(sql);
        const std::string broken = ReadBytes(DatabaseFile());
        EXPECT_EXIT(
            {
                HKEY key;
                RegOpenKeyEx(HKEY_LOCAL_MACHINE, TEXT("Comm"), 0, 0, &key);
            },
            testing::ExitedWithCode(3), "cannot be used: it is damaged")
            << sql;
        EXPECT_TRUE(ReadBytes(DatabaseFile()) == broken) << sql;
    }
}

TEST_F(PersistenceTest, AFailedCommitUndoesNothingAndIsTriedAgain)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\kept"), 1);
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\changed"), 2);
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    // Six rows: the root, Comm, Tcpip, Hosts, kept and changed. The reset at the end of each
    // failing pass brings the file back to these keys, so the number holds for every pass.
    const long committedRows = CommittedRows();

    int failures = 0;
    // Each pass makes the same changes and fails one write later, so every write of the commit
    // fails once. The loop ends at the first n that lies beyond the last write, where the commit
    // succeeds.
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "the commit never got through";
        SetAddress(TEXT("Comm\\Tcpip\\Hosts\\changed"), 3);
        for (int i = 0; i < 200; ++i)
            SetAddress((test_support::Numbered(TEXT("Comm\\Tcpip\\Hosts\\new"), i)).c_str(), 4);
        // Opens new0, which is already there, and keeps the handle over the failed commits to show
        // that they do not invalidate it.
        HKEY added = Create(HKEY_LOCAL_MACHINE, TEXT("Comm\\Tcpip\\Hosts\\new0"));
        HKEY hosts = Create(HKEY_LOCAL_MACHINE, TEXT("Comm\\Tcpip\\Hosts"));
        ASSERT_EQ(RegDeleteKey(hosts, TEXT("kept")), ERROR_SUCCESS);
        RegCloseKey(hosts);

        wce::registry::FailStorageAtWrite(n);
        testing::internal::CaptureStderr();
        CommitOutcome outcome = CommitNow();
        std::string message = testing::internal::GetCapturedStderr();
        // In the pass that succeeds, write n was never reached. Left set, the failure could strike
        // a later commit that is meant to work.
        wce::registry::FailStorageAtWrite(0);
        if (outcome == CommitOutcome::Committed) {
            EXPECT_TRUE(message.empty()) << message;
            RegCloseKey(added);
            break;
        }
        ++failures;
        ASSERT_EQ(outcome, CommitOutcome::Failed);
        EXPECT_NE(message.find("could not be saved"), std::string::npos) << message;
        // Said once: the next failing try says nothing more.
        wce::registry::FailStorageAtWrite(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(CommitNow(), CommitOutcome::Failed);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // What the calls were told is done stays done, though the file has none of it.
        EXPECT_EQ(CommittedRows(), committedRows) << "write " << n;
        // `changed` and the 200 new keys, with `kept` gone: 201.
        EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\Hosts")).size(), 201u) << "write " << n;
        EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\changed")), 3);
        EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\kept")), -1);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueEx(added, TEXT("ipaddr"), nullptr, nullptr, nullptr, &size),
                  ERROR_SUCCESS);
        RegCloseKey(added);
        // The next wait for input saves it all.
        ASSERT_EQ(CommitNow(), CommitOutcome::Committed) << "write " << n;
        // Makes the next two checks read what the retried commit wrote and not the keys in memory.
        CloseHive();
        EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\Hosts")).size(), 201u);
        EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\changed")), 3);
        // The same start again for the next write.
        HKEY tcpip = Create(HKEY_LOCAL_MACHINE, TEXT("Comm\\Tcpip"));
        RegDeleteKey(tcpip, TEXT("Hosts"));
        RegCloseKey(tcpip);
        SetAddress(TEXT("Comm\\Tcpip\\Hosts\\kept"), 1);
        SetAddress(TEXT("Comm\\Tcpip\\Hosts\\changed"), 2);
        ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    }
    // If the very first pass had succeeded, no failure would have been tested at all.
    EXPECT_GT(failures, 0);
    CloseHive();
    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\Hosts")).size(), 201u);
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\changed")), 3);
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\kept")), -1);
}

TEST_F(PersistenceTest, FlushReportsAFailedWriteToItsCaller)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\nas"), 1);
    wce::registry::FailStorageAtWrite(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_REGISTRY_IO_FAILED);
    // Ends the capture and drops the text; this test is about the code returned to the caller.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Subkeys(TEXT("Comm")), std::vector<std::basic_string<WCHAR>>{TEXT("Tcpip")});
    EXPECT_EQ(CommittedRows(), 1);
    // Nothing is reset before this call: the failure set above strikes once, so the same flush,
    // tried again, saves the four new keys.
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(CommittedRows(), 5);
}

TEST_F(PersistenceTest, AnExitWithChangesUnsavedSaysWhatIsLost)
{
    // The medium turns read-only after the change was taken: exit's commit fails.
    ChildProcess lost({REGISTRY_HELPER, "unsaved", "Comm\\Gone"});
    int status = lost.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the exit code stays the program's";
    std::string said = lost.Stderr();
    EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
    // The two keys are Comm and Gone: a missing parent made on the way counts like the key that
    // was asked for.
    EXPECT_NE(said.find("are lost (2 keys created or changed, 0 removed)"), std::string::npos)
        << said;
    EXPECT_TRUE(Subkeys(TEXT("Comm")).empty());
}

// What is lost is named: the first few keys by their paths.
TEST_F(PersistenceTest, AnExitWithChangesUnsavedNamesTheKeysLost)
{
    SetAddress(TEXT("Comm\\Tcpip\\Hosts\\kept"), 1);
    ASSERT_EQ(CommitNow(), CommitOutcome::Committed);
    for (int i = 0; i < 5; ++i)
        SetAddress(test_support::Numbered(TEXT("Comm\\Tcpip\\Hosts\\lost"), i).c_str(), 2);
    wce::registry::ProtectStorage(ERROR_WRITE_PROTECT);
    // The device's box is shown while the exit hooks run: no wait for input
    // comes after them to show it.
    std::vector<std::string> boxes;
    wce::device::SetNoticePresenter([&](const std::string &caption, const std::string &text) {
        boxes.push_back(caption + ": " + text);
    });
    testing::internal::CaptureStderr();
    wce::device::RunExitHooks();
    std::string said = testing::internal::GetCapturedStderr();
    wce::device::SetNoticePresenter(nullptr);
    wce::registry::ProtectStorage(0);
    const std::string lost = "its changes since it was last saved are lost (5 keys created or "
                             "changed, 0 removed): Comm\\Tcpip\\Hosts\\lost0, "
                             "Comm\\Tcpip\\Hosts\\lost1, Comm\\Tcpip\\Hosts\\lost2, and more.";
    EXPECT_NE(said.find(lost + "\n"), std::string::npos) << said;
    // Words an earlier test of this process left waiting come first.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Device Storage: ", 0), 0u) << boxes.back();
    EXPECT_NE(boxes.back().find(lost), std::string::npos) << boxes.back();
    EXPECT_EQ(
        std::count_if(boxes.begin(), boxes.end(),
                      [&](const std::string &box) { return box.find(lost) != std::string::npos; }),
        1)
        << "shown once";
    EXPECT_EQ(said.find("Its changes are kept"), std::string::npos) << "not said at exit";
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\lost0")), -1) << "reopened: it was lost";
    EXPECT_EQ(Address(TEXT("Comm\\Tcpip\\Hosts\\kept")), 1);
}

TEST_F(PersistenceTest, ASecondProcessWaitsThenReportsTheHiveInUse)
{
    ChildProcess holder({REGISTRY_HELPER, "hold"});
    std::string line;
    // Waiting for the line makes sure the helper has the hive first. Otherwise the process below
    // might get it and no conflict would arise.
    ASSERT_TRUE(holder.ReadLine(line));
    ASSERT_EQ(line, "ready\n");
    EXPECT_EXIT(
        {
            HKEY key;
            RegOpenKeyEx(HKEY_LOCAL_MACHINE, TEXT("Comm"), 0, 0, &key);
        },
        testing::ExitedWithCode(3), "in use by another process");
    // The end of its input lets the holder finish. Waiting for its exit before the next call
    // matters, since that call opens the hive in this process.
    holder.CloseStdin();
    EXPECT_EQ(holder.Wait(), 0);
    CreateAndClose(TEXT("Comm\\After"));
    EXPECT_EQ(Subkeys(TEXT("Comm")), std::vector<std::basic_string<WCHAR>>{TEXT("After")});
}

} // namespace
