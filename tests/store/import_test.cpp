// Importing \HOSTS from the device's file store into the active set.
#include "store_fixture.h"

#include "device/device.h"

#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{

// Runs ImportHostsFile on files with chosen bytes and compares three results: the return value,
// the messages in order, and the entries left in the registry. A test normally writes HOSTS into
// the device's file store, imports it and reads the sets back as "name=address" texts. A return of
// 1 means that the file could be read, even if nothing was imported; the success message appears
// only when at least one host was written.
const char16_t kProperAddress[] = u"Please enter a proper IP address!";

class ImportTest : public StoreTest
{
  protected:
    // Replaces an earlier file of that name. The stream is a temporary, so the file is flushed and
    // closed before the import opens it, and binary mode keeps line ends and zero bytes as given.
    void WriteHostsFile(const std::string &bytes)
    {
        std::ofstream(wce::device::FileStoreRoot() / "HOSTS", std::ios::binary) << bytes;
    }
    // Leaves the index out and lists entries in registry order, which is by name and not by their
    // place in the file.
    static std::vector<std::u16string> Names(const char16_t *setKeyName)
    {
        std::vector<std::u16string> names;
        for (const HostRow &row : Rows(setKeyName))
            names.push_back(row.name + u"=" + row.address);
        return names;
    }
};

// UTF-16 of ASCII text, with its byte-order mark.
std::string Utf16(const std::string &text, bool bigEndian)
{
    // Each character is widened with a zero byte, which is right for ASCII only: "A" becomes 00 41
    // in big endian and 41 00 in little endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        if (bigEndian)
            out += '\0';
        out += c;
        if (!bigEndian)
            out += '\0';
    }
    return out;
}

// Expects bare line feeds; text that already has CR LF would get a second carriage return.
std::string Crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST_F(ImportTest, AMissingFileShowsItsMessageAndTouchesNothing)
{
    // A file that cannot be opened is the case that returns 0, and its message quotes the path as
    // the caller gave it.
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 0);
    ASSERT_EQ(wce::MessageBoxHistory().size(), 1u);
    const wce::MessageBoxRecord &box = wce::MessageBoxHistory()[0];
    EXPECT_EQ(box.text, u"Cannot open file '\\HOSTS'!");
    EXPECT_EQ(box.owner, hwndMainDlg);
    EXPECT_EQ(box.caption, u"Ferrowyn");
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(KeyExists(u"Comm"));
}

// A FIFO would wait for a writer and a device node never ends: neither is
// a hosts file, and the import says so at once.
TEST_F(ImportTest, WhatIsNoFileGivesTheMessageAtOnce)
{
    const std::filesystem::path hosts = wce::device::FileStoreRoot() / "HOSTS";
    std::filesystem::create_directories(hosts.parent_path());
    ASSERT_EQ(mkfifo(hosts.c_str(), 0600), 0);
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 0);
    // The name must be free again before mknod can use it.
    std::filesystem::remove(hosts);
    // Making a device node usually needs privileges. Where it fails that half is skipped, and one
    // message is expected instead of two.
    bool madeNode = mknod(hosts.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    if (madeNode) {
        EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 0);
    }
    std::vector<std::u16string> expected(madeNode ? 2 : 1, u"Cannot open file '\\HOSTS'!");
    EXPECT_EQ(Messages(), expected);
    EXPECT_FALSE(KeyExists(u"Comm"));
}

// Empty files, comments, blank lines and a lone token without a host name are passed over
// silently, yet the import returns 1. The last text shows that a UTF-8 mark does not hide the #
// that opens a comment.
TEST_F(ImportTest, FilesWithNothingToImportShowNoMessage)
{
    for (const char *text : {"", "# only\n#comments\n", "\n\n   \n\t\n", "lonely-token\n",
                             "\xEF\xBB\xBF# marked comment\n"}) {
        WriteHostsFile(text);
        EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1) << text;
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Rows(u"Hosts").empty());
}

// Only the first name after an address is stored, so printer.lan leaves no entry and is not
// counted. A tab separates as well as a space does.
TEST_F(ImportTest, ThreeValidLinesGiveOneMessage)
{
    WriteHostsFile("# static hosts\n"
                   "192.168.1.10 nas\n"
                   "10.0.0.5 printer printer.lan\n"
                   "\n"
                   "10.0.0.6\tscanner\n");
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    ASSERT_EQ(wce::MessageBoxHistory().size(), 1u);
    EXPECT_EQ(wce::MessageBoxHistory()[0].text, u"Successfully imported 3 hosts!");
    EXPECT_EQ(wce::MessageBoxHistory()[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(Names(u"Hosts"), (std::vector<std::u16string>{
                                   u"nas=192.168.1.10", u"printer=10.0.0.5", u"scanner=10.0.0.6"}));
}

// Sixteen lines here are tried as hosts. Five have IPv6 addresses, and the indented hash line is
// read as address "#" with name "indented", because a comment must have its # in the first column.
// These six are refused and the other ten are written.
const char kRealHostsFile[] =
    "# Title: a blocklist of the usual shape\n"
    "#\n"
    "# This hosts file is a merged collection of hosts from reputable sources,\n"
    "# with a dash of crowd sourcing via GitHub\n"
    "#\n"
    "# Date: 18 December 2026 09:00:00 (UTC)\n"
    "# Number of unique domains: 6\n"
    "#\n"
    "# ===============================================================\n"
    "\n"
    "127.0.0.1 localhost\n"
    "127.0.0.1 localhost.localdomain\n"
    "127.0.0.1 local\n"
    "255.255.255.255 broadcasthost\n"
    "::1 localhost\n"
    "::1 ip6-localhost ip6-loopback\n"
    "fe80::1%lo0 localhost\n"
    "ff00::0 ip6-localnet\n"
    "ff02::1 ip6-allnodes\n"
    "0.0.0.0 0.0.0.0\n"
    "\n"
    "# Custom host records are listed here.\n"
    "\n"
    "# End of custom host records.\n"
    "# Start StevenBlack\n"
    "\n"
    "#=====================================\n"
    "# Title: Hosts contributed by someone\n"
    "0.0.0.0 ads.example.com\n"
    "0.0.0.0 tracker.example.net # a trailing comment\n"
    "0.0.0.0\tpixel.example.org\tpixel-alias.example.org\n"
    "  # indented hash: not a comment\n"
    "10.1.2.3 #hash-name\n"
    "0.0.0.0 ADS.example.com\n";

TEST_F(ImportTest, ARealLookingHostsFile)
{
    WriteHostsFile(kRealHostsFile);
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    // Each refused line shows its own message during the import, so the six come before the
    // summary.
    std::vector<std::u16string> expected(6, kProperAddress);
    expected.push_back(u"Successfully imported 10 hosts!");
    EXPECT_EQ(Messages(), expected);
    // Ten writes leave nine entries: ADS.example.com rewrites ads.example.com, whose spelling
    // stays.
    EXPECT_EQ(Names(u"Hosts"), (std::vector<std::u16string>{
                                   u"#hash-name=10.1.2.3",
                                   u"0.0.0.0=0.0.0.0",
                                   u"ads.example.com=0.0.0.0",
                                   u"broadcasthost=255.255.255.255",
                                   u"local=127.0.0.1",
                                   u"localhost=127.0.0.1",
                                   u"localhost.localdomain=127.0.0.1",
                                   u"pixel.example.org=0.0.0.0",
                                   u"tracker.example.net=0.0.0.0",
                               }));
}

TEST_F(ImportTest, EncodingsAndLineEndsReadAlike)
{
    // The last line has no line end, and two tabs stand before the alias; both must read the same
    // in every encoding.
    const std::string text = "# hosts\n192.168.1.10 nas\n10.0.0.5\tprinter\t\talias\n"
                             "10.0.0.6 scanner";
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"UTF-8", text},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text},
        {"Windows line ends", Crlf(text)},
        {"UTF-16 little endian", Utf16(Crlf(text), false)},
        {"UTF-16 big endian", Utf16(text, true)},
    };
    for (const Case &c : cases) {
        wce::ClearMessageBoxHistory();
        // The previous encoding left the same three hosts, which would otherwise satisfy the check
        // even if this import wrote nothing.
        DeleteHostEntry(u"Hosts", u"nas");
        DeleteHostEntry(u"Hosts", u"printer");
        DeleteHostEntry(u"Hosts", u"scanner");
        WriteHostsFile(c.bytes);
        EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1) << c.what;
        EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Successfully imported 3 hosts!"})
            << c.what;
        EXPECT_EQ(Names(u"Hosts"),
                  (std::vector<std::u16string>{u"nas=192.168.1.10", u"printer=10.0.0.5",
                                               u"scanner=10.0.0.6"}))
            << c.what;
    }
}

// A line is kept up to 255 characters and the rest is thrown away up to the line end. If the rest
// were read as a line of its own, the long comment would yield the host from-a-comment, whose
// address starts at offset 301.
TEST_F(ImportTest, OverlongLinesAreOneLineEach)
{
    std::string longComment =
        std::string(1, '#') + std::string(300, ' ') + "1.2.3.4 from-a-comment\n";
    // The name would be cut at the 255th character: passed over, not shortened.
    std::string cutName = "1.2.3.4" + std::string(240, ' ') + "cut-name-xxxxxxxxxx\n";
    // A complete host with a long trailing comment still counts.
    std::string longTail = "1.2.3.5 kept # " + std::string(400, 'x') + " 9.9.9.9 tail\n";
    // Exactly 255 characters and the line end: the next line is a line of its own.
    std::string exact = "1.2.3.6 exact" + std::string(255 - 13, ' ') + "\n1.2.3.7 next\n";
    // In cutName the name begins at offset 247, so only its first 8 characters, "cut-name", lie
    // within the 255. Storing them would create a host the file does not mention. The line exact
    // is 13 characters plus 242 spaces, just 255, and must not swallow the line after it.
    WriteHostsFile(longComment + cutName + longTail + exact);
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    EXPECT_EQ(Names(u"Hosts"),
              (std::vector<std::u16string>{u"exact=1.2.3.6", u"kept=1.2.3.5", u"next=1.2.3.7"}));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Successfully imported 3 hosts!"});
}

TEST_F(ImportTest, TokensLongerThanTheTextCapacityPassTheLineOver)
{
    std::string longest(127, 'n');
    WriteHostsFile("1.2.3.4 " + std::string(128, 'a') + "\n" + std::string(121, '0') +
                   "1.2.3.4 too-long-address\n" + //
                   "1.2.3.5 " + longest + "\n" + "1.2.3.6 " + std::string(128, 'b') + " alias\n");
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    EXPECT_EQ(Names(u"Hosts"),
              std::vector<std::u16string>{std::u16string(127, u'n') + u"=1.2.3.5"});
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Successfully imported 1 hosts!"});
}

TEST_F(ImportTest, OnlyTheActiveSetIsWrittenAndLaterLinesWin)
{
    ASSERT_EQ(WriteHostEntry(u"HostsInactive", u"nas", u"10.0.0.1"), 1);
    ASSERT_EQ(WriteHostEntry(u"Hosts", u"printer", u"10.0.0.2"), 1);
    WriteHostsFile("192.168.1.10 NAS\n192.168.1.20 printer\n192.168.1.30 Printer\n");
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    // The count is of lines written, not of distinct hosts: printer is written twice and its
    // second address stays. It keeps its lower-case spelling from the entry made before the
    // import.
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Successfully imported 3 hosts!"});
    EXPECT_EQ(Names(u"Hosts"),
              (std::vector<std::u16string>{u"NAS=192.168.1.10", u"printer=192.168.1.30"}));
    EXPECT_EQ(Names(u"HostsInactive"), std::vector<std::u16string>{u"nas=10.0.0.1"});
}

// The two bad addresses show a message each, while the name with a backslash is refused silently.
// The return value is still 1, since the file itself was read.
TEST_F(ImportTest, RefusedLinesAreNotCounted)
{
    WriteHostsFile("::1 localhost\n300.1.2.3 typo\n1.2.3.4 a\\b\n");
    EXPECT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>(2, kProperAddress))
        << "no success message when nothing was written";
    EXPECT_TRUE(Rows(u"Hosts").empty());
}

TEST_F(ImportTest, ImportedHostsAreInTheDatabaseAfterExit)
{
    WriteHostsFile("192.168.1.10 nas\n");
    ASSERT_EQ(ImportHostsFile(u"\\HOSTS"), 1);
    // Saving is left to the exit hooks; the test neither commits nor closes the registry itself
    // before it reads the entry back.
    wce::device::RunExitHooks();
    EXPECT_EQ(Names(u"Hosts"), std::vector<std::u16string>{u"nas=192.168.1.10"});
}

} // namespace
