// strings.cpp - the runtime's string and character functions.
#include "crt/runtime.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {

// Eight units at a time where the processor can compare them so (the
// controls measure every text they are given, a list several a row).  The
// reads are aligned to their 16 bytes, so they never reach into a page the
// text does not reach; but they do read past the text's end, which
// AddressSanitizer rightly reports, so a sanitizer build takes the plain
// loop and sees every unit read.
#if defined(__SANITIZE_ADDRESS__)
#define WCE_WIDE_WCSLEN 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WCE_WIDE_WCSLEN 0
#endif
#endif
#if !defined(WCE_WIDE_WCSLEN) && defined(__SSE2__)
#define WCE_WIDE_WCSLEN 1
#endif

#if WCE_WIDE_WCSLEN
size_t wce_wcslen(const WCHAR *s)
{
    const WCHAR *at = s;
    // One unit at a time up to the first 16-byte boundary (all the way for
    // a text at an odd address, which never reaches one).
    while ((reinterpret_cast<uintptr_t>(at) & 15) != 0) {
        if (*at == 0)
            return static_cast<size_t>(at - s);
        ++at;
    }
    const __m128i zero = _mm_setzero_si128();
    for (;; at += 8) {
        __m128i units = _mm_load_si128(reinterpret_cast<const __m128i *>(at));
        unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        if (nul != 0)
            return static_cast<size_t>(at - s) + static_cast<size_t>(__builtin_ctz(nul)) / 2;
    }
}
#else
size_t wce_wcslen(const WCHAR *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}
#endif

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
