// The host store's primitives against the real registry.
#include "store_fixture.h"

#include "store/target.h"

namespace
{

const wchar_t kProperAddress[] = L"Please enter a proper IP address!";

using AddressTextTest = StoreTest;
using HostStoreTest = StoreTest;

TEST_F(AddressTextTest, TextsGiveBytesOrAreRefused)
{
    struct Case {
        const wchar_t *text;
        bool address;
        BYTE bytes[4];
    } cases[] = {
        {L"192.168.0.1", true, {192, 168, 0, 1}},
        {L"0.0.0.0", true, {0, 0, 0, 0}},
        {L"255.255.255.255", true, {255, 255, 255, 255}},
        {L"10.0.0.1 more words", true, {10, 0, 0, 1}},
        {L" 1. 2. 3. 4", true, {1, 2, 3, 4}},
        {L"\t1.\t2.\t3.\t4", true, {1, 2, 3, 4}},
        {L"+1.+2.+3.+4", true, {1, 2, 3, 4}},
        {L"-0.1.2.3", true, {0, 1, 2, 3}},
        {L"010.0.0.1", true, {10, 0, 0, 1}},
        {L"1.2.3.4.5", true, {1, 2, 3, 4}},
        {L"1.2.3.4x", true, {1, 2, 3, 4}},
        {L"300.1.2.3", false, {}},
        {L"256.1.1.1", false, {}},
        {L"1.2.3.256", false, {}},
        {L"-1.0.0.1", false, {}},
        {L"4294967297.0.0.1", false, {}}, // would wrap to 1 in an int
        {L"10.0.0", false, {}},
        {L"ten.0.0.1", false, {}},
        {L"1 .2.3.4", false, {}},
        {L"1..2.3", false, {}},
        {L"", false, {}},
        {L"::1", false, {}},
        {L"fe80::1%lo0", false, {}},
        {L"#", false, {}},
    };
    for (const Case &c : cases) {
        BYTE bytes[4] = {7, 7, 7, 7};
        EXPECT_EQ(ParseAddressText(c.text, bytes), c.address ? TRUE : FALSE)
            << testing::PrintToString(std::wstring(c.text));
        if (c.address) {
            EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), std::vector<BYTE>(c.bytes, c.bytes + 4))
                << testing::PrintToString(std::wstring(c.text));
        }
    }
    EXPECT_TRUE(Messages().empty()) << "the parser shows no message";
}

TEST_F(HostStoreTest, SetSelectorsNameTheSetKeys)
{
    EXPECT_STREQ(HostSetKeyName(HOST_SET_ACTIVE), L"Hosts");
    EXPECT_STREQ(HostSetKeyName(HOST_SET_INACTIVE), L"HostsInactive");
    EXPECT_STREQ(HostSetKeyName(0), L"HostsInactive");
    EXPECT_STREQ(HostSetKeyName(7), L"HostsInactive");
}

TEST_F(HostStoreTest, WriteCreatesTheSetKeyAndStoresFourBytes)
{
    EXPECT_TRUE(Rows(L"HostsInactive").empty()) << "a missing set key enumerates as empty";
    EXPECT_EQ(WriteHostEntry(L"HostsInactive", L"nas", L"192.168.1.10"), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Comm\\Tcpip\\HostsInactive\\nas", 0, 0, &key),
              ERROR_SUCCESS);
    BYTE bytes[8] = {};
    DWORD type = 0, size = sizeof bytes;
    ASSERT_EQ(RegQueryValueEx(key, L"ipaddr", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), (std::vector<BYTE>{192, 168, 1, 10}));
    EXPECT_EQ(Rows(L"HostsInactive"), (std::vector<HostRow>{{0, L"nas", L"192.168.1.10"}}));
    EXPECT_TRUE(Rows(L"Hosts").empty()) << "the other set is not touched";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HostStoreTest, AddressesThatAreNoAddressShowTheMessageAndWriteNothing)
{
    for (const wchar_t *text : {L"10.0.0", L"ten.0.0.1", L"300.1.2.3", L"::1"}) {
        wce::ClearMessageBoxHistory();
        EXPECT_EQ(WriteHostEntry(L"Hosts", L"nas", text), 0);
        ASSERT_EQ(wce::MessageBoxHistory().size(), 1u);
        const wce::MessageBoxRecord &box = wce::MessageBoxHistory()[0];
        EXPECT_EQ(box.owner, hwndMainDlg);
        EXPECT_EQ(box.text, kProperAddress);
        EXPECT_EQ(box.caption, L"Ferrowyn");
        EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR));
    }
    EXPECT_FALSE(KeyExists(L"Comm")) << "the registry is not touched";
}

TEST_F(HostStoreTest, RewritingReplacesTheAddressAndKeepsOtherValues)
{
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"NAS", L"10.0.0.1"), 1);
    const BYTE note[3] = {'h', 'i', 0};
    SetRawValue(L"Comm\\Tcpip\\Hosts\\NAS", L"note", note, 3);
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"nas", L"10.0.0.2"), 1);
    ASSERT_EQ(WriteHostEntry(L"HostsInactive", L"nas", L"10.0.0.3"), 1);

    // One entry, under the name it was first written with.
    EXPECT_EQ(Rows(L"Hosts"), (std::vector<HostRow>{{0, L"NAS", L"10.0.0.2"}}));
    EXPECT_EQ(Rows(L"HostsInactive"), (std::vector<HostRow>{{0, L"nas", L"10.0.0.3"}}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Comm\\Tcpip\\Hosts\\nAs", 0, 0, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, L"note", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    RegCloseKey(key);
}

TEST_F(HostStoreTest, NamesThatAreNoKeyNameAreRefusedSilently)
{
    for (const wchar_t *name : {L"", L"a\\b", L"\\", L"nas\\"}) {
        EXPECT_EQ(WriteHostEntry(L"Hosts", name, L"10.0.0.1"), 0)
            << testing::PrintToString(std::wstring(name));
        DeleteHostEntry(L"Hosts", name);
    }
    EXPECT_TRUE(Messages().empty());
    // The address is checked first, as Add does: bad in both, it says why.
    EXPECT_EQ(WriteHostEntry(L"Hosts", L"a\\b", L"bad"), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Please enter a proper IP address!"});
    EXPECT_FALSE(KeyExists(L"Comm")) << "no registry call was made";

    // Nor can such a name reach the set key or a key below an entry.
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"a", L"10.0.0.1"), 1);
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"b", L"10.0.0.2"), 1);
    DeleteHostEntry(L"Hosts", L"");
    DeleteHostEntry(L"Hosts", L"a\\");
    EXPECT_EQ(Rows(L"Hosts").size(), 2u);
}

TEST_F(HostStoreTest, DeleteRemovesTheWholeEntryFromOneSet)
{
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"nas", L"10.0.0.1"), 1);
    ASSERT_EQ(WriteHostEntry(L"HostsInactive", L"nas", L"10.0.0.1"), 1);
    const BYTE byte = 1;
    SetRawValue(L"Comm\\Tcpip\\Hosts\\nas\\below", L"x", &byte, 1);

    DeleteHostEntry(L"Hosts", L"NAS");
    EXPECT_TRUE(Rows(L"Hosts").empty());
    EXPECT_FALSE(KeyExists(L"Comm\\Tcpip\\Hosts\\nas\\below"));
    EXPECT_EQ(Rows(L"HostsInactive").size(), 1u);

    DeleteHostEntry(L"Hosts", L"nobody");
    DeleteHostEntry(L"NoSuchSet", L"nas");
    EXPECT_EQ(Rows(L"HostsInactive").size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HostStoreTest, EnumerationPassesOverUnreadableEntriesAndCountsTheirIndexes)
{
    const std::wstring set = L"Comm\\Tcpip\\Hosts\\";
    const BYTE six[6] = {1, 2, 3, 4, 5, 6};
    const BYTE two[2] = {9, 8};
    const BYTE top[4] = {255, 128, 0, 7};
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"a-first", L"10.0.0.1"), 1);
    SetRawValue(set + L"b-six", L"ipaddr", six, 6);
    SetRawValue(set + L"c-none", L"other", six, 4);
    SetRawValue(set + L"d-short", L"ipaddr", two, 2);
    SetRawValue(set + L"e-top", L"ipaddr", top, 4);
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"F-last", L"1.2.3.4"), 1);

    EXPECT_EQ(Rows(L"Hosts"), (std::vector<HostRow>{{0, L"a-first", L"10.0.0.1"},
                                                    {3, L"d-short", L"9.8.0.0"},
                                                    {4, L"e-top", L"255.128.0.7"},
                                                    {5, L"F-last", L"1.2.3.4"}}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HostStoreTest, NamesTooLongForTheBufferArePassedOverAtAnyIndex)
{
    const std::wstring set = L"Comm\\Tcpip\\Hosts\\";
    const BYTE address[4] = {10, 0, 0, 9};
    std::wstring longest(127, L'm'), tooLong(128, L'a'), tooLongLater(200, L'c');
    SetRawValue(set + tooLong, L"ipaddr", address, 4); // sorts first: index 0
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"b", L"10.0.0.2"), 1);
    ASSERT_EQ(WriteHostEntry(L"Hosts", longest.c_str(), L"10.0.0.3"), 1);
    SetRawValue(set + tooLongLater, L"ipaddr", address, 4); // between b and m
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"zz-after", L"10.0.0.4"), 1);

    EXPECT_EQ(Rows(L"Hosts"), (std::vector<HostRow>{{1, L"b", L"10.0.0.2"},
                                                    {3, longest, L"10.0.0.3"},
                                                    {4, L"zz-after", L"10.0.0.4"}}));
}

TEST_F(HostStoreTest, EnumerationEndsWhenTheSetKeyVanishesDuringTheWalk)
{
    for (const wchar_t *name : {L"a", L"b", L"c", L"d"})
        ASSERT_EQ(WriteHostEntry(L"Hosts", name, L"10.0.0.1"), 1);
    static int visits;
    visits = 0;
    EnumerateHostSet(
        L"Hosts",
        [](DWORD, LPCWSTR, LPCWSTR, LPARAM) {
            if (++visits > 1)
                return;
            HKEY tcpip = nullptr;
            ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Comm\\Tcpip", 0, 0, &tcpip),
                      ERROR_SUCCESS);
            RegDeleteKey(tcpip, L"Hosts");
            RegCloseKey(tcpip);
        },
        0);
    EXPECT_EQ(visits, 1);
}

TEST_F(HostStoreTest, EntriesSurviveTheProgramsExit)
{
    ASSERT_EQ(WriteHostEntry(L"Hosts", L"nas", L"192.168.1.10"), 1);
    ASSERT_EQ(WriteHostEntry(L"HostsInactive", L"old", L"192.168.1.11"), 1);
    DeleteHostEntry(L"HostsInactive", L"old");
    ASSERT_EQ(WriteHostEntry(L"HostsInactive", L"parked", L"192.168.1.12"), 1);
    wce::registry::CloseHive();
    ASSERT_TRUE(std::filesystem::exists(device_ / "registry.db"));

    EXPECT_EQ(Rows(L"Hosts"), (std::vector<HostRow>{{0, L"nas", L"192.168.1.10"}}));
    EXPECT_EQ(Rows(L"HostsInactive"), (std::vector<HostRow>{{0, L"parked", L"192.168.1.12"}}));
}

} // namespace
