/*
 * winbase.h - modules, resources, errors and the program's entry point.
 */
#ifndef FERROWYN_WINBASE_H
#define FERROWYN_WINBASE_H

#include <windef.h>

/* Plain numbers, outside the RC_INVOKED guard, because a resource compiler can't read the casts
   and declarations below. */
#define RT_CURSOR_ID 1
#define RT_BITMAP_ID 2
#define RT_ICON_ID 3
#define RT_MENU_ID 4
#define RT_DIALOG_ID 5
#define RT_STRING_ID 6
#define RT_RCDATA_ID 10
#define RT_GROUP_CURSOR_ID 12
#define RT_GROUP_ICON_ID 14
#define RT_VERSION_ID 16

#ifndef RC_INVOKED

/* An ID travels in a pointer whose bits above the low 16 are zero. Such a value must be tested
   with this before it is read as a string. */
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
/* The WORD cast keeps only the low 16 bits, so 0x10005 would become ID 5. */
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCE(RT_CURSOR_ID)
#define RT_BITMAP MAKEINTRESOURCE(RT_BITMAP_ID)
#define RT_ICON MAKEINTRESOURCE(RT_ICON_ID)
#define RT_MENU MAKEINTRESOURCE(RT_MENU_ID)
#define RT_DIALOG MAKEINTRESOURCE(RT_DIALOG_ID)
#define RT_STRING MAKEINTRESOURCE(RT_STRING_ID)
#define RT_RCDATA MAKEINTRESOURCE(RT_RCDATA_ID)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(RT_GROUP_CURSOR_ID)
#define RT_GROUP_ICON MAKEINTRESOURCE(RT_GROUP_ICON_ID)
#define RT_VERSION MAKEINTRESOURCE(RT_VERSION_ID)

WINAPI_BEGIN
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
/* Takes type before name, the reverse of FindResourceW. Both are LPCWSTR, so swapped arguments
   still compile. */
HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
/* Takes the HRSRC that a find call returned; LockResource then turns the HGLOBAL into a pointer to
   the data. */
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
void WINAPI Sleep(DWORD dwMilliseconds);
DWORD WINAPI GetTickCount(void);
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

/* The program's entry point, called by the C runtime's start-up. */
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
WINAPI_END

#define GetModuleHandle GetModuleHandleW
#define FindResource FindResourceW
#define FindResourceEx FindResourceExW

#endif /* !RC_INVOKED */
#endif /* FERROWYN_WINBASE_H */
