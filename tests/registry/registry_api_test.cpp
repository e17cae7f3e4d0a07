// The registry API as the host store and Windows programs rely on it.
#include "registry_fixture.h"

#include "platform_marks.h"

#include <algorithm>
#include <cwctype>
#include <random>
#include <set>

namespace
{

using ApiTest = RegistryTest;

struct Lookup {
    const wchar_t *name;
    bool found;
};

// Opens each name below `parent` and expects it found or not.
void ExpectLookups(const wchar_t *parent, std::initializer_list<Lookup> lookups)
{
    for (const Lookup &lookup : lookups) {
        std::wstring path = std::wstring(parent) + L"\\" + lookup.name;
        HKEY key = nullptr;
        LONG rc = RegOpenKeyEx(Root(), path.c_str(), 0, TEST_KEY_ACCESS, &key);
        EXPECT_EQ(rc == ERROR_SUCCESS, lookup.found)
            << testing::PrintToString(std::wstring(lookup.name));
        if (key)
            RegCloseKey(key);
    }
}

TEST_F(ApiTest, CreateMakesMissingKeysAndOpenFindsThemInAnyCase)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(Root(), L"Comm\\Tcpip\\Hosts\\nas", 0, nullptr, 0, TEST_KEY_ACCESS,
                             nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(Root(), L"COMM\\tcpip", 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyEx(Root(), L"comm\\TCPIP\\hOsTs\\NAS", 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(Root(), L"Comm\\Tcpip\\Hosts\\", 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(Subkeys(L"Comm"), std::vector<std::wstring>{L"Tcpip"});

    key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(Root(), L"Comm\\Tcpip\\HostsInactive", 0, TEST_KEY_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(Root(), L"\\Comm", 0, TEST_KEY_ACCESS, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Subkeys(L"Comm\\Tcpip"), std::vector<std::wstring>{L"Hosts"});
}

TEST_F(ApiTest, EmptyNamesInsideAPathAreRefused)
{
    DIFFERS_ON_WIN32("Wine takes two backslashes in a row as one");
    CreateAndClose(L"Comm\\Tcpip");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(Root(), L"Comm\\\\Tcpip", 0, TEST_KEY_ACCESS, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyEx(Root(), L"Comm\\\\x", 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(Subkeys(L"Comm"), std::vector<std::wstring>{L"Tcpip"}) << "nothing made";
}

TEST_F(ApiTest, NamesCompareUpperCasedBeyondAscii)
{
    DIFFERS_ON_WIN32("Wine folds neither the dotless i nor the long s to an ASCII letter");
    CreateAndClose(L"Names\\Ärger");
    CreateAndClose(L"Names\\σοφία");
    CreateAndClose(L"Names\\Straße");
    // Dotless ı and long ſ upper-case to ASCII letters: the name below is
    // the same as its ASCII spelling although their bytes differ.
    CreateAndClose(L"Names\\ıſtanbul-hostname.example");
    ExpectLookups(L"Names", {
                                {L"istanbul-hostname.example", true},
                                {L"ISTANBUL-HOSTNAME.EXAMPLE", true},
                                {L"istanbul-hostname.examplf", false},
                                {L"ärger", true},
                                {L"ÄRGER", true},
                                {L"ΣΟΦΊΑ", true},
                                {L"Σοφία", true},
                                {L"STRASSE", false}, // simple mapping: ß has no one-letter capital
                                {L"arger", false},
                                {L"Strasse", false},
                            });
    // Names beyond ASCII inside a path, not only at its end.
    CreateAndClose(L"Names\\Ärger\\Kind\\σοφία\\x");
    ExpectLookups(L"NAMES\\ÄRGER",
                  {{L"kind", true}, {L"KIND\\ΣΟΦΊΑ\\X", true}, {L"Kind\\σ", false}});
    // Creating under another case finds the key and keeps its first spelling.
    CreateAndClose(L"NAMES\\ÄRGER");
    EXPECT_EQ(Subkeys(L"Names"), (std::vector<std::wstring>{L"ıſtanbul-hostname.example", L"Straße",
                                                            L"Ärger", L"σοφία"}));
}

TEST_F(ApiTest, SubkeysEnumerateByUpperCasedName)
{
    DIFFERS_ON_WIN32(
        "Wine orders subkeys by their lower-cased names, so [ and _ come before the letters");
    // Upper-casing puts '_' (0x5F) after the letters; lower-casing would put it first.
    for (const wchar_t *name : {L"b", L"_x", L"A1", L"a", L"C", L"[", L"z9"})
        CreateAndClose((std::wstring(L"Order\\") + name).c_str());
    EXPECT_EQ(Subkeys(L"Order"),
              (std::vector<std::wstring>{L"a", L"A1", L"b", L"C", L"z9", L"[", L"_x"}));
}

TEST_F(ApiTest, LongNamesCompareAndOrderPastTheirFirstCharacters)
{
    DIFFERS_ON_WIN32("Wine orders subkeys by their lower-cased names");
    // Names longer than eight characters that agree in their first eight,
    // differing (or not) later in case, at the edges of the letters ('@',
    // '[', '`', '{') and where ASCII ends.
    for (const wchar_t *name :
         {L"hostnameZz-last-of-the-letters", L"hostname", L"HostName@home", L"hostnameabcdefgh1",
          L"HOSTNAMEABCDEFGH0x", L"hostname_under", L"hostname`tick", L"hostname{brace",
          L"hostnameÄrger", L"hostnameabcdefgÄ"})
        CreateAndClose((std::wstring(L"Long\\") + name).c_str());
    EXPECT_EQ(Subkeys(L"Long"),
              (std::vector<std::wstring>{L"hostname", L"HostName@home", L"HOSTNAMEABCDEFGH0x",
                                         L"hostnameabcdefgh1", L"hostnameabcdefgÄ",
                                         L"hostnameZz-last-of-the-letters", L"hostname_under",
                                         L"hostname`tick", L"hostname{brace", L"hostnameÄrger"}));
    ExpectLookups(L"Long", {
                               {L"HOSTNAMEabcdefgh1", true},
                               {L"hostnameABCDEFGH0X", true},
                               {L"HOSTNAMEZZ-LAST-OF-THE-LETTERS", true},
                               {L"hostnameäRGER", true},
                               {L"HOSTNAMEABCDEFGä", true},
                               {L"hostnameabcdefgh2", false},
                               {L"hostname`tic", false},
                               {L"hostname@homf", false},
                               {L"hostnameabcdefgA", false},
                               {L"hostnamezz-last-of-the-letterS!", false},
                           });
}

TEST_F(ApiTest, EnumKeyReportsNamesThatDoNotFitAndTheEnd)
{
    CreateAndClose(L"Set\\abcdefghij"); // 10 characters
    HKEY set = Create(Root(), L"Set");
    WCHAR name[16];
    struct Case {
        DWORD capacity;
        LONG result;
    } cases[] = {{0, ERROR_MORE_DATA},
                 {9, ERROR_MORE_DATA},
                 {10, ERROR_MORE_DATA},
                 {11, ERROR_SUCCESS},
                 {16, ERROR_SUCCESS}};
    for (const Case &c : cases) {
        DWORD chars = c.capacity;
        std::fill(std::begin(name), std::end(name), L'#');
        EXPECT_EQ(RegEnumKeyEx(set, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), c.result)
            << "capacity " << c.capacity;
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(chars, 10u);
            EXPECT_EQ(std::wstring(name), L"abcdefghij");
        } else {
            EXPECT_EQ(name[0], L'#') << "nothing is written into a buffer that is too small";
        }
    }
    DWORD chars = 16;
    EXPECT_EQ(RegEnumKeyEx(set, 1, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyEx(set, 0xFFFFFFFF, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(set);
}

TEST_F(ApiTest, EnumKeyRefusesANameBufferOfNone)
{
    LINUX_ONLY("a real implementation writes through the pointer it is given and faults");
    CreateAndClose(L"Set\\abcdefghij");
    HKEY set = Create(Root(), L"Set");
    DWORD chars = 16;
    EXPECT_EQ(RegEnumKeyEx(set, 0, nullptr, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(set);
}

TEST_F(ApiTest, KeyNamesHoldAtMost255Characters)
{
    DIFFERS_ON_WIN32("Wine accepts a key name of 256 characters");
    std::wstring longest(255, L'n'), tooLong(256, L'n');
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(Root(), (L"Long\\" + longest).c_str(), 0, nullptr, 0, TEST_KEY_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyEx(Root(), (L"Long\\" + tooLong).c_str(), 0, nullptr, 0, TEST_KEY_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Subkeys(L"Long"), std::vector<std::wstring>{longest});
}

TEST_F(ApiTest, DeepAndLongPathsNameTheKeysTheyCreated)
{
    // Twenty names deep, then a name of 200 characters beyond ASCII.
    std::wstring deep = L"Deep";
    for (int i = 0; i < 20; ++i)
        deep += L"\\level" + std::to_wstring(i);
    const std::wstring wide(200, L'\u00e9');
    CreateAndClose((deep + L"\\" + wide).c_str());
    EXPECT_EQ(Subkeys(deep.c_str()), std::vector<std::wstring>{wide});
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(Root(), (deep + L"\\" + wide).c_str(), 0, TEST_KEY_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(Root(), (deep + L"\\" + wide + L"x").c_str(), 0, TEST_KEY_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(ApiTest, QueryValueSizesAndShortBuffers)
{
    HKEY key = Create(Root(), L"Comm\\Tcpip\\Hosts\\nas");
    const BYTE six[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(RegSetValueEx(key, L"ipaddr", 0, REG_BINARY, six, 6), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, L"ipaddr", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, DWORD(REG_BINARY));

    BYTE buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, L"IPADDR", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    size = 6;
    EXPECT_EQ(RegQueryValueEx(key, L"ipaddr", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 7), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(RegQueryValueEx(key, L"other", nullptr, nullptr, buffer, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, L"ipaddr", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);

    // Set again under another case: replaced, first spelling kept.
    const BYTE four[4] = {10, 0, 0, 1};
    ASSERT_EQ(RegSetValueEx(key, L"IpAddr", 0, REG_DWORD, four, 4), ERROR_SUCCESS);
    WCHAR name[16];
    DWORD chars = 16;
    size = sizeof buffer;
    ASSERT_EQ(RegEnumValue(key, 0, name, &chars, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"ipaddr");
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    RegCloseKey(key);
}

TEST_F(ApiTest, ValuesEnumerateInTheOrderSetAndDelete)
{
    DIFFERS_ON_WIN32("Wine enumerates a key's values in the order of their names");
    HKEY key = Create(Root(), L"Values");
    const BYTE byte = 7;
    for (const wchar_t *name : {L"zeta", L"alpha", L"", L"mid"})
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(key, L"ALPHA"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, L"alpha"), ERROR_FILE_NOT_FOUND);

    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[8];
        DWORD chars = 8;
        LONG rc = RegEnumValue(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(name, chars);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"zeta", L"", L"mid"}));

    WCHAR name[4];
    DWORD chars = 4; // "zeta" needs 5 with its terminator
    EXPECT_EQ(RegEnumValue(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    BYTE data[1];
    DWORD size = 0;
    chars = 8;
    WCHAR wide[8];
    EXPECT_EQ(RegEnumValue(key, 0, wide, &chars, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 1u);
    RegCloseKey(key);
}

TEST_F(ApiTest, DeleteKeyTakesEverythingBelowAndOpenHandlesSeeItGone)
{
    DIFFERS_ON_WIN32(
        "desktop RegDeleteKey refuses a key that has subkeys (the program deletes with "
        "RegDeleteTree there, store/target.h)");
    HKEY host = Create(Root(), L"Comm\\Tcpip\\Hosts\\nas");
    HKEY deeper = Create(host, L"extra\\deeper");
    HKEY tcpip = Create(Root(), L"Comm\\Tcpip");
    const BYTE four[4] = {1, 2, 3, 4};
    RegSetValueEx(host, L"ipaddr", 0, REG_BINARY, four, 4);

    EXPECT_EQ(RegDeleteKey(tcpip, L"HOSTS"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(tcpip, L"Hosts"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(Subkeys(L"Comm\\Tcpip").empty());

    DWORD size = 4;
    BYTE buffer[4];
    EXPECT_EQ(RegQueryValueEx(host, L"ipaddr", nullptr, nullptr, buffer, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueEx(deeper, L"x", 0, REG_BINARY, four, 4), ERROR_KEY_DELETED);
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyEx(deeper, L"again", 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &key, nullptr),
        ERROR_KEY_DELETED);
    WCHAR name[8];
    DWORD chars = 8;
    EXPECT_EQ(RegEnumKeyEx(host, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(host), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(deeper), ERROR_SUCCESS);

    // A key of the same name made afterwards is a new, empty key.
    CreateAndClose(L"Comm\\Tcpip\\Hosts\\nas");
    EXPECT_TRUE(Subkeys(L"Comm\\Tcpip\\Hosts\\nas").empty());
    EXPECT_EQ(RegDeleteKey(tcpip, L""), ERROR_INVALID_PARAMETER);
    RegCloseKey(tcpip);
}

TEST_F(ApiTest, BadHandlesAreRefusedNotFollowed)
{
    DIFFERS_ON_WIN32(
        "Windows gives a closed key's handle value to the next key opened, so the closed "
        "handle reaches that key");
    HKEY key = Create(Root(), L"Comm");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    HKEY reused = Create(Root(), L"Other");
    const HKEY bad[] = {key, nullptr, reinterpret_cast<HKEY>(0x1234),
                        reinterpret_cast<HKEY>(~uintptr_t(0))};
    for (HKEY handle : bad) {
        SCOPED_TRACE(testing::Message() << "handle " << handle);
        HKEY out = nullptr;
        WCHAR name[8];
        DWORD chars = 8, size = 0;
        const BYTE byte = 1;
        EXPECT_EQ(RegOpenKeyEx(handle, L"x", 0, TEST_KEY_ACCESS, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(
            RegCreateKeyEx(handle, L"x", 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &out, nullptr),
            ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueEx(handle, L"v", 0, REG_BINARY, &byte, 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueEx(handle, L"v", nullptr, nullptr, nullptr, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyEx(handle, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValue(handle, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKey(handle, L"x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValue(handle, L"v"), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(reused), ERROR_SUCCESS);
}

TEST_F(ApiTest, TheLocalMachineIsTheOnlyRoot)
{
    LINUX_ONLY("our layer's registry has HKEY_LOCAL_MACHINE only");
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"x", 0, TEST_KEY_ACCESS, &out),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"x", 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &out,
                             nullptr),
              ERROR_INVALID_HANDLE);
}

TEST_F(ApiTest, LargeSetsEnumerateCompletelyInOrderAfterChanges)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back(L"Host-" + std::to_wstring((i * 7919) % 5000) + (i % 3 ? L"" : L"x"));
    std::mt19937 random(42);
    std::shuffle(names.begin(), names.end(), random);
    HKEY set = Create(Root(), L"Big");
    for (const std::wstring &name : names)
        RegCloseKey(Create(set, name.c_str()));
    for (size_t i = 0; i < names.size(); i += 2)
        ASSERT_EQ(RegDeleteKey(set, names[i].c_str()), ERROR_SUCCESS);
    RegCloseKey(set);

    std::vector<std::wstring> kept;
    for (size_t i = 1; i < names.size(); i += 2)
        kept.push_back(names[i]);
    std::sort(kept.begin(), kept.end(), [](const std::wstring &a, const std::wstring &b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    });
    EXPECT_EQ(Subkeys(L"Big"), kept);
}

TEST_F(ApiTest, OrderHoldsThroughMixedWritesDeletesAndWalks)
{
    auto upperLess = [](const std::wstring &a, const std::wstring &b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    };
    std::set<std::wstring, decltype(upperLess)> model(upperLess);
    std::mt19937 random(7);
    HKEY set = Create(Root(), L"Mixed");
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::wstring name = L"n" + std::to_wstring(random() % 100000);
            if (i % 5 == 0)
                name[0] = L'N';
            if (model.insert(name).second)
                RegCloseKey(Create(set, name.c_str()));
        }
    };
    auto check = [&](const char *when) {
        std::vector<std::wstring> expected(model.begin(), model.end());
        EXPECT_EQ(Subkeys(L"Mixed"), expected) << when;
        // Single steps at scattered indexes, as a list would ask for them.
        for (int probe = 0; probe < 50 && !expected.empty(); ++probe) {
            DWORD index = DWORD(random() % expected.size());
            WCHAR name[64];
            DWORD chars = 64;
            ASSERT_EQ(RegEnumKeyEx(set, index, name, &chars, nullptr, nullptr, nullptr, nullptr),
                      ERROR_SUCCESS);
            EXPECT_EQ(std::wstring(name), expected[index]) << when << " index " << index;
        }
    };
    add(3000); // many new keys: merged into the order in one pass
    check("after the first batch");
    add(100); // a few: put in one by one
    check("after a few more");
    std::vector<std::wstring> names(model.begin(), model.end());
    std::shuffle(names.begin(), names.end(), random);
    for (size_t i = 0; i + 40 < names.size(); ++i) {
        ASSERT_EQ(RegDeleteKey(set, names[i].c_str()), ERROR_SUCCESS);
        model.erase(names[i]);
        if (i % 700 == 0)
            check("while deleting");
    }
    check("after deleting all but 40");
    add(60);
    check("after writing again");
    RegCloseKey(set);
}

} // namespace
