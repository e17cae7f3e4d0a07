/*
 * wchar.h - the device runtime's wide strings, for the program.
 */
#ifndef _WCE_WCHAR_H
#define _WCE_WCHAR_H

#include <_wce_crt.h>

/* Declares the standard wide string calls with C linkage and binds each to a wce_ symbol, so the
   linker resolves them to the layer's functions. */
_WCE_BEGIN
size_t wcslen(const wchar_t *s) _WCE_NAME(wcslen);
wchar_t *wcscpy(wchar_t *to, const wchar_t *from) _WCE_NAME(wcscpy);
int wcscmp(const wchar_t *a, const wchar_t *b) _WCE_NAME(wcscmp);
int wcsncmp(const wchar_t *a, const wchar_t *b, size_t count) _WCE_NAME(wcsncmp);
/* This and the next two are also declared in stdio.h; signatures and linker names must match,
   since one source may include both headers. */
wchar_t *fgetws(wchar_t *buffer, int capacity, FILE *file) _WCE_NAME(fgetws);
int swprintf(wchar_t *buffer, const wchar_t *format, ...) _WCE_NAME(swprintf);
int swscanf(const wchar_t *text, const wchar_t *format, ...) _WCE_NAME(swscanf);
wchar_t *wcschr(const wchar_t *s, wchar_t c) _WCE_NAME(wcschr);
_WCE_END

#endif /* _WCE_WCHAR_H */
