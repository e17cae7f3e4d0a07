// key_name.cpp - UTF-8 names and the case-insensitive order of the registry.
#include "registry/key_name.h"

#include "crt/byte_words.h"
#include "crt/utf8.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace wce::registry
{

namespace
{

using crt::kHighBits;
using crt::kOnes;
using crt::LoadWord;

// Decodes the character at `pos` and advances past it.  Surrogate code
// points are kept (Windows names may hold unpaired ones); malformed bytes
// decode as themselves so comparing never fails.
char32_t NextChar(std::string_view text, size_t &pos)
{
    unsigned char lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || pos + extra > text.size())
        return lead;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        unsigned char next = static_cast<unsigned char>(text[pos]);
        if ((next & 0xC0) != 0x80)
            return lead;
        c = (c << 6) | (next & 0x3F);
        ++pos;
    }
    return c;
}

// Eight bytes and eight UTF-16 units as vectors of the compiler's.
typedef unsigned char Bytes8 __attribute__((vector_size(8)));
typedef char16_t Units8 __attribute__((vector_size(16)));

// The bytes of a text shorter than eight bytes, zero-padded.
uint64_t LoadPartialWord(std::string_view text)
{
    uint64_t word = 0;
    for (size_t i = 0; i < text.size(); ++i)
        word |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
    return word;
}

// Upper-cases the eight ASCII bytes of a word at once: a byte from 'a' to
// 'z' loses 0x20.  No byte carries into the next, as each is below 0x80.
uint64_t UpperCaseAsciiWord(uint64_t word)
{
    uint64_t fromA = (word + (0x80 - 'a') * kOnes) & kHighBits;
    uint64_t pastZ = (word + (0x80 - 'z' - 1) * kOnes) & kHighBits;
    return word - ((fromA & ~pastZ) >> 2);
}

// Whether all eight bytes are ASCII and none is zero.
bool IsPlainAsciiWord(uint64_t word)
{
    return (word & kHighBits) == 0 && ((word - kOnes) & ~word & kHighBits) == 0;
}

locale_t UnicodeLocale()
{
    // The process locale may be "C", whose upper-casing stops at ASCII; the
    // hive's order must not depend on how the program was started.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

} // namespace

bool AppendName(std::string &out, std::u16string_view wide)
{
    // Host names are ASCII: their characters are their bytes, copied in
    // one pass until the first character that is not.
    size_t start = out.size();
    out.resize(start + wide.size());
    char *bytes = out.data() + start;
    size_t ascii = 0;
    for (; ascii < wide.size(); ++ascii) {
        char16_t w = wide[ascii];
        if (w <= 0 || w >= 0x80)
            break;
        bytes[ascii] = static_cast<char>(w);
    }
    out.resize(start + ascii);
    for (char16_t w : wide.substr(ascii)) {
        char32_t c = static_cast<char32_t>(w);
        if (c == 0 || c > 0x10FFFF)
            return false;
        AppendUtf8(out, c);
    }
    return true;
}

std::optional<std::string> NameFromWide(std::u16string_view wide)
{
    std::string out;
    out.reserve(wide.size());
    if (!AppendName(out, wide))
        return std::nullopt;
    return out;
}

std::u16string WideFromName(std::string_view name)
{
    std::u16string out;
    out.reserve(name.size());
    for (size_t pos = 0; pos < name.size();)
        out += static_cast<char16_t>(NextChar(name, pos));
    return out;
}

std::optional<size_t> CopyWideName(std::string_view name, char16_t *out, size_t capacity)
{
    size_t length = 0;
    size_t pos = 0;
    // Eight ASCII bytes at a time while they fit with the terminator.
    for (; pos + 8 <= name.size() && length + 8 < capacity; pos += 8, length += 8) {
        uint64_t word = LoadWord(name.data() + pos);
        if (word & kHighBits)
            break;
        // Each byte widened to a unit, the eight at once.
        Bytes8 bytes;
        std::memcpy(&bytes, name.data() + pos, sizeof bytes);
        Units8 units = __builtin_convertvector(bytes, Units8);
        std::memcpy(out + length, &units, sizeof units);
    }
    // The last few bytes of a longer ASCII name as its last eight, overlapping.
    if (pos < name.size() && pos >= 8 && name.size() - pos < 8 && name.size() < capacity) {
        size_t back = name.size() - 8;
        if ((LoadWord(name.data() + back) & kHighBits) == 0) {
            Bytes8 bytes;
            std::memcpy(&bytes, name.data() + back, sizeof bytes);
            Units8 units = __builtin_convertvector(bytes, Units8);
            std::memcpy(out + (length - (pos - back)), &units, sizeof units);
            length += name.size() - pos;
            out[length] = u'\0';
            return length;
        }
    }
    for (; pos < name.size(); ++length) {
        if (length + 1 >= capacity)
            return std::nullopt;
        unsigned char byte = static_cast<unsigned char>(name[pos]);
        if (byte < 0x80) {
            out[length] = static_cast<char16_t>(byte);
            ++pos;
        } else {
            out[length] = static_cast<char16_t>(NextChar(name, pos));
        }
    }
    if (capacity == 0)
        return std::nullopt;
    out[length] = u'\0';
    return length;
}

// Eight bytes widened to eight units at once and compared with the text's
// eight; a name of eight or more ends with its last eight, overlapping.
bool IsAsciiSpelling(std::string_view name, const char16_t *units)
{
    size_t n = name.size();
    if (n < 8) {
        unsigned high = 0;
        for (size_t i = 0; i < n; ++i) {
            unsigned char byte = static_cast<unsigned char>(name[i]);
            if (units[i] != byte)
                return false;
            high |= byte;
        }
        return high < 0x80;
    }
    auto sameEight = [&](size_t at) {
        if (LoadWord(name.data() + at) & kHighBits)
            return false;
        Bytes8 bytes;
        std::memcpy(&bytes, name.data() + at, sizeof bytes);
        Units8 wide = __builtin_convertvector(bytes, Units8), given;
        std::memcpy(&given, units + at, sizeof given);
        Units8 differ = wide ^ given;
        uint64_t low, highHalf;
        std::memcpy(&low, &differ, 8);
        std::memcpy(&highHalf, reinterpret_cast<const char *>(&differ) + 8, 8);
        return (low | highHalf) == 0;
    };
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        if (!sameEight(at))
            return false;
    }
    return at == n || sameEight(n - 8);
}

char32_t UpperCase(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
    if (locale_t locale = UnicodeLocale())
        return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    return c;
}

int CompareNames(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    // Host names are ASCII: compare eight bytes at a time, then byte by
    // byte, until either side leaves ASCII.
    while (i + 8 <= a.size() && j + 8 <= b.size()) {
        uint64_t x = LoadWord(a.data() + i);
        uint64_t y = LoadWord(b.data() + j);
        if ((x | y) & kHighBits)
            break;
        x = UpperCaseAsciiWord(x);
        y = UpperCaseAsciiWord(y);
        if (x != y) {
            // The lowest differing byte is the first differing character.
            int shift = __builtin_ctzll(x ^ y) & ~7;
            return ((x >> shift) & 0xFF) < ((y >> shift) & 0xFF) ? -1 : 1;
        }
        i += 8;
        j += 8;
    }
    while (i < a.size() && j < b.size()) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[j]);
        if ((x | y) >= 0x80)
            break;
        x = (x >= 'a' && x <= 'z') ? x - ('a' - 'A') : x;
        y = (y >= 'a' && y <= 'z') ? y - ('a' - 'A') : y;
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    while (i < a.size() && j < b.size()) {
        char32_t ca = UpperCase(NextChar(a, i));
        char32_t cb = UpperCase(NextChar(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool UpperAsciiPrefix(std::string_view name, uint64_t &prefix)
{
    uint64_t word = name.size() >= 8 ? LoadWord(name.data()) : LoadPartialWord(name);
    if (word & kHighBits)
        return false;
    prefix = __builtin_bswap64(UpperCaseAsciiWord(word));
    return true;
}

uint32_t HashName(std::string_view name)
{
    // The upper-cased characters, eight ASCII ones to a word (the first in
    // the lowest byte) and every other character a word of its own, mixed
    // in word by word.  How the characters group depends on nothing but the
    // characters, so names that compare equal hash equal whatever their
    // bytes; a run of eight ASCII bytes goes in at once.
    uint64_t hash = 0x243F6A8885A308D3ull;
    auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    uint64_t word = 0;
    int inWord = 0;
    for (size_t pos = 0; pos < name.size();) {
        if (inWord == 0) {
            // Up to eight bytes at once; a shorter last word is zero-padded
            // just as one filled character by character.  In a name of
            // eight bytes or more it is the top of the name's last eight.
            size_t take = std::min<size_t>(8, name.size() - pos);
            uint64_t chunk = take == 8 ? LoadWord(name.data() + pos)
                             : name.size() >= 8
                                 ? LoadWord(name.data() + name.size() - 8) >> (8 * (8 - take))
                                 : LoadPartialWord(name.substr(pos));
            if ((chunk & kHighBits) == 0) {
                mix(UpperCaseAsciiWord(chunk));
                pos += take;
                continue;
            }
        }
        unsigned char byte = static_cast<unsigned char>(name[pos]);
        char32_t c;
        if (byte < 0x80) {
            c = (byte >= 'a' && byte <= 'z') ? byte - ('a' - 'A') : byte;
            ++pos;
        } else {
            c = UpperCase(NextChar(name, pos));
        }
        if (c < 0x80) {
            word |= uint64_t(c) << (8 * inWord);
            if (++inWord < 8)
                continue;
        } else if (inWord > 0) {
            mix(word);
        }
        mix(c < 0x80 ? word : (uint64_t{1} << 63) | c);
        word = 0;
        inWord = 0;
    }
    if (inWord > 0)
        mix(word);
    // The table takes the low bits: spread every bit into them.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return static_cast<uint32_t>(hash);
}

std::optional<size_t> CheckedNameLength(std::string_view bytes)
{
    size_t length = 0;
    size_t pos = 0;
    // Eight bytes at a time while they are ASCII and none is zero.
    for (; pos + 8 <= bytes.size(); pos += 8, length += 8) {
        uint64_t word = LoadWord(bytes.data() + pos);
        if (!IsPlainAsciiWord(word))
            break;
    }
    // The last few bytes of a longer name as the last eight, overlapping.
    if (pos < bytes.size() && pos >= 8 && bytes.size() - pos < 8 &&
        IsPlainAsciiWord(LoadWord(bytes.data() + bytes.size() - 8)))
        return length + (bytes.size() - pos);
    for (; pos < bytes.size(); ++length) {
        unsigned char byte = static_cast<unsigned char>(bytes[pos]);
        if (byte != 0 && byte < 0x80) {
            ++pos;
            continue;
        }
        size_t start = pos;
        char32_t c = NextChar(bytes, pos);
        if (c == 0 || c > 0x10FFFF)
            return std::nullopt;
        // Well formed means: exactly the bytes AppendUtf8 makes of it.
        if (c >= 0x80) {
            std::string again; // at most 4 bytes: no allocation
            AppendUtf8(again, c);
            if (again != bytes.substr(start, pos - start))
                return std::nullopt;
        }
    }
    return length;
}

} // namespace wce::registry
