/*
 * stdio.h - the device runtime's files and wide formatting, for the
 * program.  Files are read only; swprintf is the Windows CE form, without
 * a count.
 */
#ifndef _WCE_STDIO_H
#define _WCE_STDIO_H

#include <_wce_crt.h>

_WCE_BEGIN
FILE *_wfopen(const wchar_t *filename, const wchar_t *mode) _WCE_NAME(wfopen);
int fclose(FILE *file) _WCE_NAME(fclose);
int feof(FILE *file) _WCE_NAME(feof);
int ferror(FILE *file) _WCE_NAME(ferror);
wchar_t *fgetws(wchar_t *buffer, int capacity, FILE *file) _WCE_NAME(fgetws);
int swprintf(wchar_t *buffer, const wchar_t *format, ...) _WCE_NAME(swprintf);
int swscanf(const wchar_t *text, const wchar_t *format, ...) _WCE_NAME(swscanf);
_WCE_END

#endif /* _WCE_STDIO_H */
