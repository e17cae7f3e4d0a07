// Fuzz harness for the hosts file reader: the input becomes \HOSTS of a
// scratch device, is imported into the active set, and the set is walked
// and emptied again.  What the import writes must be what the store can
// hold: usable names within the text capacity and addresses that parse.
// Built as the program is, with a 16-bit wchar_t: its wide strings go
// through the device's runtime (crt/runtime.h), never the host's.
#include "store/store.h"

#include "crt/runtime.h"

#include "device/device.h"
#include "dialog/messagebox_log.h"
#include "registry/registry_service.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

std::filesystem::path scratchDevice;

void RemoveScratchDevice()
{
    wce::registry::CloseHive();
    std::error_code ec;
    std::filesystem::remove_all(scratchDevice, ec);
}

bool SetUp()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    char pattern[] = "/tmp/ferrowyn-hosts-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    scratchDevice = pattern;
    setenv("FERROWYN_DEVICE", pattern, 1);
    std::atexit(RemoveScratchDevice);
    hwndMainDlg = reinterpret_cast<HWND>(0x4242);
    wce_wcscpy(szTitle, L"Ferrowyn");
    return true;
}

void CheckEntry(DWORD, LPCWSTR hostName, LPCWSTR addressText, LPARAM)
{
    size_t length = wce_wcslen(hostName);
    BYTE bytes[4];
    if (length == 0 || length >= TEXT_CAPACITY || wce_wcschr(hostName, L'\\') ||
        wce_wcslen(addressText) >= TEXT_CAPACITY || !ParseAddressText(addressText, bytes))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = SetUp();
    (void)ready;
    {
        std::ofstream file(wce::device::FileStoreRoot() / "HOSTS", std::ios::binary);
        file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    if (ImportHostsFile(L"\\HOSTS") != 1)
        __builtin_trap();
    EnumerateHostSet(L"Hosts", CheckEntry, 0);

    HKEY tcpip = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Comm\\Tcpip", 0, 0, &tcpip) == ERROR_SUCCESS) {
        RegDeleteKey(tcpip, L"Hosts");
        RegCloseKey(tcpip);
    }
    wce::registry::CommitNow();
    wce::ClearMessageBoxHistory();
    return 0;
}
