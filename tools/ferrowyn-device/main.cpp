/*
 * ferrowyn-device - the emulated device from the shell: its file store and
 * its host keys, for scripts and for moving hosts between devices and
 * system image builds.  The device is FERROWYN_DEVICE (as for the program).
 *
 * hosts and export-reg read the registry as it was last saved, beside a
 * running copy of the program and on read-only storage; import-reg and
 * reset go through the layer's registry and its hive lock and refuse to
 * run while a copy of the program holds the hive.
 *
 * A wrong command line is named in one line, then the usage (exit code
 * 2); a refusal says why (exit code 1); a command that did its work says
 * what it did in one line.  Everything but the data asked for (the list of
 * hosts) goes to stderr.
 */
#include "file_store.h"
#include "host_keys.h"
#include "reg_file.h"

#include "device/device.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace ferrowyn_device;

// Turns the first word of the command line into a call of one handler and the handler's result
// into the exit code: 0 for success, 1 for a failure, 2 for wrong usage. Handlers check their
// argument count first, and those that use the registry then make sure it is free. Error messages
// go to stderr, which keeps stdout for the host list and the requested help.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: ferrowyn-device COMMAND [ARGUMENTS]\n"
    "  put FILE \\PATH            copy FILE into the device's file store\n"
    "  get \\PATH FILE            copy a file of the device out to FILE\n"
    "  hosts                     list both host sets: SET ADDRESS NAME, one host a line\n"
    "  export-reg [--regedit4] FILE\n"
    "                            write both host keys as a .reg file (Unicode, or ANSI\n"
    "                            REGEDIT4 with --regedit4)\n"
    "  import-reg FILE           apply a .reg file to the host keys (other keys are left out)\n"
    "  reset                     erase the device's registry and files (asks first)\n"
    "The device is $FERROWYN_DEVICE, else ~/.local/share/ferrowyn/device.\n";

void Say(const std::string &text)
{
    std::fprintf(stderr, "ferrowyn-device: %s\n", text.c_str());
}

// A command line that is wrong: what is wrong, then how the tool is used.
int WrongUsage(const std::string &what)
{
    Say(what);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int Failed(const std::string &why)
{
    Say(why);
    return kFailed;
}

int Unchanged(const std::string &why)
{
    Say(why + "; nothing was changed.");
    return kFailed;
}

int Done(const std::string &what)
{
    Say(what);
    return 0;
}

std::string Plural(size_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The arguments of `command` against what it takes (`names`, as the usage
// writes them, after any `options` it took already): why they do not fit,
// or nothing.
std::optional<std::string> WrongArguments(const std::string &command,
                                          const std::vector<std::string> &args,
                                          const std::vector<std::string> &names,
                                          const std::string &options = "")
{
    std::string form = command + options;
    for (const std::string &name : names)
        form += " " + name;
    if (args.size() < names.size())
        return command + ": " + names[args.size()] + " is missing (" + form + ")";
    if (args.size() > names.size()) {
        std::string extra = "'" + args[names.size()] + "'";
        return command + ": " + extra + " is one argument too many (" +
               (names.empty() ? command + " takes none" : form) + ")";
    }
    return std::nullopt;
}

// An empty file is read successfully as zero bytes; only a failed open or a read error gives
// false.
bool ReadFile(const std::string &name, std::string &bytes)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return !in.bad();
}

int Put(const std::vector<std::string> &args)
{
    if (auto wrong = WrongArguments("put", args, {"FILE", "\\PATH"}))
        return WrongUsage(*wrong);
    std::string error;
    auto bytes = PutFile(args[0], args[1], error);
    if (!bytes)
        return Unchanged(error);
    return Done("copied " + Plural(*bytes, "byte", "bytes") + " from " + args[0] + " to " +
                args[1] + ".");
}

int Get(const std::vector<std::string> &args)
{
    if (auto wrong = WrongArguments("get", args, {"\\PATH", "FILE"}))
        return WrongUsage(*wrong);
    std::string error;
    auto bytes = GetFile(args[0], args[1], error);
    if (!bytes)
        return Failed(error);
    return Done("copied " + Plural(*bytes, "byte", "bytes") + " from " + args[0] + " to " +
                args[1] + ".");
}

// Said after what was read beside a running copy of the program.
std::string AsLastSaved(bool running)
{
    return running ? " (as last saved: Ferrowyn is running, and a change it has not saved yet "
                     "is not in it)"
                   : "";
}

int Hosts(const std::vector<std::string> &args)
{
    if (auto wrong = WrongArguments("hosts", args, {}))
        return WrongUsage(*wrong);
    bool running = ReadLastSavedState();
    HostCount count = PrintHosts(stdout);
    if (std::fflush(stdout) != 0)
        return Failed("cannot write the list: " + std::string(std::strerror(errno)));
    std::string said = "listed " + Plural(count.active + count.inactive, "host", "hosts") + " (" +
                       std::to_string(count.active) + " active, " + std::to_string(count.inactive) +
                       " inactive)";
    if (count.notHosts > 0)
        said += "; " + Plural(count.notHosts, "key is", "keys are") +
                " not a host the program lists (no \"ipaddr\" of at most 4 bytes, or a name "
                "longer than 127 characters), marked -";
    return Done(said + AsLastSaved(running) + ".");
}

int ExportReg(std::vector<std::string> args)
{
    RegFormat format = RegFormat::Version5;
    if (!args.empty() && args[0] == "--regedit4") {
        format = RegFormat::Regedit4;
        args.erase(args.begin());
    }
    if (!args.empty() && args[0].size() > 1 && args[0].substr(0, 2) == "--")
        return WrongUsage("export-reg: " + args[0] + " is not an option (only --regedit4 is)");
    if (auto wrong = WrongArguments("export-reg", args, {"FILE"}, " [--regedit4]"))
        return WrongUsage(*wrong);
    bool running = ReadLastSavedState();
    std::vector<RegKey> keys = ReadHostKeys();
    std::string error;
    auto bytes = WriteRegFile(keys, format, error);
    if (!bytes)
        return Failed("cannot export: " + error);
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.flush();
    if (!out)
        return Failed("cannot write " + args[0] + ": " + std::strerror(errno));
    return Done("wrote " + Plural(keys.size(), "key", "keys") + " (" +
                Plural(CountHosts(keys), "host", "hosts") + ") to " + args[0] +
                (format == RegFormat::Regedit4 ? " as REGEDIT4" : "") + AsLastSaved(running) + ".");
}

int ImportReg(const std::vector<std::string> &args)
{
    if (auto wrong = WrongArguments("import-reg", args, {"FILE"}))
        return WrongUsage(*wrong);
    std::string bytes, error;
    if (!ReadFile(args[0], bytes))
        return Unchanged("cannot read " + args[0] + ": " + std::strerror(errno));
    auto keys = ParseRegFile(bytes, error);
    if (!keys)
        return Unchanged(args[0] + ": " + error);
    if (auto wrong = CheckNames(*keys))
        return Unchanged(args[0] + ": " + *wrong);
    if (auto busy = RegistryInUse())
        return Unchanged(*busy);
    // A failure part way leaves the changes uncommitted: the process ends
    // without saving them.
    ApplyCount count;
    if (!ApplyHostKeys(*keys, stderr, count, error))
        return Unchanged(error);
    if (!Commit(error))
        return Unchanged(error);
    std::string said = "applied " + Plural(count.applied, "key", "keys") + " of " + args[0];
    if (count.leftOut > 0)
        said += "; " + Plural(count.leftOut, "key", "keys") + " left out (named above)";
    return Done(said + ".");
}

int Reset(const std::vector<std::string> &args)
{
    if (auto wrong = WrongArguments("reset", args, {}))
        return WrongUsage(*wrong);
    if (auto busy = RegistryInUse())
        return Unchanged(*busy);
    std::filesystem::path directory = wce::device::DataDirectory();
    std::fprintf(stderr,
                 "This erases the registry (every host in both sets) and every file of the "
                 "device in %s.\nType yes to go on: ",
                 directory.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer) || answer != "yes")
        return Unchanged("not confirmed");
    std::string error;
    if (!EraseRegistry(error) || !Commit(error))
        return Unchanged(error);
    std::error_code ec;
    std::filesystem::remove_all(wce::device::FileStoreRoot(), ec);
    if (ec)
        return Failed("the registry is erased, but the files are not: " + ec.message());
    return Done("the device is empty now.");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return WrongUsage("no command given");
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    bool onDevice = command == "put" || command == "get" || command == "hosts" ||
                    command == "export-reg" || command == "import-reg" || command == "reset";
    // A device folder that cannot serve has said why, in one line.
    if (onDevice && wce::device::DeviceProblem())
        return 1;
    if (command == "put")
        return Put(args);
    if (command == "get")
        return Get(args);
    if (command == "hosts")
        return Hosts(args);
    if (command == "export-reg")
        return ExportReg(args);
    if (command == "import-reg")
        return ImportReg(args);
    if (command == "reset")
        return Reset(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    return WrongUsage("'" + command + "' is not a command");
}
