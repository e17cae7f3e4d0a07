// strings.cpp - the runtime's string and character functions.
#include "crt/runtime.h"

#include <cstring>

extern "C" {

size_t wce_wcslen(const WCHAR *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

WCHAR *wce_wcscpy(WCHAR *to, const WCHAR *from)
{
    WCHAR *d = to;
    while ((*d++ = *from++) != 0) {
    }
    return to;
}

int wce_wcscmp(const WCHAR *a, const WCHAR *b)
{
    return wce_wcsncmp(a, b, static_cast<size_t>(-1));
}

// Units compare as unsigned 16-bit values, as on the device.
int wce_wcsncmp(const WCHAR *a, const WCHAR *b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            break;
    }
    return 0;
}

WCHAR *wce_wcschr(const WCHAR *s, WCHAR c)
{
    for (;; ++s) {
        if (*s == c)
            return const_cast<WCHAR *>(s);
        if (*s == 0)
            return nullptr;
    }
}

// The C locale's white space and digits, as the device's runtime knows them.
int wce_iswspace(unsigned int c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int wce_iswdigit(unsigned int c)
{
    return c >= u'0' && c <= u'9';
}

void *wce_memset(void *to, int byte, size_t count)
{
    return std::memset(to, byte, count);
}

void *wce_memcpy(void *to, const void *from, size_t count)
{
    return std::memcpy(to, from, count);
}

int wce_memcmp(const void *a, const void *b, size_t count)
{
    return std::memcmp(a, b, count);
}
}
