/*
 * ferrowyn-device - the emulated device from the shell: its file store and
 * its host keys, for scripts and for moving hosts between devices and
 * system image builds.  The device is FERROWYN_DEVICE (as for the program).
 *
 * Registry commands go through the layer's registry and its hive lock and
 * refuse to run while a copy of the program holds the hive.
 */
#include "file_store.h"
#include "host_keys.h"
#include "reg_file.h"

#include "device/device.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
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

int Usage()
{
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int Failed(const std::string &why)
{
    std::fprintf(stderr, "ferrowyn-device: %s\n", why.c_str());
    return kFailed;
}

// For failures that leave the device as it was, because the message says so. Once something has
// been saved or erased, Failed is the one to use.
int Unchanged(const std::string &why)
{
    std::fprintf(stderr, "ferrowyn-device: %s; nothing was changed.\n", why.c_str());
    return kFailed;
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

// Source first, then target: a host file and a device path here, and the other way round in Get.
int Put(const std::vector<std::string> &args)
{
    std::string error;
    if (args.size() != 2)
        return Usage();
    return PutFile(args[0], args[1], error) ? 0 : Unchanged(error);
}

int Get(const std::vector<std::string> &args)
{
    std::string error;
    if (args.size() != 2)
        return Usage();
    return GetFile(args[0], args[1], error) ? 0 : Failed(error);
}

int Hosts(const std::vector<std::string> &args)
{
    if (!args.empty())
        return Usage();
    if (auto busy = RegistryInUse())
        return Failed(*busy);
    PrintHosts(stdout);
    // Part of the list may still be in the stream's buffer, so success is reported only after the
    // flush.
    return std::fflush(stdout) == 0 ? 0 : Failed("cannot write the list");
}

// Takes its arguments by value because the option is removed from them. The option is recognised
// only in front of the file name.
int ExportReg(std::vector<std::string> args)
{
    RegFormat format = RegFormat::Version5;
    if (!args.empty() && args[0] == "--regedit4") {
        format = RegFormat::Regedit4;
        args.erase(args.begin());
    }
    if (args.size() != 1)
        return Usage();
    if (auto busy = RegistryInUse())
        return Failed(*busy);
    std::string error;
    // The whole text is made in memory before the output file is opened, so keys that cannot be
    // exported do not cost an existing file its contents.
    auto bytes = WriteRegFile(ReadHostKeys(), format, error);
    if (!bytes)
        return Failed("cannot export: " + error);
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.flush();
    if (!out)
        return Failed("cannot write " + args[0] + ": " + std::strerror(errno));
    return 0;
}

// The file is read and parsed completely before the registry is looked at, so a syntax error on
// its last line stops the import before the first key is applied. Keys that were left out do not
// change the exit code.
int ImportReg(const std::vector<std::string> &args)
{
    if (args.size() != 1)
        return Usage();
    std::string bytes, error;
    if (!ReadFile(args[0], bytes))
        return Unchanged("cannot read " + args[0] + ": " + std::strerror(errno));
    auto keys = ParseRegFile(bytes, error);
    if (!keys)
        return Unchanged(args[0] + ": " + error);
    if (auto busy = RegistryInUse())
        return Unchanged(*busy);
    // A failure part way leaves the changes uncommitted: the process ends
    // without saving them.
    if (!ApplyHostKeys(*keys, stderr, error))
        return Unchanged(error);
    if (!Commit(error))
        return Unchanged(error);
    return 0;
}

int Reset(const std::vector<std::string> &args)
{
    if (!args.empty())
        return Usage();
    // Checked before the question, so nobody confirms a reset that cannot be carried out.
    if (auto busy = RegistryInUse())
        return Unchanged(*busy);
    std::filesystem::path directory = wce::device::DataDirectory();
    std::fprintf(stderr,
                 "This erases the registry (every host in both sets) and every file of the "
                 "device in %s.\nType yes to go on: ",
                 directory.c_str());
    std::fflush(stderr);
    std::string answer;
    // Only the exact word yes goes on. End of input counts as a refusal, so a script without input
    // does not erase the device by accident.
    if (!std::getline(std::cin, answer) || answer != "yes")
        return Unchanged("not confirmed");
    std::string error;
    // If erasing fails, Commit is not reached and the partly erased registry is not saved.
    if (!EraseRegistry(error) || !Commit(error))
        return Unchanged(error);
    std::error_code ec;
    // The files go only after the emptied registry has been saved. A file store that does not
    // exist is no error for remove_all, so a new device can be reset too. If this step fails, the
    // registry is already gone, which the message has to say.
    std::filesystem::remove_all(wce::device::FileStoreRoot(), ec);
    if (ec)
        return Failed("the registry is erased, but the files are not: " + ec.message());
    std::fprintf(stderr, "ferrowyn-device: the device is empty now.\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    // With a command and nothing after it, argc is 2 and the range is empty, so args is an empty
    // list.
    std::vector<std::string> args(argv + 2, argv + argc);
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
    // Help that was asked for goes to stdout with code 0; an unknown command gets the same text on
    // stderr with code 2.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    return Usage();
}
