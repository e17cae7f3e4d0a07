// utf8.h - the UTF-8 form of one character, shared by the readers and
// writers of text, file names and registry names.
#ifndef WCE_CRT_UTF8_H
#define WCE_CRT_UTF8_H

#include <string>

namespace wce
{

// Appends the UTF-8 bytes of `c` (any value below 0x110000, surrogates
// included: callers decide what they let through).
void AppendUtf8(std::string &out, char32_t c);

} // namespace wce

#endif
