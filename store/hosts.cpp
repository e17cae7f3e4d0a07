/*
 * hosts.cpp - the host store: the two host sets in the registry, one key
 * per host holding its address as "ipaddr", and the address text form.
 *
 * Every primitive opens the keys it needs and closes them before it
 * returns; the registry is the only copy of the data.
 */
#include <windows.h>
#include <string.h>
#include <wchar.h>

#include "store/store.h"
#include "store/target.h"

#define ADDRESS_VALUE L"ipaddr"
#define SET_PATH_FORMAT L"Comm\\Tcpip\\%ls"
#define ENTRY_PATH_FORMAT L"Comm\\Tcpip\\%ls\\%ls"
#define KEY_PATH_CAPACITY 160 /* the longest entry path has 152 characters */

LPCWSTR HostSetKeyName(int setSelector)
{
    return setSelector == HOST_SET_ACTIVE ? L"Hosts" : L"HostsInactive";
}

/*
 * A host name is one key name below the set key: an empty name would
 * address the set key itself and a backslash a key further down.
 */
BOOL IsProperHostName(LPCWSTR hostName)
{
    return hostName[0] != L'\0' && wcschr(hostName, L'\\') == NULL;
}

BOOL ParseAddressText(LPCWSTR addressText, BYTE bytes[4])
{
    int numbers[4];
    int end = 0;
    int i;

    /*
     * The widths keep every number within an int; ten characters make no
     * number of an address anyway.  A dot after the ninth digit stops the
     * first three numbers; the fourth has no dot after it, so a tenth
     * digit there would be left over unread and the number taken cut.
     */
    if (swscanf(addressText, L"%9d.%9d.%9d.%9d%n", &numbers[0], &numbers[1], &numbers[2],
                &numbers[3], &end) != 4)
        return FALSE;
    if (addressText[end] >= L'0' && addressText[end] <= L'9')
        return FALSE;
    /* 300.1.2.3 is a typing error, not the address 44.1.2.3. */
    for (i = 0; i < 4; i++) {
        if (numbers[i] < 0 || numbers[i] > 255)
            return FALSE;
    }
    for (i = 0; i < 4; i++)
        bytes[i] = (BYTE)numbers[i];
    return TRUE;
}

int WriteHostEntry(LPCWSTR setKeyName, LPCWSTR hostName, LPCWSTR addressText)
{
    WCHAR szPath[KEY_PATH_CAPACITY];
    BYTE bytes[4];
    HKEY hKey;
    DWORD dwDisposition;
    int written;

    /* The address first, as Add checks it: a line bad in both still says why. */
    if (!ParseAddressText(addressText, bytes)) {
        MessageBox(hwndMainDlg, L"Please enter a proper IP address!", szTitle,
                   MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!IsProperHostName(hostName))
        return 0;
    if (FormatText(szPath, KEY_PATH_CAPACITY, ENTRY_PATH_FORMAT, setKeyName, hostName) < 0)
        return 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, szPath, 0, NULL, 0, HOST_KEY_ACCESS, NULL, &hKey,
                       &dwDisposition) != ERROR_SUCCESS)
        return 0;
    written = RegSetValueEx(hKey, ADDRESS_VALUE, 0, REG_BINARY, bytes, 4) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    /* A key of our own making without its address is no host: it goes again. */
    if (!written && dwDisposition == REG_CREATED_NEW_KEY)
        DeleteHostEntry(setKeyName, hostName);
    return written;
}

/* A host that is not there, nor its set, is removed already. */
int DeleteHostEntry(LPCWSTR setKeyName, LPCWSTR hostName)
{
    WCHAR szPath[KEY_PATH_CAPACITY];
    HKEY hSetKey;
    LONG result;

    if (!IsProperHostName(hostName))
        return 0;
    if (FormatText(szPath, KEY_PATH_CAPACITY, SET_PATH_FORMAT, setKeyName) < 0)
        return 0;
    result = RegOpenKeyEx(HKEY_LOCAL_MACHINE, szPath, 0, HOST_KEY_ACCESS, &hSetKey);
    if (result != ERROR_SUCCESS)
        return result == ERROR_FILE_NOT_FOUND;
    result = DeleteKeyTree(hSetKey, hostName);
    RegCloseKey(hSetKey);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

/* Visits the subkey `index` of the set if it holds a readable address. */
static void VisitHostEntry(LPCWSTR setKeyName, DWORD index, LPCWSTR hostName, HOSTENUMPROC visit,
                           LPARAM lParam)
{
    WCHAR szPath[KEY_PATH_CAPACITY];
    WCHAR szAddress[TEXT_CAPACITY];
    BYTE bytes[4];
    DWORD dwType, cbData;
    HKEY hEntryKey;
    LONG result;

    if (FormatText(szPath, KEY_PATH_CAPACITY, ENTRY_PATH_FORMAT, setKeyName, hostName) < 0)
        return;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, szPath, 0, HOST_KEY_ACCESS, &hEntryKey) != ERROR_SUCCESS)
        return;
    /* A shorter value reads as an address ending in zeros. */
    memset(bytes, 0, sizeof(bytes));
    cbData = sizeof(bytes);
    result = RegQueryValueEx(hEntryKey, ADDRESS_VALUE, NULL, &dwType, bytes, &cbData);
    if (result == ERROR_SUCCESS) {
        FormatText(szAddress, TEXT_CAPACITY, L"%d.%d.%d.%d", bytes[0], bytes[1], bytes[2],
                   bytes[3]);
        visit(index, hostName, szAddress, lParam);
    }
    RegCloseKey(hEntryKey);
}

void EnumerateHostSet(LPCWSTR setKeyName, HOSTENUMPROC visit, LPARAM lParam)
{
    WCHAR szPath[KEY_PATH_CAPACITY];
    WCHAR szName[TEXT_CAPACITY];
    DWORD cchName, index;
    HKEY hSetKey;
    LONG result;

    if (FormatText(szPath, KEY_PATH_CAPACITY, SET_PATH_FORMAT, setKeyName) < 0)
        return;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, szPath, 0, HOST_KEY_ACCESS, &hSetKey) != ERROR_SUCCESS)
        return;
    /*
     * A name too long for the buffer (ERROR_MORE_DATA) is one subkey passed
     * over, wherever it stands.  Any other failure means the set key itself
     * can no longer be walked (deleted, closed, unreadable), so the walk ends
     * there rather than asking for index after index; past the last subkey
     * the registry answers ERROR_NO_MORE_ITEMS.
     */
    for (index = 0;; index++) {
        memset(szName, 0, sizeof(szName));
        cchName = TEXT_CAPACITY;
        result = RegEnumKeyEx(hSetKey, index, szName, &cchName, NULL, NULL, NULL, NULL);
        if (result == ERROR_SUCCESS)
            VisitHostEntry(setKeyName, index, szName, visit, lParam);
        else if (result != ERROR_MORE_DATA)
            break;
    }
    RegCloseKey(hSetKey);
}
