/*
 * mnemonic.h - the '&' prefixes of control texts: "&Add" is drawn "Add"
 * with the A underlined, Alt+A chooses it, and "&&" is a literal '&'.
 */
#ifndef WCE_GDI_MNEMONIC_H
#define WCE_GDI_MNEMONIC_H

#include <string>
#include <string_view>

namespace wce::gdi
{

// The character marked by the first single '&', or 0 when there is none.
char16_t MnemonicOf(std::u16string_view text);
// The text as drawn: prefixes removed, "&&" turned into '&'.
std::u16string WithoutPrefixes(std::u16string_view text);
bool MnemonicMatches(char16_t mnemonic, char16_t typed);

} // namespace wce::gdi

#endif
