/*
 * mnemonic.cpp - reading the '&' prefixes of control texts.
 */
#include "gdi/mnemonic.h"

#include <cwctype>

namespace wce::gdi
{

// Only a '&' followed by another character can mark one, so a trailing '&' and an empty text both
// give 0.
char16_t MnemonicOf(std::u16string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') {
            continue;
        }
        if (text[i + 1] != u'&') {
            return text[i + 1];
        }
        // Steps over the second '&' of a pair: "A&&B&C" gives 'C', where otherwise it would give
        // 'B'.
        ++i;
    }
    return 0;
}

std::u16string WithoutPrefixes(std::u16string_view text)
{
    std::u16string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Whatever follows the '&' is kept, so "&&" leaves one '&'; a lone '&' at the end is
        // dropped.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == u'&') {
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

bool MnemonicMatches(char16_t mnemonic, char16_t typed)
{
    if (!mnemonic || !typed) {
        return false;
    }
    return std::towupper(static_cast<wint_t>(mnemonic)) ==
           std::towupper(static_cast<wint_t>(typed));
}

} // namespace wce::gdi
