/*
 * target.h - the few places where desktop Windows differs from Windows CE.
 * Everything else in the program reads the same on every platform.
 */
#ifndef FERROWYN_TARGET_H
#define FERROWYN_TARGET_H

#include <windows.h>

#if defined(_WIN32) && !defined(_WIN32_WCE)
/*
 * Desktop Windows refuses registry calls on keys opened with access 0;
 * deleting a host's key with everything below it needs DELETE on its set key.
 */
#define HOST_KEY_ACCESS (KEY_READ | KEY_WRITE | DELETE)
#else
/* Windows CE requires 0. */
#define HOST_KEY_ACCESS 0
#endif

/*
 * Removes a subkey with all the keys and values below it.  Windows CE's
 * RegDeleteKey does exactly that; the desktop one refuses a key that has
 * subkeys, and RegDeleteTree is its form of the same deletion.
 */
#if defined(_WIN32) && !defined(_WIN32_WCE)
#define DeleteKeyTree(hKey, subKeyName) RegDeleteTree((hKey), (subKeyName))
#else
#define DeleteKeyTree(hKey, subKeyName) RegDeleteKey((hKey), (subKeyName))
#endif

/*
 * Wide formatting with an explicit capacity.  The Windows CE runtime's
 * swprintf takes no count; the ISO form (desktop runtimes, glibc) does.
 */
#if defined(_WIN32_WCE)
#define FormatText(buffer, capacity, ...) swprintf((buffer), __VA_ARGS__)
#else
#define FormatText(buffer, capacity, ...) swprintf((buffer), (capacity), __VA_ARGS__)
#endif

/*
 * The program's entry point.  Windows CE's runtime starts a program at
 * WinMain with a wide command line; desktop Windows does so only at
 * wWinMain (built with -municode).
 */
#if defined(_WIN32) && !defined(_WIN32_WCE)
#define ProgramEntry wWinMain
#else
#define ProgramEntry WinMain
#endif

#endif /* FERROWYN_TARGET_H */
