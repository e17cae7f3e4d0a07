/*
 * string.h - the device runtime's memory functions, for the program.
 */
#ifndef _WCE_STRING_H
#define _WCE_STRING_H

#include <_wce_crt.h>

_WCE_BEGIN
void *memset(void *to, int byte, size_t count) _WCE_NAME(memset);
void *memcpy(void *to, const void *from, size_t count) _WCE_NAME(memcpy);
int memcmp(const void *a, const void *b, size_t count) _WCE_NAME(memcmp);
_WCE_END

#endif /* _WCE_STRING_H */
