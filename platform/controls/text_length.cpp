// Eight units at a time where the processor can compare them so.  The
// reads are aligned to their 16 bytes, so they never reach into a page
// the text does not reach; AddressSanitizer, which sees only that a read
// goes past the text's end, does not look at them.
#include "controls/text_length.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wce::controls
{

#if defined(__SSE2__)

[[gnu::no_sanitize_address]] size_t TextLength(const char16_t *text)
{
    const char16_t *at = text;
    // One unit at a time up to the first 16-byte boundary (all the way for
    // a text at an odd address, which never reaches one).
    while ((reinterpret_cast<uintptr_t>(at) & 15) != 0) {
        if (*at == 0)
            return static_cast<size_t>(at - text);
        ++at;
    }
    const __m128i zero = _mm_setzero_si128();
    for (;; at += 8) {
        __m128i units = _mm_load_si128(reinterpret_cast<const __m128i *>(at));
        unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        if (nul != 0)
            return static_cast<size_t>(at - text) + static_cast<size_t>(__builtin_ctz(nul)) / 2;
    }
}

#else

size_t TextLength(const char16_t *text)
{
    const char16_t *at = text;
    while (*at != 0)
        ++at;
    return static_cast<size_t>(at - text);
}

#endif

} // namespace wce::controls
