// path_names.cpp - splitting registry paths at `\`.
#include "registry/path_names.h"

#include "registry/key_name.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wce::registry
{

namespace
{

typedef char16_t Units8 __attribute__((vector_size(16)));
typedef unsigned char Bytes8 __attribute__((vector_size(8)));

// Whether the eight units at `units` are each a character of a name in
// ASCII (1 to 0x7F, no `\`); if so their bytes go to `out`.
bool TakeEightAscii(const char16_t *units, char *out)
{
    Units8 eight;
    std::memcpy(&eight, units, sizeof eight);
    auto outside = ((eight - 1) > 0x7E) | (eight == u'\\');
    uint64_t flags[2];
    static_assert(sizeof outside == sizeof flags);
    std::memcpy(flags, &outside, sizeof flags);
    if (flags[0] | flags[1])
        return false;
    Bytes8 bytes = __builtin_convertvector(eight, Bytes8);
    std::memcpy(out, &bytes, sizeof bytes);
    return true;
}

} // namespace

// Paths are compared with the text they are expected to hold eight units
// at a time where the processor can, from the path's first 16-byte
// boundary on: an aligned read never reaches into a page the path does not
// reach, and the units so far matched text without a NUL, so the path goes
// on at least to the read's first unit.  The read may take units past the
// path's terminator, which AddressSanitizer rightly reports, so a
// sanitizer build compares a unit at a time and reads none of them.
#if defined(__SANITIZE_ADDRESS__)
#define WCE_WIDE_PATH_READS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WCE_WIDE_PATH_READS 0
#endif
#endif
#if !defined(WCE_WIDE_PATH_READS) && defined(__SSE2__)
#define WCE_WIDE_PATH_READS 1
#endif

#if WCE_WIDE_PATH_READS
namespace
{

// Whether the eight units at `path` (16-byte aligned) are `expected`'s.
bool SameEight(const char16_t *path, __m128i expected)
{
    __m128i units = _mm_load_si128(reinterpret_cast<const __m128i *>(path));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(units, expected)) == 0xFFFF;
}

bool Aligned(const char16_t *at)
{
    return (reinterpret_cast<uintptr_t>(at) & 15) == 0;
}

} // namespace

bool PathBeginsWith(const char16_t *path, const char16_t *text, size_t count)
{
    size_t i = 0;
    for (; i < count && !Aligned(path + i); ++i) {
        if (path[i] != text[i])
            return false;
    }
    for (; i + 8 <= count; i += 8) {
        if (!SameEight(path + i, _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i))))
            return false;
    }
    for (; i < count; ++i) {
        if (path[i] != text[i])
            return false;
    }
    return true;
}

bool PathIsAsciiName(const char16_t *path, std::string_view name)
{
    size_t i = 0;
    auto same = [&](size_t at) {
        unsigned char byte = static_cast<unsigned char>(name[at]);
        return byte < 0x80 && path[at] == byte;
    };
    for (; i < name.size() && !Aligned(path + i); ++i) {
        if (!same(i))
            return false;
    }
    for (; i + 8 <= name.size(); i += 8) {
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(name.data() + i));
        // A byte beyond ASCII is no unit of an ASCII name (its high bit set).
        if (_mm_movemask_epi8(bytes) != 0 ||
            !SameEight(path + i, _mm_unpacklo_epi8(bytes, _mm_setzero_si128())))
            return false;
    }
    for (; i < name.size(); ++i) {
        if (!same(i))
            return false;
    }
    return path[i] == u'\0';
}
#else
bool PathBeginsWith(const char16_t *path, const char16_t *text, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (path[i] != text[i])
            return false;
    }
    return true;
}

bool PathIsAsciiName(const char16_t *path, std::string_view name)
{
    size_t i = 0;
    for (; i < name.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80 || path[i] != byte)
            return false;
    }
    return path[i] == u'\0';
}
#endif

// One pass over the path into room sized for it at once (a unit takes at
// most three UTF-8 bytes, as AppendName encodes each unit on its own):
// ASCII characters (host paths hold nothing else) are stored as they
// are, eight at once while eight of a name are ASCII, other units in
// their UTF-8 form.  A name's length is checked where
// it ends, before the next name is read, so errors come in the order of
// the names.  A path of more names than fit within the value moves their
// ends to the heap when it gets there.
LONG PathNames::Parse(LPCWSTR path)
{
    m_count = 0;
    m_lastStart = 0;
    size_t total = path ? std::char_traits<char16_t>::length(path) : 0;
    if (total == 0)
        return ERROR_SUCCESS;
    if (3 * total > kInlineBytes) {
        m_heapBytes = std::make_unique<char[]>(3 * total);
        m_bytes = m_heapBytes.get();
    }
    char *bytes = m_bytes;
    uint32_t used = 0;
    size_t start = 0; // where the name being read begins
    for (size_t i = 0;; ++i) {
        // Eight units at once while eight of a name's ASCII are left.
        while (i + 8 <= total && TakeEightAscii(path + i, bytes + used)) {
            i += 8;
            used += 8;
        }
        char16_t w = path[i];
        if (w != u'\\' && static_cast<char16_t>(w - 1) < 0x7F) {
            bytes[used++] = static_cast<char>(w);
            continue;
        }
        if (w >= 0x80) {
            if (w < 0x800) {
                bytes[used++] = static_cast<char>(0xC0 | (w >> 6));
            } else {
                bytes[used++] = static_cast<char>(0xE0 | (w >> 12));
                bytes[used++] = static_cast<char>(0x80 | ((w >> 6) & 0x3F));
            }
            bytes[used++] = static_cast<char>(0x80 | (w & 0x3F));
            continue;
        }
        // A `\` or the end: the name ends here.
        if (i == start)
            return ERROR_BAD_PATHNAME;
        if (i - start > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        if (m_count == kInlineNames && m_ends == m_inlineEnds) {
            m_heapEnds = std::make_unique<uint32_t[]>(total / 2 + 1);
            std::memcpy(m_heapEnds.get(), m_inlineEnds, sizeof m_inlineEnds);
            m_ends = m_heapEnds.get();
        }
        m_ends[m_count++] = used;
        // The path may end in one `\`.
        if (w == u'\0' || i + 1 == total)
            return ERROR_SUCCESS;
        start = i + 1;
        m_lastStart = start;
    }
}

} // namespace wce::registry
