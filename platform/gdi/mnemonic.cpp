/*
 * mnemonic.cpp - reading the '&' prefixes of control texts.
 */
#include "gdi/mnemonic.h"

#include <cwctype>

namespace wce::gdi
{

wchar_t MnemonicOf(std::wstring_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') {
            continue;
        }
        if (text[i + 1] != L'&') {
            return text[i + 1];
        }
        ++i;
    }
    return 0;
}

std::wstring WithoutPrefixes(std::wstring_view text)
{
    std::wstring plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == L'&') {
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

bool MnemonicMatches(wchar_t mnemonic, wchar_t typed)
{
    if (!mnemonic || !typed) {
        return false;
    }
    return std::towupper(static_cast<wint_t>(mnemonic)) ==
           std::towupper(static_cast<wint_t>(typed));
}

} // namespace wce::gdi
