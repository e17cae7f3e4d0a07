// The host store's primitives against the real registry.
#include "store_fixture.h"

#include "store/target.h"

namespace
{

// Checks the store's address parser and its write, delete and enumerate functions by their effect
// on the registry and on the message boxes shown. A test usually writes entries with
// WriteHostEntry, or plants raw ones with SetRawValue, then reads the set back through Rows and
// compares index, name and address. Some tests also make storage refuse or run short, and so
// depend on what has been committed beforehand. Those that limit storage lift the limit again
// before they go on to the final checks.
const char16_t kProperAddress[] = u"Please enter a proper IP address!";

using AddressTextTest = StoreTest;
using HostStoreTest = StoreTest;

TEST_F(AddressTextTest, TextsGiveBytesOrAreRefused)
{
    struct Case {
        const char16_t *text;
        bool address;
        BYTE bytes[4];
    } cases[] = {
        {u"192.168.0.1", true, {192, 168, 0, 1}},
        {u"0.0.0.0", true, {0, 0, 0, 0}},
        {u"255.255.255.255", true, {255, 255, 255, 255}},
        {u"10.0.0.1 more words", true, {10, 0, 0, 1}},
        {u" 1. 2. 3. 4", true, {1, 2, 3, 4}},
        {u"\t1.\t2.\t3.\t4", true, {1, 2, 3, 4}},
        {u"+1.+2.+3.+4", true, {1, 2, 3, 4}},
        {u"-0.1.2.3", true, {0, 1, 2, 3}},
        {u"010.0.0.1", true, {10, 0, 0, 1}},
        {u"1.2.3.4.5", true, {1, 2, 3, 4}},
        {u"1.2.3.000000004", true, {1, 2, 3, 4}},
        {u"1.2.3.0000000300", false, {}},
        {u"1.2.3.0000000001", false, {}},
        {u"0000000001.2.3.4", false, {}},
        {u"1.2.3.4x", true, {1, 2, 3, 4}},
        {u"300.1.2.3", false, {}},
        {u"256.1.1.1", false, {}},
        {u"1.2.3.256", false, {}},
        {u"-1.0.0.1", false, {}},
        {u"4294967297.0.0.1", false, {}}, // would wrap to 1 in an int
        {u"10.0.0", false, {}},
        {u"ten.0.0.1", false, {}},
        {u"1 .2.3.4", false, {}},
        {u"1..2.3", false, {}},
        {u"", false, {}},
        {u"::1", false, {}},
        {u"fe80::1%lo0", false, {}},
        {u"#", false, {}},
    };
    for (const Case &c : cases) {
        // No expected address contains a 7, so a parser that returned TRUE without filling all
        // four bytes would fail the comparison below. For refused texts the bytes are not
        // examined.
        BYTE bytes[4] = {7, 7, 7, 7};
        EXPECT_EQ(ParseAddressText(c.text, bytes), c.address ? TRUE : FALSE)
            << testing::PrintToString(std::u16string(c.text));
        if (c.address) {
            EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), std::vector<BYTE>(c.bytes, c.bytes + 4))
                << testing::PrintToString(std::u16string(c.text));
        }
    }
    EXPECT_TRUE(Messages().empty()) << "the parser shows no message";
}

// Both 0 and 7 give the inactive set: a selector that is not recognised must not end up naming the
// active one.
TEST_F(HostStoreTest, SetSelectorsNameTheSetKeys)
{
    EXPECT_EQ(Text(HostSetKeyName(HOST_SET_ACTIVE)), u"Hosts");
    EXPECT_EQ(Text(HostSetKeyName(HOST_SET_INACTIVE)), u"HostsInactive");
    EXPECT_EQ(Text(HostSetKeyName(0)), u"HostsInactive");
    EXPECT_EQ(Text(HostSetKeyName(7)), u"HostsInactive");
}

TEST_F(HostStoreTest, WriteCreatesTheSetKeyAndStoresFourBytes)
{
    // Read before the first write, while neither the set key nor its parents exist.
    EXPECT_TRUE(Rows(u"HostsInactive").empty()) << "a missing set key enumerates as empty";
    EXPECT_EQ(WriteHostEntry(u"HostsInactive", u"nas", u"192.168.1.10"), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\HostsInactive\\nas", 0, 0, &key),
              ERROR_SUCCESS);
    // The buffer is larger than an address on purpose: a value of five to eight bytes would still
    // be read, and its true size would then fail the comparison with four bytes.
    BYTE bytes[8] = {};
    DWORD type = 0, size = sizeof bytes;
    ASSERT_EQ(RegQueryValueEx(key, u"ipaddr", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), (std::vector<BYTE>{192, 168, 1, 10}));
    EXPECT_EQ(Rows(u"HostsInactive"), (std::vector<HostRow>{{0, u"nas", u"192.168.1.10"}}));
    EXPECT_TRUE(Rows(u"Hosts").empty()) << "the other set is not touched";
    EXPECT_TRUE(Messages().empty());
}

// Each text fails in its own way: too few parts, a word, a part above 255, and IPv6. All of them
// must return 0 and show exactly one message, owned by the main dialog.
TEST_F(HostStoreTest, AddressesThatAreNoAddressShowTheMessageAndWriteNothing)
{
    for (const char16_t *text : {u"10.0.0", u"ten.0.0.1", u"300.1.2.3", u"::1"}) {
        wce::ClearMessageBoxHistory();
        EXPECT_EQ(WriteHostEntry(u"Hosts", u"nas", text), 0);
        ASSERT_EQ(wce::MessageBoxHistory().size(), 1u);
        const wce::MessageBoxRecord &box = wce::MessageBoxHistory()[0];
        EXPECT_EQ(box.owner, hwndMainDlg);
        EXPECT_EQ(box.text, kProperAddress);
        EXPECT_EQ(box.caption, u"Ferrowyn");
        EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR));
    }
    // Even the topmost key is absent, which shows that the address is judged before a key is
    // created.
    EXPECT_FALSE(KeyExists(u"Comm")) << "the registry is not touched";
}

// Registry key names ignore case but keep the spelling they were created with. Writing "nas" over
// "NAS" therefore has to update the one key, not add a second or recreate it.
TEST_F(HostStoreTest, RewritingReplacesTheAddressAndKeepsOtherValues)
{
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"NAS", u"10.0.0.1"), 1);
    const BYTE note[3] = {'h', 'i', 0};
    // An extra value beside ipaddr is the witness: if a rewrite deleted and recreated the key, the
    // note would be lost.
    SetRawValue(u"Comm\\Tcpip\\Hosts\\NAS", u"note", note, 3);
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"nas", u"10.0.0.2"), 1);
    ASSERT_EQ(WriteHostEntry(u"HostsInactive", u"nas", u"10.0.0.3"), 1);

    // One entry, under the name it was first written with.
    EXPECT_EQ(Rows(u"Hosts"), (std::vector<HostRow>{{0, u"NAS", u"10.0.0.2"}}));
    EXPECT_EQ(Rows(u"HostsInactive"), (std::vector<HostRow>{{0, u"nas", u"10.0.0.3"}}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\Hosts\\nAs", 0, 0, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    // With a null data pointer the query reports only the size, which is enough to show that the
    // three bytes are still there.
    EXPECT_EQ(RegQueryValueEx(key, u"note", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    RegCloseKey(key);
}

// A backslash separates registry keys and an empty path means the key itself, so such names would
// address something other than one entry directly below the set. Write returns 0 for them, and
// neither function shows a message.
TEST_F(HostStoreTest, NamesThatAreNoKeyNameAreRefusedSilently)
{
    for (const char16_t *name : {u"", u"a\\b", u"\\", u"nas\\"}) {
        EXPECT_EQ(WriteHostEntry(u"Hosts", name, u"10.0.0.1"), 0)
            << testing::PrintToString(std::u16string(name));
        DeleteHostEntry(u"Hosts", name);
    }
    EXPECT_TRUE(Messages().empty());
    // The address is checked first, as Add does: bad in both, it says why.
    EXPECT_EQ(WriteHostEntry(u"Hosts", u"a\\b", u"bad"), 0);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Please enter a proper IP address!"});
    EXPECT_FALSE(KeyExists(u"Comm")) << "no registry call was made";

    // Nor can such a name reach the set key or a key below an entry.
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"a", u"10.0.0.1"), 1);
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"b", u"10.0.0.2"), 1);
    // With entries present, an empty name must not take the whole set with it, and "a\" must not
    // be read as "a". Both rows have to remain.
    DeleteHostEntry(u"Hosts", u"");
    DeleteHostEntry(u"Hosts", u"a\\");
    EXPECT_EQ(Rows(u"Hosts").size(), 2u);
}

TEST_F(HostStoreTest, DeleteRemovesTheWholeEntryFromOneSet)
{
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"nas", u"10.0.0.1"), 1);
    ASSERT_EQ(WriteHostEntry(u"HostsInactive", u"nas", u"10.0.0.1"), 1);
    const BYTE byte = 1;
    // A subkey below the entry makes the delete remove a tree rather than a single key.
    SetRawValue(u"Comm\\Tcpip\\Hosts\\nas\\below", u"x", &byte, 1);

    DeleteHostEntry(u"Hosts", u"NAS");
    EXPECT_TRUE(Rows(u"Hosts").empty());
    EXPECT_FALSE(KeyExists(u"Comm\\Tcpip\\Hosts\\nas\\below"));
    EXPECT_EQ(Rows(u"HostsInactive").size(), 1u);

    // An absent host and an absent set are both passed over without a message, and the other set
    // stays as it was.
    DeleteHostEntry(u"Hosts", u"nobody");
    DeleteHostEntry(u"NoSuchSet", u"nas");
    EXPECT_EQ(Rows(u"HostsInactive").size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

// The result answers whether the host is absent afterwards, not whether this call removed it. A
// host or set that never existed gives 1, a delete that storage refuses gives 0, and so does a
// name that cannot be a key name.
TEST_F(HostStoreTest, DeleteSaysWhetherTheHostIsGone)
{
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"kept", u"10.0.0.1"), 1);
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"gone", u"10.0.0.2"), 1);
    // Both entries must be in storage before it is protected, so that the refusals below concern
    // the delete and not the setup.
    wce::registry::CommitNow();
    wce::registry::ProtectStorage(ERROR_WRITE_PROTECT);
    struct Case {
        const char16_t *set, *name;
        int result;
    };
    for (const Case &c : {Case{u"Hosts", u"kept", 0}, // refused: still there
                          Case{u"Hosts", u"nobody", 1}, Case{u"NoSuchSet", u"kept", 1},
                          Case{u"Hosts", u"", 0}, Case{u"Hosts", u"kept\\", 0}})
        EXPECT_EQ(DeleteHostEntry(c.set, c.name), c.result)
            << testing::PrintToString(std::u16string(c.set) + u"\\" + c.name);
    wce::registry::ProtectStorage(0);
    EXPECT_EQ(DeleteHostEntry(u"Hosts", u"GONE"), 1);
    EXPECT_EQ(Rows(u"Hosts"), (std::vector<HostRow>{{0, u"kept", u"10.0.0.1"}}));
}

// A device with `room` bytes beyond what the registry's pending changes need.
static int WriteWithRoom(int64_t room, const char16_t *set, const char16_t *name)
{
    // Storage is filled first and the allowance set second, so that room counts only the bytes
    // left for this one write.
    wce::registry::FillStorage();
    wce::registry::LimitStorageSpace(room);
    int written = WriteHostEntry(set, name, u"10.0.0.7");
    // Passing -1 lifts the limit again, so the caller's later deletes and commits are not short of
    // room.
    wce::registry::LimitStorageSpace(-1);
    return written;
}

// Finds the smallest room at which a new entry can be written, then tries up to 400 byte counts
// just below it. A failed write must remove a key it has created itself, but must leave a key that
// was there before.
TEST_F(HostStoreTest, AWriteThatRunsOutOfRoomLeavesNoKeyOfItsOwn)
{
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"old", u"10.0.0.1"), 1);
    // The subkey shows whether a failed rewrite of "old" wrongly cleans up a key it did not
    // create.
    SetRawValue(u"Comm\\Tcpip\\Hosts\\old\\below", u"x", nullptr, 0);
    wce::registry::CommitNow();

    // The least room at which a new entry is written.
    int64_t low = 0, high = 1 << 22;
    ASSERT_EQ(WriteWithRoom(high, u"Hosts", u"new"), 1);
    // Bisection: the write succeeds at high and is taken to fail at low. With 0 and 4194304 the
    // first middle is 2097152; one bound moves there each time, until high is low + 1 and so the
    // least room that works.
    while (high - low > 1) {
        int64_t mid = (low + high) / 2;
        // This holds after a failed attempt too, because deleting an absent host returns 1.
        // Deleting and committing give each attempt the same starting state.
        ASSERT_EQ(DeleteHostEntry(u"Hosts", u"new"), 1);
        wce::registry::CommitNow();
        (WriteWithRoom(mid, u"Hosts", u"new") ? high : low) = mid;
    }
    ASSERT_EQ(DeleteHostEntry(u"Hosts", u"new"), 1);
    wce::registry::CommitNow();

    // Below it, at every byte, the key goes as it came; an entry that was
    // there keeps its key and everything in it, written or not.
    int keysCreated = 0;
    // With high at 1000 this would try 600 to 999; a high below 400 starts at 0 instead of going
    // negative.
    for (int64_t room = std::max<int64_t>(high - 400, 0); room < high; room++) {
        wce::registry::CommitNow();
        ASSERT_EQ(WriteWithRoom(room, u"Hosts", u"new"), 0) << room;
        EXPECT_FALSE(KeyExists(u"Comm\\Tcpip\\Hosts\\new")) << room;
        // The result is ignored because replacing an existing address may or may not fit in this
        // room. Only the survival of the subkey matters.
        WriteWithRoom(room, u"Hosts", u"old");
        EXPECT_TRUE(KeyExists(u"Comm\\Tcpip\\Hosts\\old\\below")) << room;
        HKEY key = nullptr;
        DWORD disposition = 0;
        // Under the same allowance a bare key is created, to learn whether this room suffices for
        // a key although it did not suffice for a whole entry.
        wce::registry::FillStorage();
        wce::registry::LimitStorageSpace(room);
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\Hosts\\probe", 0, nullptr, 0, 0,
                           nullptr, &key, &disposition) == ERROR_SUCCESS) {
            keysCreated++;
            RegCloseKey(key);
            RegDeleteKey(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\Hosts\\probe");
        }
        wce::registry::LimitStorageSpace(-1);
    }
    // Without one such room, no write would have failed between creating its key and storing the
    // address, and the checks for a leftover key would have proved nothing.
    EXPECT_GT(keysCreated, 0) << "some room below the write's made its key, not its address";
    ASSERT_EQ(Rows(u"Hosts").size(), 1u);
    EXPECT_EQ(Rows(u"Hosts")[0].name, u"old");
}

// Skipped entries still use up an index: b-six and c-none are 1 and 2, so d-short is reported as
// 3. A value longer than four bytes or a missing ipaddr skips the entry, while a shorter one is
// filled up with zeros, 9 and 8 giving 9.8.0.0.
TEST_F(HostStoreTest, EnumerationPassesOverUnreadableEntriesAndCountsTheirIndexes)
{
    const std::u16string set = u"Comm\\Tcpip\\Hosts\\";
    const BYTE six[6] = {1, 2, 3, 4, 5, 6};
    const BYTE two[2] = {9, 8};
    const BYTE top[4] = {255, 128, 0, 7};
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"a-first", u"10.0.0.1"), 1);
    SetRawValue(set + u"b-six", u"ipaddr", six, 6);
    SetRawValue(set + u"c-none", u"other", six, 4);
    SetRawValue(set + u"d-short", u"ipaddr", two, 2);
    SetRawValue(set + u"e-top", u"ipaddr", top, 4);
    // The capital F sorts after e-top because key order ignores case; by character code it would
    // come first.
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"F-last", u"1.2.3.4"), 1);

    EXPECT_EQ(Rows(u"Hosts"), (std::vector<HostRow>{{0, u"a-first", u"10.0.0.1"},
                                                    {3, u"d-short", u"9.8.0.0"},
                                                    {4, u"e-top", u"255.128.0.7"},
                                                    {5, u"F-last", u"1.2.3.4"}}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HostStoreTest, NamesTooLongForTheBufferArePassedOverAtAnyIndex)
{
    const std::u16string set = u"Comm\\Tcpip\\Hosts\\";
    const BYTE address[4] = {10, 0, 0, 9};
    // These lengths sit on both sides of the limit: 127 characters are still reported, 128 are
    // not. The long names fall at index 0 and 2, so the walk has to go on after a skipped entry at
    // the start as well as in the middle.
    std::u16string longest(127, u'm'), tooLong(128, u'a'), tooLongLater(200, u'c');
    SetRawValue(set + tooLong, u"ipaddr", address, 4); // sorts first: index 0
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"b", u"10.0.0.2"), 1);
    ASSERT_EQ(WriteHostEntry(u"Hosts", longest.c_str(), u"10.0.0.3"), 1);
    SetRawValue(set + tooLongLater, u"ipaddr", address, 4); // between b and m
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"zz-after", u"10.0.0.4"), 1);

    EXPECT_EQ(Rows(u"Hosts"), (std::vector<HostRow>{{1, u"b", u"10.0.0.2"},
                                                    {3, longest, u"10.0.0.3"},
                                                    {4, u"zz-after", u"10.0.0.4"}}));
}

TEST_F(HostStoreTest, EnumerationEndsWhenTheSetKeyVanishesDuringTheWalk)
{
    for (const char16_t *name : {u"a", u"b", u"c", u"d"})
        ASSERT_EQ(WriteHostEntry(u"Hosts", name, u"10.0.0.1"), 1);
    // Static because the callback captures nothing and could not reach a local variable. It is set
    // to 0 separately so that a repeated run in the same process starts afresh.
    static int visits;
    visits = 0;
    EnumerateHostSet(
        W(u"Hosts"),
        [](DWORD, LPCWSTR, LPCWSTR, LPARAM) {
            if (++visits > 1)
                return;
            HKEY tcpip = nullptr;
            ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip", 0, 0, &tcpip),
                      ERROR_SUCCESS);
            // Takes the set and its four entries away while the walk is on the first. The walk
            // must then stop, neither reporting b, c and d nor looping on the error.
            RegDeleteKey(tcpip, u"Hosts");
            RegCloseKey(tcpip);
        },
        0);
    EXPECT_EQ(visits, 1);
}

TEST_F(HostStoreTest, EntriesSurviveTheProgramsExit)
{
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"nas", u"192.168.1.10"), 1);
    ASSERT_EQ(WriteHostEntry(u"HostsInactive", u"old", u"192.168.1.11"), 1);
    DeleteHostEntry(u"HostsInactive", u"old");
    ASSERT_EQ(WriteHostEntry(u"HostsInactive", u"parked", u"192.168.1.12"), 1);
    // Closing the hive stands for the program's exit. The reads below then have to come from the
    // database file, and they cover a delete as well as the writes.
    wce::registry::CloseHive();
    ASSERT_TRUE(std::filesystem::exists(m_device / "registry.db"));

    EXPECT_EQ(Rows(u"Hosts"), (std::vector<HostRow>{{0, u"nas", u"192.168.1.10"}}));
    EXPECT_EQ(Rows(u"HostsInactive"), (std::vector<HostRow>{{0, u"parked", u"192.168.1.12"}}));
}

} // namespace
