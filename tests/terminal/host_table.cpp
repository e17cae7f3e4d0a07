// Prints the host table of the device FERROWYN_DEVICE names, one host a
// line in registry enumeration order: "Hosts NAME 10.0.0.1" for the active
// set, "HostsInactive NAME ..." for the switched-off hosts ("-" for an
// entry without a 4-byte "ipaddr").  The terminal test reads the registry
// through it after the program has ended.
#include <windows.h>

#include "crt/utf8.h"

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>

namespace
{

void PrintSet(const char16_t *set)
{
    std::u16string path = u"Comm\\Tcpip\\" + std::u16string(set);
    HKEY setKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &setKey) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(setKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY host = nullptr;
        BYTE address[4] = {};
        DWORD size = sizeof address;
        DWORD type = 0;
        bool known =
            RegOpenKeyExW(setKey, name, 0, 0, &host) == ERROR_SUCCESS &&
            RegQueryValueExW(host, u"ipaddr", nullptr, &type, address, &size) == ERROR_SUCCESS &&
            type == REG_BINARY && size == 4;
        if (host)
            RegCloseKey(host);
        if (known)
            std::printf("%s %s %d.%d.%d.%d\n", wce::Utf8Of(set).c_str(), wce::Utf8Of(name).c_str(),
                        address[0], address[1], address[2], address[3]);
        else
            std::printf("%s %s -\n", wce::Utf8Of(set).c_str(), wce::Utf8Of(name).c_str());
    }
    RegCloseKey(setKey);
}

} // namespace

int main()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    PrintSet(u"Hosts");
    PrintSet(u"HostsInactive");
    return 0;
}
