/*
 * runtime.h - the C runtime the program is given, under the layer's own
 * names (wce_...), for the layer's code and tests.
 *
 * The program reaches these through the runtime's headers in include/
 * (<stdio.h>, <wchar.h>, <string.h>, <wctype.h>), which declare the
 * standard names as the device's runtime offers them and bind each to the
 * function here.  Nothing here takes a name of the host's C library, which
 * the rest of the process still uses.  Text is WCHAR throughout.
 */
#ifndef WCE_CRT_RUNTIME_H
#define WCE_CRT_RUNTIME_H

#include <windows.h>

#include <stddef.h>

struct wce_file;

extern "C" {

/* Files: reading only, in text ("rt", "r") or binary ("rb") mode. */
wce_file *wce_wfopen(const WCHAR *filename, const WCHAR *mode);
int wce_fclose(wce_file *file);
int wce_feof(wce_file *file);
int wce_ferror(wce_file *file);
WCHAR *wce_fgetws(WCHAR *buffer, int capacity, wce_file *file);

/* Formatting and scanning: the conversions listed in format.cpp. */
int wce_swprintf(WCHAR *buffer, const WCHAR *format, ...);
int wce_swscanf(const WCHAR *text, const WCHAR *format, ...);

/* Strings and characters. */
size_t wce_wcslen(const WCHAR *s);
WCHAR *wce_wcscpy(WCHAR *to, const WCHAR *from);
int wce_wcscmp(const WCHAR *a, const WCHAR *b);
int wce_wcsncmp(const WCHAR *a, const WCHAR *b, size_t count);
WCHAR *wce_wcschr(const WCHAR *s, WCHAR c);
int wce_iswspace(unsigned int c);
int wce_iswdigit(unsigned int c);
void *wce_memset(void *to, int byte, size_t count);
void *wce_memcpy(void *to, const void *from, size_t count);
int wce_memcmp(const void *a, const void *b, size_t count);
}

#endif
