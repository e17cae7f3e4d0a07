// terminal_text.cpp - control characters as visible stand-ins.
#include "terminal/terminal_text.h"

namespace wce::terminal
{

namespace
{

constexpr wchar_t kControlPictures = 0x2400; // U+2400 SYMBOL FOR NULL onwards
constexpr wchar_t kDeletePicture = 0x2421;
constexpr wchar_t kReplacement = 0xFFFD;

} // namespace

wchar_t VisibleCharacter(wchar_t c)
{
    // Unsigned, so a negative wchar_t becomes a huge value and is replaced by the last test
    // instead of passing as below 0x20.
    auto code = static_cast<unsigned long>(c);
    // For ESC this is 0x2400 + 0x1B = 0x241B.
    if (code < 0x20)
        return static_cast<wchar_t>(kControlPictures + code);
    if (code == 0x7F)
        return kDeletePicture;
    if ((code >= 0x80 && code < 0xA0) || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        return kReplacement;
    return c;
}

std::wstring VisibleText(std::wstring_view text)
{
    // Replacement is one for one, so the length and each character's index stay the same.
    std::wstring out(text);
    for (wchar_t &c : out)
        c = VisibleCharacter(c);
    return out;
}

} // namespace wce::terminal
