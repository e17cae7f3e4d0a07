// The device tool: .reg export and import between devices, refusal while
// the hive is held, reset only when confirmed, files in and out.
#include <windows.h>

#include "scenario/registry_listing.h"
#include "registry/registry_service.h"
#include "scratch_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// What one finished child process left behind. `status` is its exit code, and stays -1 when the
// process ended without exiting, as by a signal, so that a crash never equals an expected code.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The bytes are read unaltered, NULs and CR LF included. A file that cannot be opened reads as an
// empty string, so a test that cares whether a file exists asks `fs::exists` for that.
std::string ReadAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Truncation lets the same path be written again with shorter contents, as the loop over faulty
// files does. The stream closes on return, so the bytes are in the file before a child process
// opens it.
void WriteAll(const fs::path &file, const std::string &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs the program `args[0]` on the device FERROWYN_DEVICE names, `input`
// on its stdin.
Outcome Run(std::vector<std::string> args, const std::string &input = "")
{
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char dir[] = "/tmp/device-tool-run-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    fs::path in = fs::path(dir) / "in", out = fs::path(dir) / "out", err = fs::path(dir) / "err";
    // Input and both outputs go through files instead of pipes: the child can write as much as it
    // likes without blocking on a reader, and it meets end of file right after `input`.
    WriteAll(in, input);
    pid_t pid = fork();
    if (pid == 0) {
        // From here to `_exit` the code runs in the child. It inherits the environment, which is
        // how variables set by a test with setenv reach the program.
        int fdIn = open(in.c_str(), O_RDONLY);
        int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fdIn, 0);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        // execv wants an array of mutable char pointers closed by a null one. The pointers lead
        // into the strings of `args`, which stay alive in the child until the program replaces it.
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. `_exit` leaves out the exit handlers and buffered output
        // copied from the test process, which would otherwise run or be written a second time. 127
        // is the code shells use for a command that was not found.
        _exit(127);
    }
    int status = 0;
    // Waiting comes before reading: once the child has ended, its output files are complete. They
    // are read into the outcome before the folder holding them is removed.
    waitpid(pid, &status, 0);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    fs::remove_all(dir);
    return outcome;
}

// DEVICE_TOOL goes in front as `args[0]`, so a test writes just the command and its arguments.
// `args` is a copy, and the caller's vector, reused in messages such as `args[0]`, keeps its
// contents.
Outcome RunTool(std::vector<std::string> args, const std::string &input = "")
{
    args.insert(args.begin(), DEVICE_TOOL);
    return Run(args, input);
}

// The lines of stderr that the tool wrote as its own ("ferrowyn-device: ...").
std::vector<std::string> SaidLines(const std::string &err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // The prefix is 17 characters long, its closing blank included, so substr(17) keeps the
        // bare message. Lines without it, such as the usage text, are dropped.
        if (line.starts_with("ferrowyn-device: "))
            lines.push_back(line.substr(17));
    }
    return lines;
}

// The host list of the program itself on this device, one "SET ADDRESS
// NAME" a row, as the tool writes its hosts.
std::vector<std::string> ProgramHostList()
{
    char dir[] = "/tmp/device-tool-program-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    fs::path scenario = fs::path(dir) / "list.scn";
    // The script for the program: it starts, prints its list through `show`, and is then told to
    // exit, so that Run's wait comes to an end.
    WriteAll(scenario, "start\nshow\npress exit\nwait\n");
    setenv("FERROWYN_SCENARIO", scenario.c_str(), 1);
    Outcome outcome = Run({PROGRAM});
    // Unset at once, so that programs run later in this test process do not inherit the script.
    unsetenv("FERROWYN_SCENARIO");
    fs::remove_all(dir);
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    std::vector<std::string> rows;
    std::istringstream in(outcome.out);
    for (std::string line; std::getline(in, line);) {
        // A row looks like "  [x] NAME ADDRESS": the mark is at index 3, the closing bracket at 4
        // and the name starts at 6. The size test comes first because the indexing and substr(6)
        // rely on it.
        if (line.size() < 6 || line.substr(0, 3) != "  [" || line[4] != ']')
            continue;
        std::string rest = line.substr(6); // NAME ADDRESS, ending in " *" when selected
        if (rest.ends_with(" *"))
            rest.resize(rest.size() - 2);
        size_t blank = rest.rfind(' ');
        rows.push_back(std::string(line[3] == 'x' ? "Hosts " : "HostsInactive ") +
                       rest.substr(blank + 1) + " " + rest.substr(0, blank));
    }
    // Sorted as whole strings, so a comparison does not depend on the order in which the program
    // shows its rows; the caller sorts the tool's rows the same way.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Writes one value in this process, making the key and its missing parents first. `data` is the
// raw bytes to store, so strings come through Text to carry their terminator. The function returns
// void because the ASSERT macros need that; a failed one leaves this helper, not the test that
// called it. Nothing is flushed here: callers use RegFlushKey, CloseHive or Listing before another
// process is to see the value.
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

// The bytes of a registry string with its closing NUL, which c_str() guarantees to be there. With
// two-byte units, u"a" gives four bytes. NULs inside `text` are kept, since the length comes from
// size().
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
    // Counts in the tests below rest on these keys: Hosts with three hosts and one key below
    // `router`, and HostsInactive with two hosts and the key without values. That makes nine keys
    // and five hosts. A key added here changes those numbers.
    const std::u16string active = u"Comm\\Tcpip\\Hosts\\";
    const std::u16string inactive = u"Comm\\Tcpip\\HostsInactive\\";
    SetValue(active + u"router", u"ipaddr", REG_BINARY, Ipaddr(192, 168, 1, 1));
    SetValue(active + u"café.example", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 2));
    SetValue(active + u"日本.example", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 3));
    SetValue(inactive + u"\U0001D518nicode", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 4));
    SetValue(inactive + u"esc\x1b[31mred", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 5));
    const std::u16string notes = active + u"router";
    SetValue(notes, u"", REG_SZ, Text(u"the unnamed one"));
    SetValue(notes, u"note", REG_SZ, Text(u"\"quoted\" \\ and ünïcode 日本"));
    SetValue(notes, u"lines", REG_SZ, Text(u"one\r\ntwo"));
    SetValue(notes, u"count", REG_DWORD, std::string("\x2a\0\0\0", 4));
    // A REG_DWORD with two bytes instead of four: the round trip has to keep both its type and its
    // odd length, which a plain dword number could not express.
    SetValue(notes, u"short dword", REG_DWORD, std::string("\x01\x02", 2));
    SetValue(notes, u"path", REG_EXPAND_SZ, Text(u"%WINDIR%\\hosts"));
    // The length is given because the constructor would otherwise stop at the first NUL. Nine
    // units are "one", NUL, "two", NUL and the NUL that ends the list.
    std::u16string multi(u"one\0two\0\0", 9);
    SetValue(
        notes, u"list", REG_MULTI_SZ,
        std::string(reinterpret_cast<const char *>(multi.data()), multi.size() * sizeof(WCHAR)));
    SetValue(notes, u"qword", 11, std::string("\1\2\3\4\5\6\7\x08", 8));
    SetValue(notes, u"empty", REG_BINARY, "");
    SetValue(notes, u"long", REG_BINARY, std::string(300, '\x5a'));
    SetValue(active + u"router\\below", u"deeper", REG_DWORD, std::string("\x07\0\0\0", 4));
    // SetValue would leave a value behind, so this key is created directly. It tests that a key
    // without values is exported, and that `hosts` marks it instead of listing an address.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (inactive + u"no values").c_str(), 0, nullptr, 0,
                              0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Outside both host sets, this key is not part of what export carries; the reset test uses it
    // to see that the rest of the registry goes too.
    SetValue(u"Software\\Elsewhere", u"kept", REG_DWORD, std::string("\1\0\0\0", 4));
    // Saves the hive but does not let go of it. The caller still has to call Listing or CloseHive
    // before the tool can change this device.
    ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The device's registry listing, read in this process, which then lets go of the hive.
std::vector<std::string> Listing()
{
    // The lines are collected before the hive is let go. Letting go matters as much as the
    // listing: a held hive makes import-reg and reset refuse, and the next Listing then loads what
    // is stored, including what the tool wrote.
    std::vector<std::string> lines = wce::driver::DescribeHostSets();
    wce::registry::CloseHive();
    return lines;
}

TEST(DeviceTool, ExportImportRoundTripGivesTheSameRegistry)
{
    // The exported file lies under `work` because the scope of `source` ends before the import,
    // while the file is needed until the last export.
    test_support::ScratchDevice work("device-tool-files");
    fs::path file = work.Base() / "hosts.reg";
    std::vector<std::string> original;
    std::string exported;
    {
        test_support::ScratchDevice source("device-tool-source");
        SeedDevice();
        original = Listing();
        Outcome outcome = RunTool({"export-reg", file.string()});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        exported = ReadAll(file);
    }
    // The strongest check is the second export further down: being equal byte for byte, it also
    // shows that the order of keys and values does not depend on how the registry was filled.
    ASSERT_GE(exported.size(), 2u);
    EXPECT_EQ(exported.substr(0, 2), "\xFF\xFE"); // UTF-16 with its byte-order mark
    test_support::ScratchDevice target("device-tool-target");
    Outcome outcome = RunTool({"import-reg", file.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The nine keys are those of SeedDevice below the two host sets, the sets themselves counted;
    // Software\Elsewhere is not among them.
    EXPECT_EQ(SaidLines(outcome.err),
              std::vector<std::string>{"applied 9 keys of " + file.string() + "."});
    EXPECT_EQ(Listing(), original);
    // And out again: the same file, byte for byte.
    fs::path again = work.Base() / "again.reg";
    ASSERT_EQ(RunTool({"export-reg", again.string()}).status, 0);
    EXPECT_EQ(ReadAll(again), exported);
}

TEST(DeviceTool, HostsListsBothSetsAsPlainLines)
{
    test_support::ScratchDevice device("device-tool-hosts");
    SeedDevice();
    // SeedDevice leaves the hive held by this process; without this call the tool would treat the
    // device as in use and read it as last saved.
    wce::registry::CloseHive();
    Outcome outcome = RunTool({"hosts"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Hosts comes before HostsInactive, with names in order within each set. The escape character
    // is printed as the text \x1b, so a name cannot steer the terminal, and the key without an
    // address has "-" in its place. The key below `router` gets no row, as it is not directly in a
    // set.
    EXPECT_EQ(outcome.out, "Hosts 10.0.0.2 café.example\n"
                           "Hosts 192.168.1.1 router\n"
                           "Hosts 10.0.0.3 日本.example\n"
                           "HostsInactive 10.0.0.5 esc\\x1b[31mred\n"
                           "HostsInactive - no values\n"
                           "HostsInactive 10.0.0.4 \U0001D518nicode\n");
}

// Of the seeded names, café fits code page 1252 but 日本 and the letter beyond the BMP do not. One
// such name refuses the whole export, and no partly written file may stay behind.
TEST(DeviceTool, Regedit4RefusesNamesItCannotCarry)
{
    test_support::ScratchDevice device("device-tool-ansi");
    SeedDevice();
    wce::registry::CloseHive();
    fs::path file = device.Base() / "ansi.reg";
    Outcome outcome = RunTool({"export-reg", "--regedit4", file.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("REGEDIT4 (code page 1252) cannot carry"), std::string::npos)
        << outcome.err;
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
        // Text adds one more NUL to these four units, giving "a", NUL, "b", NUL, NUL: a complete
        // list with its end mark.
        SetValue(u"Comm\\Tcpip\\Hosts\\café", u"list", REG_MULTI_SZ,
                 Text(std::u16string(u"a\0b\0", 4)));
        ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
        original = Listing();
        Outcome outcome = RunTool({"export-reg", "--regedit4", file.string()});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
    // The round trip alone would pass if both directions shared a wrong encoding, so the bytes are
    // looked at too: é is E9, € is 80 and ü is FC in code page 1252, one byte each.
    std::string bytes = ReadAll(file);
    EXPECT_EQ(bytes.substr(0, 10), "REGEDIT4\r\n");
    EXPECT_NE(bytes.find("caf\xE9"), std::string::npos); // code page 1252
    EXPECT_NE(bytes.find("\"note\"=\"\x80 and \xFC\""), std::string::npos);
    test_support::ScratchDevice target("device-tool-ansi-target");
    ASSERT_EQ(RunTool({"import-reg", file.string()}).status, 0);
    EXPECT_EQ(Listing(), original);
}

TEST(DeviceTool, ImportTakesOnlyTheHostKeysAndHonoursDeletions)
{
    test_support::ScratchDevice device("device-tool-import");
    // `gone` has a key below it, so deleting it has to take a whole branch; `kept` has a value to
    // delete while its address stays.
    SetValue(u"Comm\\Tcpip\\Hosts\\gone", u"ipaddr", REG_BINARY, Ipaddr(1, 1, 1, 1));
    SetValue(u"Comm\\Tcpip\\Hosts\\gone\\below", u"x", REG_DWORD, std::string(4, '\0'));
    SetValue(u"Comm\\Tcpip\\Hosts\\kept", u"ipaddr", REG_BINARY, Ipaddr(2, 2, 2, 2));
    SetValue(u"Comm\\Tcpip\\Hosts\\kept", u"old", REG_DWORD, std::string(4, '\0'));
    SetValue(u"Software\\Other", u"x", REG_DWORD, std::string(4, '\0'));
    wce::registry::CloseHive();
    fs::path file = device.Base() / "change.reg";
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
    // The whole of stderr is compared, so an extra message fails too. Three keys are applied: the
    // deletion of GONE, `kept` and `new`. Values under a key that is left out are skipped with it
    // and not reported on their own.
    EXPECT_EQ(outcome.err,
              "ferrowyn-device: line 7: [HKEY_LOCAL_MACHINE\\Software\\Other] is not below "
              "HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts or HostsInactive; left out\n"
              "ferrowyn-device: line 9: [-HKEY_LOCAL_MACHINE\\Comm] is not below "
              "HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts or HostsInactive; left out\n"
              "ferrowyn-device: applied 3 keys of " +
                  file.string() + "; 2 keys left out (named above).\n");
    // `kept` has its address and the new value but no longer `old`, and hex(5) is kept as type 5
    // with exactly the bytes 25 00, although they are no complete UTF-16 string.
    EXPECT_EQ(Listing(), (std::vector<std::string>{
                             "Hosts",
                             "Hosts\\kept ipaddr binary 02020202",
                             "Hosts\\kept new type5 2500",
                             "HostsInactive",
                             "HostsInactive\\new ipaddr binary 03030303",
                         }));
    // The value x must still be there: its deletion line stood under Software\Other, which was
    // left out. Only its presence is asked for, so the data pointer is null.
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, 0, &other), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(other, u"x", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(other);
    wce::registry::CloseHive();
}

TEST(DeviceTool, AFileWithAFaultChangesNothing)
{
    test_support::ScratchDevice device("device-tool-fault");
    SeedDevice();
    std::vector<std::string> before = Listing();
    // One faulty file and the part of the error message that names the line and the fault.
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
        // Compared after each file, since a change that slipped through once would otherwise be
        // hidden behind the next refusal. The key `first` of the good part must be missing here.
        EXPECT_EQ(Listing(), before) << c.message;
    }
}

TEST(DeviceTool, ARunningCopyKeepsItsHiveAndIsReadAsLastSaved)
{
    test_support::ScratchDevice device("device-tool-busy");
    SeedDevice();
    // DescribeHostSets is called directly because Listing would let go of the hive. While this
    // process holds it, the test plays the part of the running program.
    std::vector<std::string> before = wce::driver::DescribeHostSets(); // the hive stays held
    // Set after the flush in SeedDevice and not flushed itself, so this host exists only in this
    // process until the hive is closed.
    SetValue(u"Comm\\Tcpip\\Hosts\\unsaved", u"ipaddr", REG_BINARY, Ipaddr(10, 9, 9, 9));
    fs::path file = device.Base() / "change.reg";
    WriteAll(file, "REGEDIT4\r\n[-HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts]\r\n");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"import-reg", file.string()}, {"reset"}}) {
        // The answer yes is supplied so that reset cannot fail merely for want of confirmation;
        // both commands must give the same refusal, and that as their one message.
        Outcome outcome = RunTool(args, "yes\n");
        EXPECT_EQ(outcome.status, 1) << args[0];
        EXPECT_EQ(SaidLines(outcome.err),
                  std::vector<std::string>{"Ferrowyn is running on this device (" +
                                           device.Base().string() +
                                           ") and holds its registry; end it first; nothing was "
                                           "changed."});
        EXPECT_EQ(outcome.out, "");
    }

    // Reading goes on beside it, as last saved: without the unsaved host.
    const std::string lastSaved =
        " (as last saved: Ferrowyn is running, and a change it has not saved yet is not in it).";
    Outcome hosts = RunTool({"hosts"});
    EXPECT_EQ(hosts.status, 0) << hosts.err;
    EXPECT_EQ(hosts.out.find("unsaved"), std::string::npos) << hosts.out;
    EXPECT_NE(hosts.out.find("Hosts 192.168.1.1 router\n"), std::string::npos) << hosts.out;
    // The counts are those of the last save: five seeded hosts, and "no values" as the one key
    // that is no host. With the unsaved host there would be six.
    EXPECT_EQ(SaidLines(hosts.err),
              std::vector<std::string>{"listed 5 hosts (3 active, 2 inactive); 1 key is not a "
                                       "host the program lists (no \"ipaddr\" of at most 4 "
                                       "bytes, or a name longer than 127 characters), marked -" +
                                       lastSaved});
    fs::path out = device.Base() / "out.reg";
    Outcome exported = RunTool({"export-reg", out.string()});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(SaidLines(exported.err),
              std::vector<std::string>{"wrote 9 keys (5 hosts) to " + out.string() + lastSaved});
    // The export is UTF-16 little endian, so the name is searched for as 14 bytes, seven letters
    // each followed by a NUL. The length has to be given, or the needle would end after the "u".
    EXPECT_EQ(ReadAll(out).find(std::string("u\0n\0s\0a\0v\0e\0d\0", 14)), std::string::npos);
    fs::create_directories(device.Base() / "files");
    WriteAll(device.Base() / "files" / "HOSTS", "10.0.0.1 a\n");
    Outcome got = RunTool({"get", "\\HOSTS", (device.Base() / "got").string()});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadAll(device.Base() / "got"), "10.0.0.1 a\n");

    // One more line than before: the unsaved host's single value. Had the tool deleted the Hosts
    // key or reset the device meanwhile, the next Listing, read afresh from storage, would differ
    // from this one.
    std::vector<std::string> held = Listing(); // commits and lets go
    EXPECT_EQ(held.size(), before.size() + 1);
    EXPECT_EQ(Listing(), held); // as stored: the tool changed nothing
    EXPECT_NE(RunTool({"hosts"}).out.find("Hosts 10.9.9.9 unsaved\n"), std::string::npos);
}

// Keys of every ipaddr length the program meets, and names either side of
// its 127 characters: the tool lists as hosts exactly the rows the
// program shows, and marks every other key.
TEST(DeviceTool, HostsListsExactlyWhatTheProgramLists)
{
    test_support::ScratchDevice device("device-tool-lengths");
    const std::u16string active = u"Comm\\Tcpip\\Hosts\\";
    const std::u16string inactive = u"Comm\\Tcpip\\HostsInactive\\";
    SetValue(active + u"len0", u"ipaddr", REG_BINARY, "");
    SetValue(active + u"len2", u"ipaddr", REG_BINARY, "\x09\x08");
    SetValue(active + u"len3", u"ipaddr", REG_BINARY, "\x01\x02\x03");
    SetValue(active + u"len4", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 4));
    SetValue(active + u"len5", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 5) + "x");
    SetValue(active + u"len6", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 6) + "xy");
    // 20 MiB of data: a value far beyond the limit must be marked like one of five bytes.
    SetValue(active + u"large", u"ipaddr", REG_BINARY, std::string(20 << 20, '\x07'));
    // The type does not matter, only the length: four bytes stored as REG_DWORD still make a host.
    // The next line does the same for the case of the value's name.
    SetValue(active + u"dword", u"ipaddr", REG_DWORD, Ipaddr(10, 0, 0, 8));
    SetValue(active + u"upper", u"IPADDR", REG_BINARY, Ipaddr(10, 0, 0, 9));
    SetValue(active + u"other", u"note", REG_SZ, Text(u"no address"));
    // 127 characters is the longest name the program lists; the key with 128 has an equally good
    // address and must be marked.
    SetValue(active + std::u16string(127, u'm'), u"ipaddr", REG_BINARY, Ipaddr(10, 1, 2, 7));
    SetValue(active + std::u16string(128, u'n'), u"ipaddr", REG_BINARY, Ipaddr(10, 1, 2, 8));
    SetValue(inactive + u"off2", u"ipaddr", REG_BINARY, "\x0a\x0b");
    SetValue(inactive + u"off6", u"ipaddr", REG_BINARY, Ipaddr(10, 2, 0, 6) + "xy");
    ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    wce::registry::CloseHive();

    Outcome outcome = RunTool({"hosts"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> hosts, marked;
    std::istringstream in(outcome.out);
    for (std::string line; std::getline(in, line);) {
        // The second field decides: an address makes the row a host, a lone "-" a marked key.
        // Testing for "- " with its blank keeps the comparison to the field itself.
        size_t blank = line.find(' ');
        (line.substr(blank + 1, 2) == "- " ? marked : hosts).push_back(line);
    }
    std::sort(hosts.begin(), hosts.end());
    // First against the program's own list, then against fixed rows: the first check catches the
    // two drifting apart, the second catches both being wrong in the same way.
    EXPECT_EQ(hosts, ProgramHostList());
    EXPECT_EQ(hosts, (std::vector<std::string>{
                         "Hosts 0.0.0.0 len0",
                         "Hosts 1.2.3.0 len3",
                         "Hosts 10.0.0.4 len4",
                         "Hosts 10.0.0.8 dword",
                         "Hosts 10.0.0.9 upper",
                         "Hosts 10.1.2.7 " + std::string(127, 'm'),
                         "Hosts 9.8.0.0 len2",
                         "HostsInactive 10.11.0.0 off2",
                     }));
    // Not sorted here, so the order the tool writes is checked too: the active set first, by name,
    // then the inactive one.
    EXPECT_EQ(marked, (std::vector<std::string>{
                          "Hosts - large",
                          "Hosts - len5",
                          "Hosts - len6",
                          "Hosts - " + std::string(128, 'n'),
                          "Hosts - other",
                          "HostsInactive - off6",
                      }));
    EXPECT_EQ(SaidLines(outcome.err),
              std::vector<std::string>{
                  "listed 8 hosts (7 active, 1 inactive); 6 keys are not a host the program lists "
                  "(no \"ipaddr\" of at most 4 bytes, or a name longer than 127 characters), "
                  "marked -."});
}

TEST(DeviceTool, ResetDoesNothingUnlessConfirmed)
{
    test_support::ScratchDevice device("device-tool-reset");
    SeedDevice();
    std::vector<std::string> before = Listing();
    fs::path hosts = device.Base() / "files" / "HOSTS";
    fs::create_directories(hosts.parent_path());
    WriteAll(hosts, "10.0.0.1 a\n");
    // The empty answer is end of input without a word. The others show that only the exact line
    // "yes" confirms: no short form, no capitals, nothing after it.
    for (std::string answer : {"", "no\n", "y\n", "YES\n", "yes please\n"}) {
        Outcome outcome = RunTool({"reset"}, answer);
        EXPECT_EQ(outcome.status, 1) << answer;
        EXPECT_NE(outcome.err.find("Type yes to go on"), std::string::npos);
        EXPECT_NE(outcome.err.find("not confirmed; nothing was changed"), std::string::npos);
        // Registry and files are checked after every answer, since reset clears both and stopping
        // halfway would show in one of them.
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(ReadAll(hosts), "10.0.0.1 a\n");
    }
    Outcome outcome = RunTool({"reset"}, "yes\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Not even the lines for the two set keys remain, and the key Software, seeded outside them,
    // is gone too: reset empties the whole registry, not just the hosts.
    EXPECT_EQ(Listing(), std::vector<std::string>{});
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, &other), ERROR_FILE_NOT_FOUND);
    wce::registry::CloseHive();
    EXPECT_FALSE(fs::exists(hosts.parent_path()));
}

TEST(DeviceTool, PutAndGetStayInsideTheFileStore)
{
    test_support::ScratchDevice device("device-tool-put");
    fs::path outside = device.Base() / "outside";
    fs::create_directories(outside);
    // A CR LF, a byte-order mark in the middle and a control character: put and get have to copy
    // bytes and must not treat the file as text.
    WriteAll(outside / "hosts.txt", "10.0.0.1 a\r\n\xEF\xBB\xBFodd bytes \x01\n");
    // A new device has no file store: put makes it.
    Outcome put = RunTool({"put", (outside / "hosts.txt").string(), "\\HOSTS"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(ReadAll(device.Base() / "files" / "HOSTS"), ReadAll(outside / "hosts.txt"));
    // Asked for in lower case although stored as HOSTS: names on the device match in any case.
    Outcome get = RunTool({"get", "\\hosts", (outside / "back.txt").string()});
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(ReadAll(outside / "back.txt"), ReadAll(outside / "hosts.txt"));
    // Paths that climb out, one without a leading backslash, one in host style and one in a folder
    // that does not exist. The tool is stricter than `_wfopen` here, which also opens plain HOSTS.
    for (std::string path :
         {"\\..\\outside\\x", "\\..\\..\\etc\\passwd", "HOSTS", "/tmp/x", "\\missing\\file"}) {
        Outcome refused = RunTool({"put", (outside / "hosts.txt").string(), path});
        EXPECT_EQ(refused.status, 1) << path;
        // \..\outside\x would land on exactly this file if the ".." were followed, so its absence
        // shows that nothing was written before the refusal.
        EXPECT_FALSE(fs::exists(outside / "x"));
        Outcome notRead = RunTool({"get", path, (outside / "got").string()});
        EXPECT_EQ(notRead.status, 1) << path;
        EXPECT_FALSE(fs::exists(outside / "got"));
    }
    // The path itself has no "..", but a link inside the store leads out of it: checking the text
    // of the path would not be enough.
    fs::create_symlink(outside, device.Base() / "files" / "link");
    EXPECT_EQ(RunTool({"put", (outside / "hosts.txt").string(), "\\link\\x"}).status, 1);
    EXPECT_FALSE(fs::exists(outside / "x"));
}

// Every wrong command line: one line naming what is wrong, then the usage
// and nothing else, exit code 2, and nothing done.
TEST(DeviceTool, EachWrongCommandLineNamesWhatIsWrong)
{
    test_support::ScratchDevice device("device-tool-usage");
    // Taken from --help, so the test does not repeat the text: a wrong command line must print
    // this same usage on stderr, below its cause.
    const std::string usage = RunTool({"--help"}).out;
    ASSERT_EQ(usage.substr(0, 7), "usage: ");
    // A command line without the tool's name, and what the tool must say about it after its
    // prefix.
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    };
    for (const Case &c : std::vector<Case>{
             {{}, "no command given"},
             {{"frobnicate"}, "'frobnicate' is not a command"},
             {{"put"}, "put: FILE is missing (put FILE \\PATH)"},
             {{"put", "FILE"}, "put: \\PATH is missing (put FILE \\PATH)"},
             {{"put", "a", "\\b", "c"}, "put: 'c' is one argument too many (put FILE \\PATH)"},
             {{"get"}, "get: \\PATH is missing (get \\PATH FILE)"},
             {{"get", "\\HOSTS"}, "get: FILE is missing (get \\PATH FILE)"},
             {{"get", "\\a", "b", "c"}, "get: 'c' is one argument too many (get \\PATH FILE)"},
             {{"hosts", "all"}, "hosts: 'all' is one argument too many (hosts takes none)"},
             {{"export-reg"}, "export-reg: FILE is missing (export-reg [--regedit4] FILE)"},
             {{"export-reg", "--regedit4"},
              "export-reg: FILE is missing (export-reg [--regedit4] FILE)"},
             {{"export-reg", "--unicode", "f"},
              "export-reg: --unicode is not an option (only --regedit4 is)"},
             {{"export-reg", "a", "b"},
              "export-reg: 'b' is one argument too many (export-reg [--regedit4] FILE)"},
             {{"import-reg"}, "import-reg: FILE is missing (import-reg FILE)"},
             {{"import-reg", "a", "b"},
              "import-reg: 'b' is one argument too many (import-reg FILE)"},
             {{"reset", "now"}, "reset: 'now' is one argument too many (reset takes none)"},
         }) {
        std::string line = c.args.empty() ? "" : c.args[0];
        // With yes on stdin, "reset now" would go through if the surplus argument were ignored.
        Outcome outcome = RunTool(c.args, "yes\n");
        EXPECT_EQ(outcome.status, 2) << line;
        EXPECT_EQ(outcome.err, "ferrowyn-device: " + c.cause + "\n" + usage) << line;
        EXPECT_EQ(outcome.out, "") << line;
    }
    // An iterator over an empty folder equals the end iterator, so this asks that no file was
    // made, not even a registry or a lock.
    EXPECT_EQ(fs::directory_iterator(device.Base()), fs::directory_iterator())
        << "a wrong command line made nothing on the device";
}

// Refusals say why in one line, in the user's words (exit code 1).
TEST(DeviceTool, RefusalsSayWhyOnce)
{
    test_support::ScratchDevice device("device-tool-refusals");
    fs::path file = device.Base() / "hosts.txt";
    WriteAll(file, "10.0.0.1 a\n");
    fs::path longName = device.Base() / "long.reg";
    // The limit for a key name is 255 characters; 300 x's go past it, and the message must give
    // both numbers.
    WriteAll(longName, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\" +
                           std::string(300, 'x') + "]\r\n");
    fs::path add = device.Base() / "add.reg";
    WriteAll(add, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\b]\r\n"
                  "\"ipaddr\"=hex:01,02,03,04\r\n");
    ASSERT_EQ(RunTool({"put", file.string(), "\\HOSTS"}).status, 0);
    fs::create_directories(device.Base() / "files" / "dir");
    SetValue(u"Comm\\Tcpip\\Hosts\\a", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 1));
    // Besides recording the state, this closes the hive that SetValue opened; the import cases
    // would otherwise be refused because the device is in use.
    std::vector<std::string> before = Listing();
    const std::string unchanged = "; nothing was changed.";
    // `said` is the message without its ending, which each loop adds for itself. A null `fault`
    // means the command runs on healthy storage.
    struct Case {
        std::vector<std::string> args;
        std::string said;
        const char *fault = nullptr; // FERROWYN_REGISTRY_READONLY, or FREE_BYTES=0
    };
    for (const Case &c : std::vector<Case>{
             {{"put", file.string(), "\\..\\..\\etc"}, "\\..\\..\\etc leaves the device's files"},
             {{"put", file.string(), "\\dir\\"}, "\\dir\\ names a folder"},
             {{"put", file.string(), "\\dir"}, "\\dir names a folder"},
             {{"put", file.string(), "\\none\\x"}, "the device has no folder \\none for \\none\\x"},
             {{"put", file.string(), "HOSTS"},
              "'HOSTS' is not a device path: one starts with \\ (as '\\HOSTS', quoted for the "
              "shell)"},
             {{"put", (device.Base() / "missing").string(), "\\HOSTS"},
              "cannot read " + (device.Base() / "missing").string() +
                  ": No such file or directory"},
             {{"import-reg", longName.string()},
              longName.string() +
                  ": line 2: a key name has at most 255 characters; this one has 300"},
             {{"import-reg", add.string()},
              "cannot create HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\b: the device's storage is "
              "write-protected",
              "protected"},
             {{"import-reg", add.string()},
              "cannot create HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\b: the device's storage is "
              "full",
              "full"},
         }) {
        // The same import runs twice with different faults, so that write-protected and full
        // storage are told apart in the message.
        if (c.fault && std::string(c.fault) == "full") {
            fs::remove(device.Base() / "registry.reserve"); // and no room held ahead
            setenv("FERROWYN_REGISTRY_FREE_BYTES", "0", 1);
        } else if (c.fault)
            setenv("FERROWYN_REGISTRY_READONLY", c.fault, 1);
        Outcome outcome = RunTool(c.args);
        // Both are unset after each run, whichever was set, so that a fault reaches neither the
        // next case nor the Listing at the end, which opens the registry in this process.
        unsetenv("FERROWYN_REGISTRY_FREE_BYTES");
        unsetenv("FERROWYN_REGISTRY_READONLY");
        EXPECT_EQ(outcome.status, 1) << c.said;
        EXPECT_EQ(SaidLines(outcome.err), std::vector<std::string>{c.said + unchanged});
    }
    // These commands only read the device, so their message has no "nothing was changed" ending. A
    // refused get must not leave an empty target file either.
    for (const Case &c : std::vector<Case>{
             {{"get", "\\nope", (device.Base() / "x").string()}, "the device has no file \\nope"},
             {{"get", "\\dir", (device.Base() / "x").string()}, "\\dir names a folder"},
             {{"get", "\\..\\hosts.txt", (device.Base() / "x").string()},
              "\\..\\hosts.txt leaves the device's files"},
         }) {
        Outcome outcome = RunTool(c.args);
        EXPECT_EQ(outcome.status, 1) << c.said;
        EXPECT_EQ(SaidLines(outcome.err), std::vector<std::string>{c.said});
        EXPECT_FALSE(fs::exists(device.Base() / "x"));
    }
    EXPECT_EQ(ReadAll(device.Base() / "files" / "HOSTS"), "10.0.0.1 a\n");
    EXPECT_EQ(Listing(), before);
}

// A device folder that cannot be made is said once, whatever the command,
// and the command does nothing (exit 1).
TEST(DeviceTool, ADeviceFolderThatCannotServeIsSaidOnce)
{
    test_support::ScratchDevice device("device-tool-no-folder");
    fs::path file = device.Base() / "hosts.txt";
    WriteAll(file, "10.0.0.1 a\n");
    // Copied into a string, because the pointer getenv returns may no longer hold the old value
    // after setenv. It is needed to put the variable back below.
    std::string named = std::getenv("FERROWYN_DEVICE");
    // No folder can be created under /proc, not even by root, so the failure does not depend on
    // who runs the test.
    setenv("FERROWYN_DEVICE", "/proc/nope/dev", 1);
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"hosts"},
             {"put", file.string(), "\\HOSTS"},
             {"get", "\\HOSTS", (device.Base() / "x").string()},
             {"export-reg", (device.Base() / "x.reg").string()},
             {"reset"},
         }) {
        Outcome outcome = RunTool(args, "yes\n");
        EXPECT_EQ(outcome.status, 1) << args[0];
        std::vector<std::string> said = SaidLines(outcome.err);
        // Asserted rather than expected, as `said[0]` is read next.
        ASSERT_EQ(said.size(), 1u) << args[0] << ": " << outcome.err;
        // Start and end are compared and the text in the brackets is left open, since that is the
        // system's reason and may vary.
        EXPECT_TRUE(said[0].starts_with("the device folder /proc/nope/dev cannot be made (") &&
                    said[0].ends_with("): name a folder you may write with FERROWYN_DEVICE"))
            << said[0];
        EXPECT_EQ(outcome.out, "") << args[0];
    }
    setenv("FERROWYN_DEVICE", named.c_str(), 1);
    EXPECT_FALSE(fs::exists(device.Base() / "x"));
    EXPECT_FALSE(fs::exists(device.Base() / "x.reg"));
}

// What each command did, in one line.
TEST(DeviceTool, EachCommandSaysWhatItDid)
{
    test_support::ScratchDevice device("device-tool-said");
    fs::path file = device.Base() / "hosts.txt";
    WriteAll(file, "10.0.0.1 a\n10.0.0.2 b\n");
    fs::path reg = device.Base() / "hosts.reg";
    WriteAll(reg, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\a]\r\n"
                  "\"ipaddr\"=hex:0a,00,00,01\r\n[HKEY_LOCAL_MACHINE\\Software\\x]\r\n");
    fs::path out = device.Base() / "out.reg";
    // The arguments of a command that succeeds, and the last line it must say.
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // The order matters, as the cases share one device: get reads what put stored, and hosts and
    // export-reg see what import-reg applied. 22 bytes are two lines of 11. The export has two
    // keys, Hosts itself and `a`, but one host.
    for (const Case &c : std::vector<Case>{
             {{"put", file.string(), "\\HOSTS"},
              "copied 22 bytes from " + file.string() + " to \\HOSTS."},
             {{"get", "\\hosts", (device.Base() / "back").string()},
              "copied 22 bytes from \\hosts to " + (device.Base() / "back").string() + "."},
             {{"import-reg", reg.string()},
              "applied 1 key of " + reg.string() + "; 1 key left out (named above)."},
             {{"hosts"}, "listed 1 host (1 active, 0 inactive)."},
             {{"export-reg", "--regedit4", out.string()},
              "wrote 2 keys (1 host) to " + out.string() + " as REGEDIT4."},
         }) {
        Outcome outcome = RunTool(c.args);
        EXPECT_EQ(outcome.status, 0) << c.said << outcome.err;
        std::vector<std::string> said = SaidLines(outcome.err);
        ASSERT_FALSE(said.empty()) << c.said;
        // Only the last line is the summary: import-reg first names the key it leaves out in a
        // line of its own.
        EXPECT_EQ(said.back(), c.said);
    }
    EXPECT_EQ(RunTool({"hosts"}).out, "Hosts 10.0.0.1 a\n");
}

// On storage nobody may write, the hosts are still read, and a change is
// refused saying so.  Needs a read-only mount (root).
TEST(DeviceTool, ReadOnlyStorageIsReadAndNotChanged)
{
    test_support::ScratchDevice work("device-tool-readonly");
    // A separate file system is mounted because permission bits do not stop root, and mounting
    // needs root. What the commands copy out goes to `work`, which stays writable.
    fs::path mounted = work.Base() / "mnt";
    fs::create_directories(mounted);
    if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "this test needs to mount file systems (root), which it may not here";
    fs::path device = mounted / "device";
    setenv("FERROWYN_DEVICE", device.c_str(), 1);
    SetValue(u"Comm\\Tcpip\\Hosts\\nas", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 1));
    SetValue(u"Comm\\Tcpip\\HostsInactive\\old", u"ipaddr", REG_BINARY, Ipaddr(10, 0, 0, 2));
    // The hive has to be saved and let go while the mount is still writable; the remount comes
    // after everything the test puts on the device.
    wce::registry::CloseHive();
    fs::create_directories(device / "files");
    WriteAll(device / "files" / "HOSTS", "10.0.0.1 nas\n");
    // Without these two files the tool has to manage reading although it cannot create them; the
    // end of the test checks that they are still absent.
    fs::remove(device / "registry.lock");
    fs::remove(device / "registry.reserve");
    ASSERT_EQ(mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    Outcome hosts = RunTool({"hosts"});
    EXPECT_EQ(hosts.status, 0) << hosts.err;
    EXPECT_EQ(hosts.out, "Hosts 10.0.0.1 nas\nHostsInactive 10.0.0.2 old\n");
    fs::path out = work.Base() / "out.reg";
    Outcome exported = RunTool({"export-reg", out.string()});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Four keys: both sets and one host in each. The sentence ends without the "as last saved"
    // note, so storage that cannot be written is not mistaken for a running program.
    EXPECT_EQ(SaidLines(exported.err),
              std::vector<std::string>{"wrote 4 keys (2 hosts) to " + out.string() + "."});
    Outcome got = RunTool({"get", "\\HOSTS", (work.Base() / "got").string()});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadAll(work.Base() / "got"), "10.0.0.1 nas\n");
    // The file imported is the one just exported and so well formed; what refuses it is the
    // storage.
    Outcome imported = RunTool({"import-reg", out.string()});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(
        SaidLines(imported.err),
        std::vector<std::string>{"the device's registry cannot be changed: " + device.string() +
                                 " may not be written (Read-only file system); nothing "
                                 "was changed."});
    EXPECT_FALSE(fs::exists(device / "registry.lock"));
    EXPECT_FALSE(fs::exists(device / "registry.reserve"));
    // MNT_DETACH takes the mount out of the folder tree at once, even if something still uses it,
    // so the scratch folder below it can be cleared away. The variable then names a folder that
    // exists again.
    umount2(mounted.c_str(), MNT_DETACH);
    setenv("FERROWYN_DEVICE", work.Base().c_str(), 1);
}

} // namespace
