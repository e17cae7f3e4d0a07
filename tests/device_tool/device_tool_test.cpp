// The device tool: .reg export and import between devices, refusal while
// the hive is held, reset only when confirmed, files in and out.
#include <windows.h>

#include "scenario/registry_listing.h"
#include "registry/registry_service.h"
#include "scratch_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 for a child that a signal ended, which no expected exit status equals.
    int status = -1;
    std::string out, err;
};

// A file that can't be opened reads as an empty string, so tests that care whether a file is there
// ask fs::exists.
std::string ReadAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Binary mode keeps CR LF and marks as given. The stream closes on return, so the bytes are in the
// file before a tool started afterwards opens it.
void WriteAll(const fs::path &file, const std::string &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs the tool on the device FERROWYN_DEVICE names, `input` on its stdin.
Outcome RunTool(std::vector<std::string> args, const std::string &input = "")
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/device-tool-run-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    fs::path in = fs::path(dir) / "in", out = fs::path(dir) / "out", err = fs::path(dir) / "err";
    // Written even when `input` is empty: the tool then meets the end of its input at once instead
    // of waiting on the terminal of the test run.
    WriteAll(in, input);
    args.insert(args.begin(), DEVICE_TOOL);
    // Output goes to files, not pipes. The parent only waits and reads afterwards, and a pipe that
    // filled up would leave both processes waiting for each other.
    pid_t pid = fork();
    if (pid == 0) {
        int fdIn = open(in.c_str(), O_RDONLY);
        int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fdIn, 0);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        // The pointers lead into the strings of `args`, which must stay unchanged until execv; the
        // null pointer marks the end of the list.
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process, and 127 can't be mistaken for the tool's own 0
        // or 1.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Read only after waitpid, when the child has finished writing, and before the directory is
    // removed.
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    fs::remove_all(dir);
    return outcome;
}

// Creates the key, with any parents it lacks, or opens it if it exists. `data` is stored as raw
// bytes, so the caller supplies terminators and byte order. A failed ASSERT leaves only this
// function; the calling test runs on.
void SetValue(const std::u16string &path, const std::u16string &name, DWORD type,
              const std::string &data)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type,
                             reinterpret_cast<const BYTE *>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Gives the bytes of a string value with its terminating null: "one" becomes 8 bytes with two-byte
// units.
std::string Text(const std::u16string &text)
{
    return std::string(reinterpret_cast<const char *>(text.c_str()),
                       (text.size() + 1) * sizeof(WCHAR));
}

std::string Ipaddr(int a, int b, int c, int d)
{
    return std::string{char(a), char(b), char(c), char(d)};
}

// Hosts with names beyond ASCII (Latin, CJK, beyond the BMP, a control
// character) and values of every type the registry keeps.
void SeedDevice()
{
    const std::u16string active = u"Comm\\Tcpip\\Hosts\\";
    const std::u16string inactive = u"Comm\\Tcpip\\HostsInactive\\";
    SetValue(active + u"router", u"ipaddr", REG_BINARY, Ipaddr(192, 168, 1, 1));
    SetValue(active + u"café.example", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 2));
    SetValue(active + u"日本.example", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 3));
    SetValue(inactive + u"\U0001D518nicode", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 4));
    SetValue(inactive + u"esc\x1b[31mred", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 5));
    const std::u16string notes = active + u"router";
    // An empty name addresses the key's default value.
    SetValue(notes, u"", REG_SZ, Text(u"the unnamed one"));
    SetValue(notes, u"note", REG_SZ, Text(u"\"quoted\" \\ and ünïcode 日本"));
    SetValue(notes, u"lines", REG_SZ, Text(u"one\r\ntwo"));
    // Little endian, so this is 42. The explicit length keeps the NULs, at which a plain literal
    // would end.
    SetValue(notes, u"count", REG_DWORD, std::string("\x2a\0\0\0", 4));
    // Two bytes under a type that normally has four: the round trip has to bring back the length
    // as well as the type.
    SetValue(notes, u"short dword", REG_DWORD, std::string("\x01\x02", 2));
    SetValue(notes, u"path", REG_EXPAND_SZ, Text(u"%WINDIR%\\hosts"));
    // Nine units: "one" and "two", each with its null, and the null that closes the list.
    std::u16string multi(u"one\0two\0\0", 9);
    SetValue(
        notes, u"list", REG_MULTI_SZ,
        std::string(reinterpret_cast<const char *>(multi.data()), multi.size() * sizeof(WCHAR)));
    SetValue(notes, u"qword", 11, std::string("\1\2\3\4\5\6\7\x08", 8));
    SetValue(notes, u"empty", REG_BINARY, "");
    SetValue(notes, u"long", REG_BINARY, std::string(300, '\x5a'));
    SetValue(active + u"router\\below", u"deeper", REG_DWORD, std::string("\x07\0\0\0", 4));
    // SetValue can't leave a key without values, so this one is created directly. The hosts
    // command shows it with '-' for its address.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (inactive + u"no values").c_str(), 0, nullptr, 0,
                              0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Lies outside both host sets, so an export must leave it out.
    SetValue(u"Software\\Elsewhere", u"kept", REG_DWORD, std::string("\1\0\0\0", 4));
    // The tool is another process and sees only what has been stored.
    ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The device's registry listing, read in this process, which then lets go of the hive.
std::vector<std::string> Listing()
{
    // The order matters to the callers: as long as this process holds the hive, the tool refuses
    // to work. Closing it also makes the next call read what the tool has stored meanwhile.
    std::vector<std::string> lines = wce::driver::DescribeHostSets();
    wce::registry::CloseHive();
    return lines;
}

TEST(DeviceTool, ExportImportRoundTripGivesTheSameRegistry)
{
    // Holds only the exchanged files. It is declared out here because the file must outlive the
    // source device, which ends with the inner block.
    test_support::ScratchDevice work("device-tool-files");
    fs::path file = work.Base() / "hosts.reg";
    std::vector<std::string> original;
    std::string exported;
    {
        test_support::ScratchDevice source("device-tool-source");
        SeedDevice();
        // Taken before the tool runs, both to have the comparison and to release the hive that
        // SeedDevice opened.
        original = Listing();
        Outcome outcome = RunTool({"export-reg", file.string()});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        exported = ReadAll(file);
    }
    ASSERT_GE(exported.size(), 2u);
    EXPECT_EQ(exported.substr(0, 2), "\xFF\xFE"); // UTF-16 with its byte-order mark
    test_support::ScratchDevice target("device-tool-target");
    Outcome outcome = RunTool({"import-reg", file.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Import reports each key outside the host sets on stderr, so silence shows that the export
    // did not carry Software\\Elsewhere.
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Listing(), original);
    // And out again: the same file, byte for byte.
    fs::path again = work.Base() / "again.reg";
    ASSERT_EQ(RunTool({"export-reg", again.string()}).status, 0);
    EXPECT_EQ(ReadAll(again), exported);
}

// Hosts come sorted by name within each set, not by address. The key below router is no host and
// gets no line, and the escape character in a name is printed as the text \\x1b, so it can't act
// on a terminal.
TEST(DeviceTool, HostsListsBothSetsAsPlainLines)
{
    test_support::ScratchDevice device("device-tool-hosts");
    SeedDevice();
    // Seeding leaves the hive open in this process, and the tool would refuse to run.
    wce::registry::CloseHive();
    Outcome outcome = RunTool({"hosts"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Hosts 10.0.0.2 café.example\n"
                           "Hosts 192.168.1.1 router\n"
                           "Hosts 10.0.0.3 日本.example\n"
                           "HostsInactive 10.0.0.5 esc\\x1b[31mred\n"
                           "HostsInactive - no values\n"
                           "HostsInactive 10.0.0.4 \U0001D518nicode\n");
}

TEST(DeviceTool, Regedit4RefusesNamesItCannotCarry)
{
    test_support::ScratchDevice device("device-tool-ansi");
    SeedDevice();
    wce::registry::CloseHive();
    fs::path file = device.Base() / "ansi.reg";
    // The seeded names include 日本 and U+1D518, which code page 1252 lacks.
    Outcome outcome = RunTool({"export-reg", "--regedit4", file.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("REGEDIT4 (code page 1252) cannot carry"), std::string::npos)
        << outcome.err;
    // The refusal must come before the output file is created, so no partial export is left
    // behind.
    EXPECT_FALSE(fs::exists(file));
}

TEST(DeviceTool, Regedit4RoundTripOfWhatItCarries)
{
    test_support::ScratchDevice work("device-tool-ansi-files");
    fs::path file = work.Base() / "ansi.reg";
    std::vector<std::string> original;
    {
        test_support::ScratchDevice source("device-tool-ansi-source");
        SetValue(u"Comm\\Tcpip\\Hosts\\café", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 1));
        SetValue(u"Comm\\Tcpip\\Hosts\\café", u"note", REG_SZ, Text(u"€ and ü"));
        // Four units plus the null that Text adds make a, 0, b, 0, 0: a one-letter pair of strings
        // and the null that closes the list.
        SetValue(u"Comm\\Tcpip\\Hosts\\café", u"list", REG_MULTI_SZ,
                 Text(std::u16string(u"a\0b\0", 4)));
        ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
        original = Listing();
        Outcome outcome = RunTool({"export-reg", "--regedit4", file.string()});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
    std::string bytes = ReadAll(file);
    EXPECT_EQ(bytes.substr(0, 10), "REGEDIT4\r\n");
    EXPECT_NE(bytes.find("caf\xE9"), std::string::npos); // code page 1252
    // In code page 1252 the euro sign is the single byte 80 and ü is FC.
    EXPECT_NE(bytes.find("\"note\"=\"\x80 and \xFC\""), std::string::npos);
    test_support::ScratchDevice target("device-tool-ansi-target");
    ASSERT_EQ(RunTool({"import-reg", file.string()}).status, 0);
    EXPECT_EQ(Listing(), original);
}

TEST(DeviceTool, ImportTakesOnlyTheHostKeysAndHonoursDeletions)
{
    test_support::ScratchDevice device("device-tool-import");
    SetValue(u"Comm\\Tcpip\\Hosts\\gone", u"ipaddr", REG_BINARY, Ipaddr(1, 1, 1, 1));
    // Gives the deleted key a child, so removing it has to take the whole subtree.
    SetValue(u"Comm\\Tcpip\\Hosts\\gone\\below", u"x", REG_DWORD, std::string(4, '\0'));
    SetValue(u"Comm\\Tcpip\\Hosts\\kept", u"ipaddr", REG_BINARY, Ipaddr(2, 2, 2, 2));
    SetValue(u"Comm\\Tcpip\\Hosts\\kept", u"old", REG_DWORD, std::string(4, '\0'));
    SetValue(u"Software\\Other", u"x", REG_DWORD, std::string(4, '\0'));
    wce::registry::CloseHive();
    fs::path file = device.Base() / "change.reg";
    // Keys match in any case: GONE removes gone. "old"=- deletes one value, hex(5) stores the
    // bytes under type 5, and a backslash at the end of a line continues the hex list on the next,
    // so the new address has four bytes.
    WriteAll(file, "REGEDIT4\r\n\r\n"
                   "[-HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\GONE]\r\n"
                   "[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\kept]\r\n"
                   "\"old\"=-\r\n"
                   "\"new\"=hex(5):25,00\r\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                   "\"x\"=-\r\n"
                   "[-HKEY_LOCAL_MACHINE\\Comm]\r\n"
                   "[hkey_local_machine\\comm\\tcpip\\hostsinactive\\new]\r\n"
                   "\"ipaddr\"=hex:03,03,03,\\\r\n"
                   "  03\r\n");
    Outcome outcome = RunTool({"import-reg", file.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err,
              "ferrowyn-device: line 7: [HKEY_LOCAL_MACHINE\\Software\\Other] is not below "
              "HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts or HostsInactive; left out\n"
              "ferrowyn-device: line 9: [-HKEY_LOCAL_MACHINE\\Comm] is not below "
              "HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts or HostsInactive; left out\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{
                             "Hosts",
                             "Hosts\\kept ipaddr binary 02020202",
                             "Hosts\\kept new type5 2500",
                             "HostsInactive",
                             "HostsInactive\\new ipaddr binary 03030303",
                         }));
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, 0, &other), ERROR_SUCCESS);
    DWORD size = 0;
    // With no data buffer this asks only for the size, which is enough to show that the value
    // survived its "x"=- line.
    EXPECT_EQ(RegQueryValueExW(other, u"x", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(other);
    wce::registry::CloseHive();
}

TEST(DeviceTool, AFileWithAFaultChangesNothing)
{
    test_support::ScratchDevice device("device-tool-fault");
    SeedDevice();
    std::vector<std::string> before = Listing();
    struct Case {
        std::string bytes, message;
    };
    // Each file starts with a good key: a fault further down keeps that one out too.
    const std::string good = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\first]\r\n"
                             "\"ipaddr\"=hex:01,02,03,04\r\n";
    for (const Case &c : std::vector<Case>{
             {"hosts\r\n", "line 1: not a registry file"},
             {good + "\"ipaddr\"=hex:0g\r\n",
              "line 4: hex data that is not a list of two-digit bytes"},
             {"REGEDIT4\r\n\"v\"=dword:1\r\n", "line 2: a value before the first key"},
             {good + "\"v\"=dword:123456789\r\n",
              "line 4: a dword that is not one to eight hex digits"},
             {good + "\"v=\"x\"\r\n", "line 4: a value name without '='"},
             {good + "[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\a\r\n",
              "line 4: a key line without its closing ']'"},
             {good + "\"v\"=hex:01,\\\r\n", "line 4: hex data continued past the end of the file"},
             {good + "\"v\"=\"a\\qb\"\r\n", "line 4: an unknown escape"},
             {"\xFF\xFE" + std::string("R\0E\0G\0"), "the file ends in half"},
         }) {
        fs::path file = device.Base() / "bad.reg";
        WriteAll(file, c.bytes);
        Outcome outcome = RunTool({"import-reg", file.string()});
        EXPECT_EQ(outcome.status, 1) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("nothing was changed"), std::string::npos) << outcome.err;
        // Besides comparing, Listing closes the hive again, without which the tool would refuse
        // the next file for another reason.
        EXPECT_EQ(Listing(), before) << c.message;
    }
}

TEST(DeviceTool, ARunningCopyKeepsItsHive)
{
    test_support::ScratchDevice device("device-tool-busy");
    SeedDevice();
    // Called directly because Listing would close the hive, and the refusal depends on its being
    // held.
    std::vector<std::string> before = wce::driver::DescribeHostSets(); // the hive stays held
    fs::path file = device.Base() / "change.reg";
    WriteAll(file, "REGEDIT4\r\n[-HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts]\r\n");
    for (std::vector<std::string> args : {std::vector<std::string>{"import-reg", file.string()},
                                          {"reset"},
                                          {"hosts"},
                                          {"export-reg", (device.Base() / "out.reg").string()}}) {
        // The "yes" rules out a missing confirmation as the reason why reset fails. Commands that
        // only read, hosts and export-reg, are refused too.
        Outcome outcome = RunTool(args, "yes\n");
        EXPECT_EQ(outcome.status, 1) << args[0];
        EXPECT_NE(outcome.err.find("Ferrowyn is running on this device"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_FALSE(fs::exists(device.Base() / "out.reg"));
    // The first call still sees the hive held since the start and then closes it; the second has
    // to open it anew.
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Listing(), before); // and as stored
}

TEST(DeviceTool, ResetDoesNothingUnlessConfirmed)
{
    test_support::ScratchDevice device("device-tool-reset");
    SeedDevice();
    std::vector<std::string> before = Listing();
    fs::path hosts = device.Base() / "files" / "HOSTS";
    // A new device has no file store yet, so the directory is made by hand.
    fs::create_directories(hosts.parent_path());
    WriteAll(hosts, "10.0.0.1 a\n");
    // Only the exact line "yes" confirms: other case, a shortened answer, further words and an
    // input that ends at once all leave the device as it was.
    for (std::string answer : {"", "no\n", "y\n", "YES\n", "yes please\n"}) {
        Outcome outcome = RunTool({"reset"}, answer);
        EXPECT_EQ(outcome.status, 1) << answer;
        EXPECT_NE(outcome.err.find("Type yes to go on"), std::string::npos);
        EXPECT_NE(outcome.err.find("not confirmed; nothing was changed"), std::string::npos);
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(ReadAll(hosts), "10.0.0.1 a\n");
    }
    Outcome outcome = RunTool({"reset"}, "yes\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Not even the lines for the two sets remain, which a listing of existing but empty sets would
    // show.
    EXPECT_EQ(Listing(), std::vector<std::string>{});
    HKEY other = nullptr;
    // Reset clears the whole registry, not only the host keys.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, &other), ERROR_FILE_NOT_FOUND);
    wce::registry::CloseHive();
    EXPECT_FALSE(fs::exists(hosts.parent_path()));
}

TEST(DeviceTool, PutAndGetStayInsideTheFileStore)
{
    test_support::ScratchDevice device("device-tool-put");
    fs::path outside = device.Base() / "outside";
    fs::create_directories(outside);
    // A CR LF, a byte-order mark in mid-file, a control character and a bare LF: put and get must
    // copy them byte for byte, with no text conversion.
    WriteAll(outside / "hosts.txt", "10.0.0.1 a\r\n\xEF\xBB\xBFodd bytes \x01\n");
    // A new device has no file store: put makes it.
    Outcome put = RunTool({"put", (outside / "hosts.txt").string(), "\\HOSTS"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(ReadAll(device.Base() / "files" / "HOSTS"), ReadAll(outside / "hosts.txt"));
    // Stored as HOSTS and asked for in small letters, so get finds names in any case.
    Outcome get = RunTool({"get", "\\hosts", (outside / "back.txt").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(ReadAll(outside / "back.txt"), ReadAll(outside / "hosts.txt"));
    // Refused are paths that climb out, paths that don't start with a backslash, even HOSTS, which
    // exists as \\HOSTS, and a file in a directory that is not there, which put does not create.
    for (std::string path :
         {"\\..\\outside\\x", "\\..\\..\\etc\\passwd", "HOSTS", "/tmp/x", "\\missing\\file"}) {
        Outcome refused = RunTool({"put", (outside / "hosts.txt").string(), path});
        EXPECT_EQ(refused.status, 1) << path;
        // The first path would land exactly here if ".." were followed from the file store.
        EXPECT_FALSE(fs::exists(outside / "x"));
        Outcome notRead = RunTool({"get", path, (outside / "got").string()});
        EXPECT_EQ(notRead.status, 1) << path;
        // A get that fails must not leave an empty destination file.
        EXPECT_FALSE(fs::exists(outside / "got"));
    }
    // The path \\link\\x contains no "..", yet leads to outside/x through the link, so checking
    // the text of a path is not enough.
    fs::create_symlink(outside, device.Base() / "files" / "link");
    EXPECT_EQ(RunTool({"put", (outside / "hosts.txt").string(), "\\link\\x"}).status, 1);
    EXPECT_FALSE(fs::exists(outside / "x"));
}

} // namespace
