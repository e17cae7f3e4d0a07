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
wchar_t MnemonicOf(std::wstring_view text);
// The text as drawn: prefixes removed, "&&" turned into '&'.
std::wstring WithoutPrefixes(std::wstring_view text);
bool MnemonicMatches(wchar_t mnemonic, wchar_t typed);

} // namespace wce::gdi

#endif
