// The registry API as the host store and Windows programs rely on it.
#include "registry_fixture.h"
#include "unit_text.h"

#include "platform_marks.h"

#include <algorithm>
#include <cwctype>
#include <random>
#include <set>

namespace
{

using ApiTest = RegistryTest;

// One expectation for ExpectLookups. `name` is taken below the parent and may itself be a path of
// several names.
struct Lookup {
    const WCHAR *name;
    bool found;
};

// Opens each name below `parent` and expects it found or not.
void ExpectLookups(const WCHAR *parent, std::initializer_list<Lookup> lookups)
{
    for (const Lookup &lookup : lookups) {
        std::basic_string<WCHAR> path = std::basic_string<WCHAR>(parent) + TEXT("\\") + lookup.name;
        HKEY key = nullptr;
        LONG rc = RegOpenKeyEx(Root(), path.c_str(), 0, TEST_KEY_ACCESS, &key);
        // Any error counts as not found; tests that care which code is returned call RegOpenKeyEx
        // themselves.
        EXPECT_EQ(rc == ERROR_SUCCESS, lookup.found)
            << testing::PrintToString(std::basic_string<WCHAR>(lookup.name));
        // `key` starts as null for each name, so a handle is closed just when the open gave one.
        if (key)
            RegCloseKey(key);
    }
}

TEST_F(ApiTest, CreateMakesMissingKeysAndOpenFindsThemInAnyCase)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // One call makes all four keys of the path; the disposition speaks of the last of them.
    ASSERT_EQ(RegCreateKeyEx(Root(), TEXT("Comm\\Tcpip\\Hosts\\nas"), 0, nullptr, 0,
                             TEST_KEY_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(Root(), TEXT("COMM\\tcpip"), 0, nullptr, 0, TEST_KEY_ACCESS, nullptr,
                             &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyEx(Root(), TEXT("comm\\TCPIP\\hOsTs\\NAS"), 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // One backslash at the end of a path is accepted, while one at its start is a bad path, as the
    // check on "\\Comm" further down shows.
    EXPECT_EQ(RegOpenKeyEx(Root(), TEXT("Comm\\Tcpip\\Hosts\\"), 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Opening "COMM\\tcpip" through the create call must not have added a second Tcpip beside the
    // first.
    EXPECT_EQ(Subkeys(TEXT("Comm")), std::vector<std::basic_string<WCHAR>>{TEXT("Tcpip")});

    // A made-up handle goes in so that the null after the failed open can have come from the call
    // alone.
    key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(Root(), TEXT("Comm\\Tcpip\\HostsInactive"), 0, TEST_KEY_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(Root(), TEXT("\\Comm"), 0, TEST_KEY_ACCESS, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip")), std::vector<std::basic_string<WCHAR>>{TEXT("Hosts")});
}

TEST_F(ApiTest, EmptyNamesInsideAPathAreRefused)
{
    DIFFERS_ON_WIN32("Wine takes two backslashes in a row as one");
    CreateAndClose(TEXT("Comm\\Tcpip\\Hosts"));
    HKEY key = nullptr;
    // The empty name stands between two names that exist, so the path is refused for its form and
    // not because a key is missing.
    EXPECT_EQ(RegOpenKeyEx(Root(), TEXT("Comm\\\\Tcpip"), 0, TEST_KEY_ACCESS, &key),
              ERROR_BAD_PATHNAME);
    // Also right after the keys above were found by a path spelt the same.
    ASSERT_EQ(RegOpenKeyEx(Root(), TEXT("Comm\\Tcpip\\Hosts"), 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(Root(), TEXT("Comm\\Tcpip\\\\Hosts"), 0, TEST_KEY_ACCESS, &key),
              ERROR_BAD_PATHNAME);
    // Creating checks the path as opening does. Comm exists and x could be made below it, so the
    // listing afterwards shows that the refusal came before anything was added.
    EXPECT_EQ(RegCreateKeyEx(Root(), TEXT("Comm\\\\x"), 0, nullptr, 0, TEST_KEY_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(Subkeys(TEXT("Comm")), std::vector<std::basic_string<WCHAR>>{TEXT("Tcpip")})
        << "nothing made";
}

TEST_F(ApiTest, NamesCompareUpperCasedBeyondAscii)
{
    DIFFERS_ON_WIN32("Wine folds neither the dotless i nor the long s to an ASCII letter");
    CreateAndClose(TEXT("Names\\Ärger"));
    CreateAndClose(TEXT("Names\\σοφία"));
    CreateAndClose(TEXT("Names\\Straße"));
    // Dotless ı and long ſ upper-case to ASCII letters: the name below is
    // the same as its ASCII spelling although their bytes differ.
    CreateAndClose(TEXT("Names\\ıſtanbul-hostname.example"));
    // The pairs that must not match are as important as the others: a last letter that differs, a
    // plain A for Ä, and two letters for ß, which a comparison unit by unit cannot equate.
    ExpectLookups(TEXT("Names"),
                  {
                      {TEXT("istanbul-hostname.example"), true},
                      {TEXT("ISTANBUL-HOSTNAME.EXAMPLE"), true},
                      {TEXT("istanbul-hostname.examplf"), false},
                      {TEXT("ärger"), true},
                      {TEXT("ÄRGER"), true},
                      {TEXT("ΣΟΦΊΑ"), true},
                      {TEXT("Σοφία"), true},
                      {TEXT("STRASSE"), false}, // simple mapping: ß has no one-letter capital
                      {TEXT("arger"), false},
                      {TEXT("Strasse"), false},
                  });
    // Names beyond ASCII inside a path, not only at its end.
    CreateAndClose(TEXT("Names\\Ärger\\Kind\\σοφία\\x"));
    // The last entry is just the beginning of an existing name; a lookup must compare whole names
    // and not stop where the shorter one ends.
    ExpectLookups(TEXT("NAMES\\ÄRGER"),
                  {{TEXT("kind"), true}, {TEXT("KIND\\ΣΟΦΊΑ\\X"), true}, {TEXT("Kind\\σ"), false}});
    // Creating under another case finds the key and keeps its first spelling.
    CreateAndClose(TEXT("NAMES\\ÄRGER"));
    // Still four keys, ordered by the code of the first upper-cased letter: I (0x49), S (0x53), Ä
    // (0xC4), Σ (0x3A3). The dotless i therefore sorts among the ASCII letters.
    EXPECT_EQ(Subkeys(TEXT("Names")), (std::vector<std::basic_string<WCHAR>>{
                                          TEXT("ıſtanbul-hostname.example"), TEXT("Straße"),
                                          TEXT("Ärger"), TEXT("σοφία")}));
}

// A name hashes as it compares whatever its length: the ASCII spelling of
// a name of eight bytes or more, whose last characters hash as one short
// word, finds the key spelt with a dotless i there (upper-cased one by
// one), and the other way round.
TEST_F(ApiTest, NamesOfEveryLengthAreFoundUnderAnySpellingThatComparesEqual)
{
    DIFFERS_ON_WIN32("Wine does not fold the dotless i to an ASCII letter");
    using Text = std::basic_string<WCHAR>;
    const WCHAR dotless = static_cast<WCHAR>(0x131);
    for (size_t head : {1, 7, 8, 9, 15, 16, 17}) {
        for (size_t tail : {0, 1, 2, 3, 4, 5, 6, 7}) {
            Text before = Text(TEXT("abcdefghijklmnopq")).substr(0, head);
            Text after = Text(TEXT("rstuvwx")).substr(0, tail);
            Text ascii = before + TEXT("I") + after, beyond = before + dotless + after;
            for (bool createdAscii : {true, false}) {
                Text parent = createdAscii ? TEXT("Lengths\\Ascii") : TEXT("Lengths\\Beyond");
                CreateAndClose((parent + TEXT("\\") + (createdAscii ? ascii : beyond)).c_str());
                Text other = createdAscii ? beyond : ascii, upper = other;
                for (WCHAR &c : upper)
                    c = c == dotless ? c : static_cast<WCHAR>(std::towupper(c));
                ExpectLookups(parent.c_str(), {{other.c_str(), true},
                                               {upper.c_str(), true},
                                               {(other + TEXT("x")).c_str(), false}});
            }
        }
    }
}

TEST_F(ApiTest, SubkeysEnumerateByUpperCasedName)
{
    DIFFERS_ON_WIN32(
        "Wine orders subkeys by their lower-cased names, so [ and _ come before the letters");
    // Upper-casing puts '_' (0x5F) after the letters; lower-casing would put it first.
    for (const WCHAR *name :
         {TEXT("b"), TEXT("_x"), TEXT("A1"), TEXT("a"), TEXT("C"), TEXT("["), TEXT("z9")})
        CreateAndClose((std::basic_string<WCHAR>(TEXT("Order\\")) + name).c_str());
    EXPECT_EQ(Subkeys(TEXT("Order")),
              (std::vector<std::basic_string<WCHAR>>{TEXT("a"), TEXT("A1"), TEXT("b"), TEXT("C"),
                                                     TEXT("z9"), TEXT("["), TEXT("_x")}));
}

TEST_F(ApiTest, LongNamesCompareAndOrderPastTheirFirstCharacters)
{
    DIFFERS_ON_WIN32("Wine orders subkeys by their lower-cased names");
    // Names longer than eight characters that agree in their first eight,
    // differing (or not) later in case, at the edges of the letters ('@',
    // '[', '`', '{') and where ASCII ends.
    for (const WCHAR *name :
         {TEXT("hostnameZz-last-of-the-letters"), TEXT("hostname"), TEXT("HostName@home"),
          TEXT("hostnameabcdefgh1"), TEXT("HOSTNAMEABCDEFGH0x"), TEXT("hostname_under"),
          TEXT("hostname`tick"), TEXT("hostname{brace"), TEXT("hostnameÄrger"),
          TEXT("hostnameabcdefgÄ")})
        CreateAndClose((std::basic_string<WCHAR>(TEXT("Long\\")) + name).c_str());
    // After the shared HOSTNAME the ninth upper-cased character decides: @ (0x40), A, Z, _ (0x5F),
    // ` (0x60), { (0x7B), Ä (0xC4). Among the three with A, the sixteenth does: H before Ä, and
    // the two with H then part at 0 and 1. The bare name, being a prefix of the rest, comes first.
    EXPECT_EQ(Subkeys(TEXT("Long")),
              (std::vector<std::basic_string<WCHAR>>{
                  TEXT("hostname"), TEXT("HostName@home"), TEXT("HOSTNAMEABCDEFGH0x"),
                  TEXT("hostnameabcdefgh1"), TEXT("hostnameabcdefgÄ"),
                  TEXT("hostnameZz-last-of-the-letters"), TEXT("hostname_under"),
                  TEXT("hostname`tick"), TEXT("hostname{brace"), TEXT("hostnameÄrger")}));
    // The names that must not be found are near misses: one last character changed, one missing,
    // one too many, and a plain A where the key has Ä. A match on the first eight characters alone
    // would accept them all.
    ExpectLookups(TEXT("Long"), {
                                    {TEXT("HOSTNAMEabcdefgh1"), true},
                                    {TEXT("hostnameABCDEFGH0X"), true},
                                    {TEXT("HOSTNAMEZZ-LAST-OF-THE-LETTERS"), true},
                                    {TEXT("hostnameäRGER"), true},
                                    {TEXT("HOSTNAMEABCDEFGä"), true},
                                    {TEXT("hostnameabcdefgh2"), false},
                                    {TEXT("hostname`tic"), false},
                                    {TEXT("hostname@homf"), false},
                                    {TEXT("hostnameabcdefgA"), false},
                                    {TEXT("hostnamezz-last-of-the-letterS!"), false},
                                });
}

TEST_F(ApiTest, EnumKeyReportsNamesThatDoNotFitAndTheEnd)
{
    CreateAndClose(TEXT("Set\\abcdefghij")); // 10 characters
    HKEY set = Create(Root(), TEXT("Set"));
    WCHAR name[16];
    // The capacity counts the terminator. Ten characters need 11, so 10 is the largest capacity
    // that still fails.
    struct Case {
        DWORD capacity;
        LONG result;
    } cases[] = {{0, ERROR_MORE_DATA},
                 {9, ERROR_MORE_DATA},
                 {10, ERROR_MORE_DATA},
                 {11, ERROR_SUCCESS},
                 {16, ERROR_SUCCESS}};
    for (const Case &c : cases) {
        // The call takes the capacity and gives the length back through the same variable, so it
        // is set anew for every case.
        DWORD chars = c.capacity;
        std::fill(std::begin(name), std::end(name), TEXT('#'));
        EXPECT_EQ(RegEnumKeyEx(set, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), c.result)
            << "capacity " << c.capacity;
        if (c.result == ERROR_SUCCESS) {
            // The length given back leaves out the terminator, unlike the capacity passed in.
            EXPECT_EQ(chars, 10u);
            EXPECT_EQ(std::basic_string<WCHAR>(name), TEXT("abcdefghij"));
        } else {
            EXPECT_EQ(name[0], TEXT('#')) << "nothing is written into a buffer that is too small";
        }
    }
    DWORD chars = 16;
    EXPECT_EQ(RegEnumKeyEx(set, 1, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    // The largest index must end the walk like any other past the last key; arithmetic that
    // wrapped round to 0 would return the first name instead.
    EXPECT_EQ(RegEnumKeyEx(set, 0xFFFFFFFF, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(set);
}

TEST_F(ApiTest, EnumKeyRefusesANameBufferOfNone)
{
    LINUX_ONLY("a real implementation writes through the pointer it is given and faults");
    CreateAndClose(TEXT("Set\\abcdefghij"));
    HKEY set = Create(Root(), TEXT("Set"));
    // A capacity that would be enough for the name, so the missing buffer is the one thing wrong
    // with the call.
    DWORD chars = 16;
    EXPECT_EQ(RegEnumKeyEx(set, 0, nullptr, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(set);
}

TEST_F(ApiTest, KeyNamesHoldAtMost255Characters)
{
    DIFFERS_ON_WIN32("Wine accepts a key name of 256 characters");
    // The limit is on one name and not on the path: with "Long\\" in front, the path that succeeds
    // is already 260 characters long.
    std::basic_string<WCHAR> longest(255, TEXT('n')), tooLong(256, TEXT('n'));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(Root(), (TEXT("Long\\") + longest).c_str(), 0, nullptr, 0,
                             TEST_KEY_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyEx(Root(), (TEXT("Long\\") + tooLong).c_str(), 0, nullptr, 0,
                             TEST_KEY_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    // The refused name must leave no key behind, neither whole nor cut to 255 characters, so the
    // list holds one entry.
    EXPECT_EQ(Subkeys(TEXT("Long")), std::vector<std::basic_string<WCHAR>>{longest});
}

TEST_F(ApiTest, DeepAndLongPathsNameTheKeysTheyCreated)
{
    // Twenty names deep, then a name of 200 characters beyond ASCII.
    std::basic_string<WCHAR> deep = TEXT("Deep");
    // Levels 0 to 9 add 7 characters each and 10 to 19 add 8, so `deep` is 4 + 70 + 80 = 154
    // characters long and the full path 154 + 1 + 200 = 355.
    for (int i = 0; i < 20; ++i)
        deep += test_support::Numbered(TEXT("\\level"), i);
    const std::basic_string<WCHAR> wide(200, TEXT('\u00e9'));
    CreateAndClose((deep + TEXT("\\") + wide).c_str());
    EXPECT_EQ(Subkeys(deep.c_str()), std::vector<std::basic_string<WCHAR>>{wide});
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(Root(), (deep + TEXT("\\") + wide).c_str(), 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // One more character after the same 200: a lookup that cut or compared just the beginning of a
    // long name would find the key.
    EXPECT_EQ(RegOpenKeyEx(Root(), (deep + TEXT("\\") + wide + TEXT("x")).c_str(), 0,
                           TEST_KEY_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
}

// A `\` or a character beyond ASCII at every place of a name of 20 splits
// or spells the name where it stands.
TEST_F(ApiTest, PathsSplitAndSpellTheirNamesWhateverStandsWhere)
{
    using Text = std::basic_string<WCHAR>;
    const Text name = TEXT("abcdefghijklmnopqrst");
    for (size_t at = 1; at < name.size(); ++at) {
        Text parent = test_support::Numbered(TEXT("Split"), static_cast<int>(at));
        CreateAndClose(
            (parent + TEXT("\\") + name.substr(0, at) + TEXT("\\") + name.substr(at)).c_str());
        EXPECT_EQ(Subkeys(parent.c_str()), std::vector<Text>{name.substr(0, at)}) << at;
        EXPECT_EQ(Subkeys((parent + TEXT("\\") + name.substr(0, at)).c_str()),
                  std::vector<Text>{name.substr(at)})
            << at;
    }
    for (size_t at = 0; at < name.size(); ++at) {
        Text parent = test_support::Numbered(TEXT("Spell"), static_cast<int>(at));
        Text spelt = name.substr(0, at) + TEXT("\u0101") + name.substr(at);
        CreateAndClose((parent + TEXT("\\") + spelt).c_str());
        EXPECT_EQ(Subkeys(parent.c_str()), std::vector<Text>{spelt}) << at;
        Text upper = spelt;
        for (WCHAR &c : upper)
            c = c == TEXT('\u0101') ? TEXT('\u0100') : static_cast<WCHAR>(std::towupper(c));
        HKEY key = nullptr;
        EXPECT_EQ(
            RegOpenKeyEx(Root(), (parent + TEXT("\\") + upper).c_str(), 0, TEST_KEY_ACCESS, &key),
            ERROR_SUCCESS)
            << at;
        if (key)
            RegCloseKey(key);
    }
}

// A path after a walk is compared with the parent it names and the subkey
// enumerated last: at every start within 16 bytes, a name of either side
// of each step of eight is found only as it is, and
// one that differs anywhere, is a character shorter or longer, or names
// another parent is not taken for it.
TEST_F(ApiTest, APathAfterAWalkIsTheSubkeyOnlyIfEveryUnitIsItsName)
{
    using Text = std::basic_string<WCHAR>;
    const Text letters = TEXT("abcdefghijklmnopqrstuvwxyz");
    alignas(16) WCHAR buffer[96];
    for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24}) {
        Text parent = test_support::Numbered(TEXT("Walk\\Set"), static_cast<long long>(length));
        Text name = letters.substr(0, length);
        CreateAndClose((parent + TEXT("\\") + name).c_str());
        std::vector<std::pair<Text, bool>> paths = {
            {parent + TEXT("\\") + name, true},
            {parent + TEXT("\\") + name + TEXT("x"), false},
            {parent + TEXT("X\\") + name, false},
        };
        if (length > 1) // of one name, that path would name the set itself
            paths.push_back({parent + TEXT("\\") + name.substr(0, length - 1), false});
        for (size_t at = 0; at < length; ++at) {
            Text other = name;
            other[at] = TEXT('_');
            paths.push_back({parent + TEXT("\\") + other, false});
        }
        // The walk: the set opened, a subkey opened by its full path (the
        // set is then where such paths resolve from), then before each path
        // the set's first subkey enumerated.
        HKEY set = nullptr;
        ASSERT_EQ(RegOpenKeyEx(Root(), parent.c_str(), 0, TEST_KEY_ACCESS, &set), ERROR_SUCCESS);
        HKEY first = nullptr;
        ASSERT_EQ(RegOpenKeyEx(Root(), paths[0].first.c_str(), 0, TEST_KEY_ACCESS, &first),
                  ERROR_SUCCESS);
        RegCloseKey(first);
        for (const auto &[path, found] : paths) {
            for (size_t start = 0; start < 8; ++start) {
                WCHAR got[64];
                DWORD chars = 64;
                EXPECT_EQ(RegEnumKeyEx(set, 0, got, &chars, nullptr, nullptr, nullptr, nullptr),
                          ERROR_SUCCESS);
                std::copy(path.begin(), path.end(), buffer + start);
                buffer[start + path.size()] = 0;
                HKEY key = nullptr;
                EXPECT_EQ(RegOpenKeyEx(Root(), buffer + start, 0, TEST_KEY_ACCESS, &key) ==
                              ERROR_SUCCESS,
                          found)
                    << testing::PrintToString(path) << " at " << start;
                if (key)
                    RegCloseKey(key);
            }
        }
        RegCloseKey(set);
    }
}

// A name beyond ASCII is kept as UTF-8: after a walk gave it, a path whose
// units equal its bytes names another key, and the name itself is found;
// for a name of fewer bytes than eight, and of more.
TEST_F(ApiTest, APathAfterAWalkIsNotTheBytesOfANameBeyondAscii)
{
    using Text = std::basic_string<WCHAR>;
    // U+00E9 is C3 A9 in UTF-8, and U+00C3 U+00A9 other characters.
    const Text e(1, static_cast<WCHAR>(0xE9));
    const Text bytes = Text(1, static_cast<WCHAR>(0xC3)) + static_cast<WCHAR>(0xA9);
    for (const auto &[before, after] : {std::pair<Text, Text>{TEXT("caf"), TEXT("-host")},
                                        std::pair<Text, Text>{TEXT("ab"), TEXT("")},
                                        std::pair<Text, Text>{TEXT("a-longer-"), TEXT("")}}) {
        const Text parent = TEXT("Walk\\Beyond") + before;
        const Text name = before + e + after;
        CreateAndClose((parent + TEXT("\\") + name).c_str());
        HKEY set = nullptr;
        ASSERT_EQ(RegOpenKeyEx(Root(), parent.c_str(), 0, TEST_KEY_ACCESS, &set), ERROR_SUCCESS);
        // Opened by its full path, so that such paths resolve from the set.
        HKEY first = nullptr;
        ASSERT_EQ(
            RegOpenKeyEx(Root(), (parent + TEXT("\\") + name).c_str(), 0, TEST_KEY_ACCESS, &first),
            ERROR_SUCCESS);
        RegCloseKey(first);
        for (const auto &[path, found] :
             {std::pair{parent + TEXT("\\") + before + bytes + after, false},
              std::pair{parent + TEXT("\\") + name, true}}) {
            WCHAR got[64];
            DWORD chars = 64;
            ASSERT_EQ(RegEnumKeyEx(set, 0, got, &chars, nullptr, nullptr, nullptr, nullptr),
                      ERROR_SUCCESS);
            EXPECT_EQ(Text(got, chars), name);
            HKEY key = nullptr;
            EXPECT_EQ(RegOpenKeyEx(Root(), path.c_str(), 0, TEST_KEY_ACCESS, &key),
                      found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
                << testing::PrintToString(path);
            if (key)
                RegCloseKey(key);
        }
        RegCloseKey(set);
    }
}

// The first byte of the "ipaddr" of the key at `path`, or minus the code
// that opening the key or reading the value failed with.
int FirstAddressByte(const WCHAR *path)
{
    HKEY key = nullptr;
    // Negated error codes cannot collide with the bytes 0 to 255, so one int tells a wrong address
    // from a missing key. A key without the value gives the same -ERROR_FILE_NOT_FOUND as a key
    // that is not there.
    if (LONG rc = RegOpenKeyEx(Root(), path, 0, TEST_KEY_ACCESS, &key); rc != ERROR_SUCCESS)
        return -rc;
    BYTE bytes[4] = {};
    DWORD size = sizeof bytes;
    LONG rc = RegQueryValueEx(key, TEXT("ipaddr"), nullptr, nullptr, bytes, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? bytes[0] : -rc;
}

// Makes the keys missing on the way and replaces an address that is there. Tests give each write
// another `first`, so that a lookup which reaches an old or a wrong key shows it in the byte it
// reads.
void WriteAddress(const WCHAR *path, BYTE first)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(Root(), path, 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE bytes[4] = {first, 0, 0, 1};
    EXPECT_EQ(RegSetValueEx(key, TEXT("ipaddr"), 0, REG_BINARY, bytes, 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Deletes `name` below `path` with everything below it (desktop
// RegDeleteKey deletes only keys without subkeys).
void DeleteTree(const WCHAR *path, const WCHAR *name)
{
    HKEY key = nullptr;
    // An empty `path` opens the root itself, which is how a key directly below it is deleted.
    ASSERT_EQ(RegOpenKeyEx(Root(), path, 0, TEST_KEY_ACCESS, &key), ERROR_SUCCESS);
#if defined(_WIN32)
    EXPECT_EQ(RegDeleteTree(key, name), ERROR_SUCCESS);
#else
    EXPECT_EQ(RegDeleteKey(key, name), ERROR_SUCCESS);
#endif
    RegCloseKey(key);
    // Committed, so deleted keys are gone from memory too.
    EXPECT_EQ(RegFlushKey(Root()), ERROR_SUCCESS);
}

// `expected` is the byte that was written, or a negated error code.
struct AddressLookup {
    const WCHAR *path;
    int expected; // FirstAddressByte
};

// The lookups run in the order listed, and the order is part of the test: a path is repeated after
// others so that it is found again when something else was the last key found.
void ExpectAddresses(const char *when, std::initializer_list<AddressLookup> lookups)
{
    for (const AddressLookup &lookup : lookups)
        EXPECT_EQ(FirstAddressByte(lookup.path), lookup.expected)
            << when << ": " << testing::PrintToString(std::basic_string<WCHAR>(lookup.path));
}

TEST_F(ApiTest, FullPathsFindTheirKeysWhileTheKeysAboveThemChange)
{
    const WCHAR *active = TEXT("Comm\\Tcpip\\Hosts\\nas");
    const WCHAR *inactive = TEXT("Comm\\Tcpip\\HostsInactive\\nas");
    WriteAddress(active, 1);
    WriteAddress(inactive, 2);
    // "Host" and "HostsX" are one character away from the set just found. "Comm\\Tcpip\\Hosts"
    // itself exists but has no address, so there the query and not the open gives the code.
    ExpectAddresses("written", {
                                   {active, 1},
                                   {inactive, 2},
                                   {active, 1},
                                   {TEXT("COMM\\tcpip\\HOSTS\\Nas"), 1},
                                   {TEXT("Comm\\Tcpip\\Hosts\\nas\\"), 1},
                                   {TEXT("Comm\\Tcpip\\Hosts\\other"), -ERROR_FILE_NOT_FOUND},
                                   {TEXT("Comm\\Tcpip\\Host\\nas"), -ERROR_FILE_NOT_FOUND},
                                   {TEXT("Comm\\Tcpip\\HostsX\\nas"), -ERROR_FILE_NOT_FOUND},
                                   {TEXT("Comm\\Tcpip\\Hosts"), -ERROR_FILE_NOT_FOUND},
                                   {active, 1},
                               });

    // The set deleted by its full path, right after a host in it was found.
    EXPECT_EQ(FirstAddressByte(active), 1);
    // The host goes before its set because desktop Windows refuses to delete a key that still has
    // subkeys. Both calls take a full path from the root, the second with a backslash at its end.
    EXPECT_EQ(RegDeleteKey(Root(), active), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(Root(), TEXT("Comm\\Tcpip\\Hosts\\")), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(Root()), ERROR_SUCCESS);
    ExpectAddresses("the set deleted", {{active, -ERROR_FILE_NOT_FOUND}, {inactive, 2}});
    // The path is the old one but the key is new. Its byte is 3, so a lookup still led to the
    // deleted key could not pass by reading the earlier 1.
    WriteAddress(active, 3);
    ExpectAddresses("the set made again", {{active, 3}, {inactive, 2}, {active, 3}});

    // The inactive set was found last; now a key above both sets goes.
    FirstAddressByte(inactive);
    DeleteTree(TEXT(""), TEXT("Comm"));
    ExpectAddresses("everything above deleted",
                    {{inactive, -ERROR_FILE_NOT_FOUND}, {active, -ERROR_FILE_NOT_FOUND}});
    WriteAddress(inactive, 4);
    // Puts keys below one that has a value. `a` is made on the way and gets none, so finding `b`
    // must not make `a` answer with an address from above or below it.
    WriteAddress(TEXT("Comm\\Tcpip\\HostsInactive\\nas\\a\\b"), 5);
    ExpectAddresses("written again",
                    {
                        {inactive, 4},
                        {TEXT("Comm\\Tcpip\\HostsInactive\\nas\\a\\b"), 5},
                        {TEXT("Comm\\Tcpip\\HostsInactive\\nas\\a"), -ERROR_FILE_NOT_FOUND},
                        {active, -ERROR_FILE_NOT_FOUND},
                    });
    EXPECT_EQ(Subkeys(TEXT("Comm\\Tcpip\\HostsInactive\\nas")),
              std::vector<std::basic_string<WCHAR>>{TEXT("a")});
#if !defined(_WIN32)
    // The hive read again from its database.
    wce::registry::CloseHive();
    // After the hive is loaded again there is no earlier lookup to build on, and the same paths
    // have to lead to the same values.
    ExpectAddresses("read again",
                    {{inactive, 4}, {TEXT("Comm\\Tcpip\\HostsInactive\\nas\\a\\b"), 5}});
#endif
}

// A full path resolves from the parent remembered last only if it begins
// with that parent's whole path, unit for unit: a path that differs from
// it at any unit, or stops short of it, is looked up in full and finds or
// creates its own key, whatever the remembered path's length.
TEST_F(ApiTest, AFullPathResolvesFromTheParentRememberedOnlyIfItsWholePathBeginsIt)
{
    using Text = std::basic_string<WCHAR>;
    for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9}) {
        // "R3\ppp": the remembered parent's path, 4 to 12 units long.
        const Text parent = test_support::Numbered(TEXT("R"), static_cast<long long>(length)) +
                            TEXT("\\") + Text(length, TEXT('p'));
        WriteAddress((parent + TEXT("\\x")).c_str(), 1);
        std::vector<std::pair<Text, int>> lookups;
        for (size_t at = 0; at < parent.size(); ++at) {
            Text other = parent;
            other[at] = TEXT('q');
            // The parent remembered again right before each creation too.
            WriteAddress((parent + TEXT("\\x")).c_str(), 1);
            WriteAddress((other + TEXT("\\x")).c_str(), BYTE(2 + at));
            lookups.push_back({other + TEXT("\\x"), int(2 + at)});
        }
        Text upper = parent;
        for (WCHAR &c : upper)
            c = static_cast<WCHAR>(std::towupper(c));
        lookups.push_back({upper + TEXT("\\x"), 1});
        if (length > 1)
            lookups.push_back(
                {parent.substr(0, parent.size() - 1) + TEXT("\\x"), -ERROR_FILE_NOT_FOUND});
        for (const auto &[path, expected] : lookups) {
            // The parent remembered again right before each path.
            ASSERT_EQ(FirstAddressByte((parent + TEXT("\\x")).c_str()), 1);
            EXPECT_EQ(FirstAddressByte(path.c_str()), expected) << testing::PrintToString(path);
        }
    }
}

// A walk by index opens each subkey by the name it was just given, as the
// host list's fill does; the same name spelt otherwise, the subkey before
// it, and a subkey deleted right after the walk gave it are found, or not,
// as ever.
TEST_F(ApiTest, AWalkOpensEachSubkeyByTheNameItGave)
{
    using Text = std::basic_string<WCHAR>;
    const Text parent = TEXT("Comm\\Tcpip\\Hosts\\");
    // Each address is the number in the name, so the name a walk gives is enough to know which
    // byte must be read.
    for (int i = 0; i < 40; ++i)
        WriteAddress((parent + test_support::Numbered(TEXT("Host-"), i)).c_str(), BYTE(i));
    HKEY set = nullptr;
    ASSERT_EQ(RegOpenKeyEx(Root(), TEXT("Comm\\Tcpip\\Hosts"), 0, TEST_KEY_ACCESS, &set),
              ERROR_SUCCESS);
    // Skips the five characters of "Host-"; the digits after them are ASCII, so narrowing them for
    // stoi loses nothing.
    auto number = [](const Text &name) {
        return std::stoi(std::string(name.begin() + 5, name.end()));
    };
    Text previous;
    int seen = 0;
    for (DWORD index = 0;; ++index) {
        WCHAR given[64];
        DWORD chars = 64;
        if (RegEnumKeyEx(set, index, given, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        Text name(given, chars), upper(name);
        for (WCHAR &c : upper)
            c = static_cast<WCHAR>(std::towupper(c));
        // Three lookups follow each step: the name just as given, the same in capitals, and the
        // name of the step before. The last two must find their own keys even though the walk has
        // just pointed at a subkey.
        EXPECT_EQ(FirstAddressByte((parent + name).c_str()), number(name)) << "index " << index;
        EXPECT_EQ(FirstAddressByte((parent + upper).c_str()), number(name)) << "index " << index;
        if (!previous.empty()) {
            EXPECT_EQ(FirstAddressByte((parent + previous).c_str()), number(previous));
        }
        previous = name;
        ++seen;
    }
    // The loop stops at any error, so without this count a walk that broke off early would pass.
    EXPECT_EQ(seen, 40);

    WCHAR given[64];
    DWORD chars = 64;
    // Index 3 is Host-11, after Host-0, Host-1 and Host-10.
    ASSERT_EQ(RegEnumKeyEx(set, 3, given, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(set, given), ERROR_SUCCESS);
    // The name has just been given by the walk and then deleted. Both ways to it, the full path
    // from the root and the name below the set, must notice that it is gone.
    EXPECT_EQ(FirstAddressByte((parent + given).c_str()), -ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(set, given, 0, TEST_KEY_ACCESS, &key), ERROR_FILE_NOT_FOUND);
    RegCloseKey(set);
}

TEST_F(ApiTest, QueryValueSizesAndShortBuffers)
{
    HKEY key = Create(Root(), TEXT("Comm\\Tcpip\\Hosts\\nas"));
    const BYTE six[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(RegSetValueEx(key, TEXT("ipaddr"), 0, REG_BINARY, six, 6), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // Without a buffer the call reports type and size and succeeds, which is how a caller learns
    // how much room to make.
    EXPECT_EQ(RegQueryValueEx(key, TEXT("ipaddr"), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, DWORD(REG_BINARY));

    BYTE buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // `size` says how much room the call may use, whatever the true length of the buffer. On
    // failure it comes back as the 6 that are needed.
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, TEXT("IPADDR"), nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    size = 6;
    EXPECT_EQ(RegQueryValueEx(key, TEXT("ipaddr"), nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    // The buffer has eight bytes and the call was told of six. The seventh must still be the 9 it
    // was filled with, which shows that nothing is written past the given size.
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 7), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(RegQueryValueEx(key, TEXT("other"), nullptr, nullptr, buffer, &size),
              ERROR_FILE_NOT_FOUND);
    // With a buffer but no size the call cannot know how much room there is, so it refuses.
    EXPECT_EQ(RegQueryValueEx(key, TEXT("ipaddr"), nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);

    // Set again under another case: replaced, first spelling kept.
    const BYTE four[4] = {10, 0, 0, 1};
    // Type and length change along with the data: nothing of the six binary bytes may remain.
    ASSERT_EQ(RegSetValueEx(key, TEXT("IpAddr"), 0, REG_DWORD, four, 4), ERROR_SUCCESS);
    WCHAR name[16];
    DWORD chars = 16;
    size = sizeof buffer;
    // Reads the value by index because that gives its stored name back; a query by name would
    // succeed in either case and show nothing of the spelling.
    ASSERT_EQ(RegEnumValue(key, 0, name, &chars, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::basic_string<WCHAR>(name), TEXT("ipaddr"));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    RegCloseKey(key);
}

// A value's name is found by a caller who spells it as it was set, in
// another case, and at any length, but not by units equal to the bytes of
// a name beyond ASCII (kept as UTF-8), nor by one unit more or less.
TEST_F(ApiTest, AValueIsFoundByItsNameNotByTheBytesItIsKeptIn)
{
    using Text = std::basic_string<WCHAR>;
    HKEY key = Create(Root(), TEXT("Comm\\Tcpip\\Hosts\\values"));
    // U+00E9 is C3 A9 in UTF-8, and U+00C3 U+00A9 other characters.
    const Text beyond = Text(TEXT("caf")) + static_cast<WCHAR>(0xE9);
    const Text bytes = Text(TEXT("caf")) + static_cast<WCHAR>(0xC3) + static_cast<WCHAR>(0xA9);
    // And a name of characters beyond U+00FF, none of which is one byte.
    std::vector<Text> names = {beyond, TEXT("σοφία")};
    for (size_t length : {1, 3, 4, 5, 8, 9})
        names.push_back(Text(TEXT("abcdefghi")).substr(0, length));
    for (size_t i = 0; i < names.size(); ++i) {
        const BYTE data = static_cast<BYTE>(i);
        ASSERT_EQ(RegSetValueEx(key, names[i].c_str(), 0, REG_BINARY, &data, 1), ERROR_SUCCESS);
    }
    auto query = [&](const Text &name) {
        BYTE data = 0xEE;
        DWORD size = 1;
        LONG rc = RegQueryValueEx(key, name.c_str(), nullptr, nullptr, &data, &size);
        return rc == ERROR_SUCCESS ? int(data) : -rc;
    };
    EXPECT_EQ(query(bytes), -ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(Text(TEXT("CAF")) + static_cast<WCHAR>(0xC9)), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        Text upper = names[i];
        for (WCHAR &c : upper)
            c = static_cast<WCHAR>(std::towupper(c));
        EXPECT_EQ(query(names[i]), int(i)) << testing::PrintToString(names[i]);
        EXPECT_EQ(query(upper), int(i)) << testing::PrintToString(upper);
        EXPECT_EQ(query(names[i] + TEXT("x")), -ERROR_FILE_NOT_FOUND);
        Text other = names[i];
        other.back() = TEXT('_');
        EXPECT_EQ(query(other), -ERROR_FILE_NOT_FOUND) << testing::PrintToString(other);
    }
    RegCloseKey(key);
}

TEST_F(ApiTest, ValuesEnumerateInTheOrderSetAndDelete)
{
    DIFFERS_ON_WIN32("Wine enumerates a key's values in the order of their names");
    HKEY key = Create(Root(), TEXT("Values"));
    const BYTE byte = 7;
    // The empty name is a value name like the others here and takes its place in the order.
    for (const WCHAR *name : {TEXT("zeta"), TEXT("alpha"), TEXT(""), TEXT("mid")})
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
    // Deleting finds the name in any case, and the values after it move up: "" goes from index 2
    // to 1 and "mid" from 3 to 2.
    ASSERT_EQ(RegDeleteValue(key, TEXT("ALPHA")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, TEXT("alpha")), ERROR_FILE_NOT_FOUND);

    std::vector<std::basic_string<WCHAR>> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[8];
        DWORD chars = 8;
        LONG rc = RegEnumValue(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        // An error other than the end of the list stops the test here, since the loop would
        // otherwise never end.
        ASSERT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(name, chars);
    }
    EXPECT_EQ(names, (std::vector<std::basic_string<WCHAR>>{TEXT("zeta"), TEXT(""), TEXT("mid")}));

    WCHAR name[4];
    DWORD chars = 4; // "zeta" needs 5 with its terminator
    EXPECT_EQ(RegEnumValue(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    BYTE data[1];
    DWORD size = 0;
    chars = 8;
    WCHAR wide[8];
    // The name fits but there is no room for the data, and that too is ERROR_MORE_DATA. The size
    // needed, 1, comes back in `size`.
    EXPECT_EQ(RegEnumValue(key, 0, wide, &chars, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 1u);
    RegCloseKey(key);
}

TEST_F(ApiTest, DeleteKeyTakesEverythingBelowAndOpenHandlesSeeItGone)
{
    DIFFERS_ON_WIN32(
        "desktop RegDeleteKey refuses a key that has subkeys (the program deletes with "
        "RegDeleteTree there, store/target.h)");
    // Handles to a key inside the tree, to one deeper in it and to the one above. The first two
    // are left open over the delete on purpose.
    HKEY host = Create(Root(), TEXT("Comm\\Tcpip\\Hosts\\nas"));
    HKEY deeper = Create(host, TEXT("extra\\deeper"));
    HKEY tcpip = Create(Root(), TEXT("Comm\\Tcpip"));
    const BYTE four[4] = {1, 2, 3, 4};
    RegSetValueEx(host, TEXT("ipaddr"), 0, REG_BINARY, four, 4);

    // Names the set alone and in another case; the host and the two keys below it have to go with
    // it.
    EXPECT_EQ(RegDeleteKey(tcpip, TEXT("HOSTS")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(tcpip, TEXT("Hosts")), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(Subkeys(TEXT("Comm\\Tcpip")).empty());

    DWORD size = 4;
    BYTE buffer[4];
    // An open handle to a deleted key stays a known handle, so the code is ERROR_KEY_DELETED and
    // not ERROR_INVALID_HANDLE. Reading, writing, creating and enumerating all have to check for
    // it.
    EXPECT_EQ(RegQueryValueEx(host, TEXT("ipaddr"), nullptr, nullptr, buffer, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueEx(deeper, TEXT("x"), 0, REG_BINARY, four, 4), ERROR_KEY_DELETED);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(deeper, TEXT("again"), 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_KEY_DELETED);
    WCHAR name[8];
    DWORD chars = 8;
    EXPECT_EQ(RegEnumKeyEx(host, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    // A handle to a deleted key must still be closed by its owner, and closing it succeeds.
    EXPECT_EQ(RegCloseKey(host), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(deeper), ERROR_SUCCESS);

    // A key of the same name made afterwards is a new, empty key.
    CreateAndClose(TEXT("Comm\\Tcpip\\Hosts\\nas"));
    EXPECT_TRUE(Subkeys(TEXT("Comm\\Tcpip\\Hosts\\nas")).empty());
    // An empty name would mean the key itself, which this call must not delete.
    EXPECT_EQ(RegDeleteKey(tcpip, TEXT("")), ERROR_INVALID_PARAMETER);
    RegCloseKey(tcpip);
}

TEST_F(ApiTest, BadHandlesAreRefusedNotFollowed)
{
    DIFFERS_ON_WIN32(
        "Windows gives a closed key's handle value to the next key opened, so the closed "
        "handle reaches that key");
    HKEY key = Create(Root(), TEXT("Comm"));
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Opened right after the close so that a handle value or slot given out again would make the
    // old handle reach this key.
    HKEY reused = Create(Root(), TEXT("Other"));
    // A closed handle, null, a small made-up value and one with all bits set: each must be
    // recognised without being followed as a pointer.
    const HKEY bad[] = {key, nullptr, reinterpret_cast<HKEY>(0x1234),
                        reinterpret_cast<HKEY>(~uintptr_t(0))};
    for (HKEY handle : bad) {
        SCOPED_TRACE(testing::Message() << "handle " << handle);
        // Every call gets arguments that are otherwise in order, so the handle is what it is
        // refused for.
        HKEY out = nullptr;
        WCHAR name[8];
        DWORD chars = 8, size = 0;
        const BYTE byte = 1;
        EXPECT_EQ(RegOpenKeyEx(handle, TEXT("x"), 0, TEST_KEY_ACCESS, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyEx(handle, TEXT("x"), 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &out,
                                 nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueEx(handle, TEXT("v"), 0, REG_BINARY, &byte, 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueEx(handle, TEXT("v"), nullptr, nullptr, nullptr, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyEx(handle, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValue(handle, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKey(handle, TEXT("x")), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValue(handle, TEXT("v")), ERROR_INVALID_HANDLE);
    }
    // Closing twice is an error and must not close `reused` in its place; the last check closes
    // that one normally.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    // The predefined root was never opened by a call, yet closing it is accepted.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(reused), ERROR_SUCCESS);
}

TEST_F(ApiTest, TheLocalMachineIsTheOnlyRoot)
{
    LINUX_ONLY("our layer's registry has HKEY_LOCAL_MACHINE only");
    HKEY out = nullptr;
    // Another predefined handle is treated as an unknown one, not as a root that happens to be
    // empty.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, TEXT("x"), 0, TEST_KEY_ACCESS, &out),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, TEXT("x"), 0, nullptr, 0, TEST_KEY_ACCESS, nullptr,
                             &out, nullptr),
              ERROR_INVALID_HANDLE);
}

// Subkeys made one by one, past every size the table of names grows at
// (three quarters of 8, 16, 32, 64 and 128 slots): after each new one
// every name made so far is found in another case, and a name not made is
// not; then every other one removed, the rest still found.
TEST_F(ApiTest, SubkeysAreFoundByNameAsTheirSetGrowsAndShrinks)
{
    HKEY set = Create(Root(), TEXT("Growing"));
    auto name = [](int i, bool upper) {
        return test_support::Numbered(upper ? TEXT("HOST-") : TEXT("host-"), i);
    };
    auto found = [&](int i) {
        HKEY key = nullptr;
        LONG rc = RegOpenKeyEx(set, name(i, true).c_str(), 0, TEST_KEY_ACCESS, &key);
        if (key)
            RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    };
    constexpr int kKeys = 100;
    for (int made = 1; made <= kKeys; ++made) {
        RegCloseKey(Create(set, name(made - 1, false).c_str()));
        for (int i = 0; i < made; ++i)
            ASSERT_TRUE(found(i)) << i << " of " << made;
        ASSERT_FALSE(found(made)) << made;
    }
    for (int i = 0; i < kKeys; i += 2)
        ASSERT_EQ(RegDeleteKey(set, name(i, false).c_str()), ERROR_SUCCESS);
    for (int i = 0; i < kKeys; ++i)
        EXPECT_EQ(found(i), i % 2 == 1) << i;
    RegCloseKey(set);
}

TEST_F(ApiTest, LargeSetsEnumerateCompletelyInOrderAfterChanges)
{
    std::vector<std::basic_string<WCHAR>> names;
    // 7919 shares no factor with 5000, so the products run through every number from 0 to 4999
    // once and no name repeats. Every third name gets an x at its end, so the names differ in
    // length as well.
    for (int i = 0; i < 5000; ++i)
        names.push_back(test_support::Numbered(TEXT("Host-"), (i * 7919) % 5000) +
                        (i % 3 ? TEXT("") : TEXT("x")));
    // A fixed seed, so a failure can be repeated with the same order of writes.
    std::mt19937 random(42);
    std::shuffle(names.begin(), names.end(), random);
    HKEY set = Create(Root(), TEXT("Big"));
    for (const std::basic_string<WCHAR> &name : names)
        RegCloseKey(Create(set, name.c_str()));
    // Deletes the names at even positions of the shuffled list, 2500 keys scattered over the whole
    // order; those at odd positions stay.
    for (size_t i = 0; i < names.size(); i += 2)
        ASSERT_EQ(RegDeleteKey(set, names[i].c_str()), ERROR_SUCCESS);
    RegCloseKey(set);

    std::vector<std::basic_string<WCHAR>> kept;
    for (size_t i = 1; i < names.size(); i += 2)
        kept.push_back(names[i]);
    std::sort(kept.begin(), kept.end(),
              [](const std::basic_string<WCHAR> &a, const std::basic_string<WCHAR> &b) {
                  // The order the registry promises: character by character, upper-cased, a
                  // shorter name before a longer one that begins with it. Host-1 therefore comes
                  // before Host-10, and Host-10 before Host-2.
                  return std::lexicographical_compare(
                      a.begin(), a.end(), b.begin(), b.end(),
                      [](WCHAR x, WCHAR y) { return std::towupper(x) < std::towupper(y); });
              });
    EXPECT_EQ(Subkeys(TEXT("Big")), kept);
}

TEST_F(ApiTest, OrderHoldsThroughMixedWritesDeletesAndWalks)
{
    auto upperLess = [](const std::basic_string<WCHAR> &a, const std::basic_string<WCHAR> &b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](WCHAR x, WCHAR y) { return std::towupper(x) < std::towupper(y); });
    };
    // The set treats names that differ in case alone as equal, as the registry does, and keeps the
    // spelling that came first. It can therefore be compared with Subkeys exactly.
    std::set<std::basic_string<WCHAR>, decltype(upperLess)> model(upperLess);
    std::mt19937 random(7);
    HKEY set = Create(Root(), TEXT("Mixed"));
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Numbers may repeat, and every fifth name starts with a capital, so n and N with the
            // same number can meet. Just the names new to the model are created, which keeps both
            // sides in step.
            std::basic_string<WCHAR> name = test_support::Numbered(TEXT("n"), random() % 100000);
            if (i % 5 == 0)
                name[0] = TEXT('N');
            if (model.insert(name).second)
                RegCloseKey(Create(set, name.c_str()));
        }
    };
    auto check = [&](const char *when) {
        std::vector<std::basic_string<WCHAR>> expected(model.begin(), model.end());
        EXPECT_EQ(Subkeys(TEXT("Mixed")), expected) << when;
        // Single steps at scattered indexes, as a list would ask for them.
        for (int probe = 0; probe < 50 && !expected.empty(); ++probe) {
            // Names, probes and shuffle draw from the same generator, so adding or moving a check
            // changes the data of the steps that follow.
            DWORD index = DWORD(random() % expected.size());
            WCHAR name[64];
            DWORD chars = 64;
            ASSERT_EQ(RegEnumKeyEx(set, index, name, &chars, nullptr, nullptr, nullptr, nullptr),
                      ERROR_SUCCESS);
            EXPECT_EQ(std::basic_string<WCHAR>(name), expected[index])
                << when << " index " << index;
        }
    };
    add(3000); // many new keys: merged into the order in one pass
    check("after the first batch");
    add(100); // a few: put in one by one
    check("after a few more");
    std::vector<std::basic_string<WCHAR>> names(model.begin(), model.end());
    std::shuffle(names.begin(), names.end(), random);
    // Stops with 40 names left: 3000 names would have 2960 deleted, i running from 0 to 2959.
    for (size_t i = 0; i + 40 < names.size(); ++i) {
        ASSERT_EQ(RegDeleteKey(set, names[i].c_str()), ERROR_SUCCESS);
        model.erase(names[i]);
        // Compares in the middle of the deletes, after the first and then after every 700th more,
        // so that a walk falls between two deletes and the next delete meets an order that has
        // just been used.
        if (i % 700 == 0)
            check("while deleting");
    }
    check("after deleting all but 40");
    // The set is small now and has been walked, so these keys go into an order that many deletes
    // have left behind.
    add(60);
    check("after writing again");
    RegCloseKey(set);
}

} // namespace
