// A process for the registry's process-level tests: it uses the registry
// of the device FERROWYN_DEVICE names and reports on stdout.
//   write N K   write hosts h0..h(N-1), committing after every K of them
//               ("committed COUNT at WRITES"), and list the storage's syncs
//   hold [NAME] open the hive (and create the key NAME, not committed) and
//               keep it until stdin closes
//   set NAME    create the key NAME and exit normally
//   unsaved NAME  create the key NAME, then find the storage write-protected
//               before the exit's commit
//   try NAME    create the key NAME, print the call's result and exit normally
//   list        print every key below HKEY_LOCAL_MACHINE with its values, a line each
#include <windows.h>

#include "crt/utf8.h"

#include "device/device.h"
#include "registry/storage_faults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

int WriteHosts(long count, long group)
{
    for (long i = 0; i < count; ++i) {
        std::u16string path = u"Comm\\Tcpip\\Hosts\\h" + wce::Units(std::to_string(i));
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                           nullptr) != ERROR_SUCCESS)
            return 2;
        const BYTE address[4] = {10, BYTE(i >> 16), BYTE(i >> 8), BYTE(i)};
        RegSetValueEx(key, u"ipaddr", 0, REG_BINARY, address, 4);
        RegCloseKey(key);
        if ((i + 1) % group == 0) {
            wce::device::RunIdleHooks();
            std::printf("committed %ld at %d\n", i + 1, wce::registry::StorageWritesSoFar());
            std::fflush(stdout);
        }
    }
    wce::device::RunExitHooks();
    std::printf("syncs");
    for (int point : wce::registry::StorageSyncPoints())
        std::printf(" %d", point);
    std::printf("\n");
    return 0;
}

int Hold(const char *name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, nullptr, 0, 0, &key) != ERROR_SUCCESS)
        return 2;
    if (name) {
        std::u16string path(name, name + std::strlen(name));
        HKEY created = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &created,
                           nullptr) != ERROR_SUCCESS)
            return 2;
        RegCloseKey(created);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    wce::device::RunExitHooks();
    return 0;
}

int SetKey(const char *name)
{
    std::u16string path(name, name + std::strlen(name));
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return 2;
    RegCloseKey(key);
    wce::device::RunExitHooks();
    return 0;
}

int Unsaved(const char *name)
{
    std::u16string path(name, name + std::strlen(name));
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return 2;
    RegCloseKey(key);
    wce::registry::ProtectStorage(ERROR_WRITE_PROTECT);
    wce::device::RunExitHooks();
    return 0;
}

int TryKey(const char *name)
{
    std::u16string path(name, name + std::strlen(name));
    HKEY key = nullptr;
    LONG rc =
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
    std::printf("%ld\n", static_cast<long>(rc));
    std::fflush(stdout);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(key);
    wce::device::RunExitHooks();
    return 0;
}

void ListKey(HKEY key, const std::string &path)
{
    std::printf("%s", path.c_str());
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD chars = 256, type = 0, size = 0;
        static BYTE data[1 << 16];
        size = sizeof data;
        if (RegEnumValue(key, i, name, &chars, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        std::printf(" %s=%lu:", wce::Utf8Of(std::u16string_view(name, chars)).c_str(),
                    static_cast<unsigned long>(type));
        for (DWORD b = 0; b < size; ++b)
            std::printf("%02x", data[b]);
    }
    std::printf("\n");
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD chars = 256;
        if (RegEnumKeyEx(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY child = nullptr;
        if (RegOpenKeyEx(key, name, 0, 0, &child) != ERROR_SUCCESS)
            continue;
        ListKey(child, path + "\\" + wce::Utf8Of(std::u16string_view(name, chars)));
        RegCloseKey(child);
    }
}

int List()
{
    ListKey(HKEY_LOCAL_MACHINE, "HKLM");
    wce::device::RunExitHooks();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
        return WriteHosts(std::atol(argv[2]), std::atol(argv[3]));
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "hold") == 0)
        return Hold(argc == 3 ? argv[2] : nullptr);
    if (argc == 3 && std::strcmp(argv[1], "set") == 0)
        return SetKey(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "unsaved") == 0)
        return Unsaved(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "try") == 0)
        return TryKey(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "list") == 0)
        return List();
    std::fprintf(stderr, "usage: registry_helper write N K | hold [NAME] | set NAME | unsaved NAME "
                         "| try NAME | list\n");
    return 64;
}
