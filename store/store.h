/*
 * store.h - the host store: the two host sets in the registry, the address
 * text form and the import of a hosts file.
 */
#ifndef FERROWYN_STORE_H
#define FERROWYN_STORE_H

#include <windows.h>

#define TEXT_CAPACITY 128 /* every host name, address text and cell text */

/* Set selectors of the user interface. */
#define HOST_SET_ACTIVE 1
#define HOST_SET_INACTIVE 2

/* Shared with the user interface: owner and caption of every message box. */
extern HWND hwndMainDlg;
extern WCHAR szTitle[TEXT_CAPACITY];

/* Called once for every readable entry of a host set. */
typedef void (*HOSTENUMPROC)(DWORD index, LPCWSTR hostName, LPCWSTR addressText, LPARAM lParam);

/* hosts.cpp */
LPCWSTR HostSetKeyName(int setSelector);
BOOL ParseAddressText(LPCWSTR addressText, BYTE bytes[4]);
BOOL IsProperHostName(LPCWSTR hostName);
int WriteHostEntry(LPCWSTR setKeyName, LPCWSTR hostName, LPCWSTR addressText);
int DeleteHostEntry(LPCWSTR setKeyName, LPCWSTR hostName);
void EnumerateHostSet(LPCWSTR setKeyName, HOSTENUMPROC visit, LPARAM lParam);

/* import.cpp */
int ImportHostsFile(LPCWSTR path);

#endif /* FERROWYN_STORE_H */
