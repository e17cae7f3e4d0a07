// key_name.cpp - UTF-8 names and the case-insensitive order of the registry.
#include "registry/key_name.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace wce::registry
{

namespace
{

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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

locale_t UnicodeLocale()
{
    // The process locale may be "C", whose upper-casing stops at ASCII; the
    // hive's order must not depend on how the program was started.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

} // namespace

std::optional<std::string> NameFromWide(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        char32_t c = static_cast<char32_t>(w);
        if (c == 0 || c > 0x10FFFF)
            return std::nullopt;
        AppendUtf8(out, c);
    }
    return out;
}

std::wstring WideFromName(std::string_view name)
{
    std::wstring out;
    out.reserve(name.size());
    for (size_t pos = 0; pos < name.size();)
        out += static_cast<wchar_t>(NextChar(name, pos));
    return out;
}

size_t NameLength(std::string_view name)
{
    size_t length = 0;
    for (size_t pos = 0; pos < name.size(); ++length)
        NextChar(name, pos);
    return length;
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

bool IsWellFormedName(std::string_view bytes)
{
    std::string again;
    for (size_t pos = 0; pos < bytes.size();) {
        char32_t c = NextChar(bytes, pos);
        if (c == 0 || c > 0x10FFFF)
            return false;
        AppendUtf8(again, c);
    }
    return again == bytes;
}

} // namespace wce::registry
