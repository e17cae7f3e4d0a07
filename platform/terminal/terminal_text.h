/*
 * terminal_text.h - the one way text reaches the terminal.  A control
 * character or a code point the terminal could take for a command (C0 and
 * C1 controls, DEL, surrogate halves, values beyond Unicode) is shown as a
 * visible stand-in of one cell, never sent: C0 controls as their control
 * pictures (ESC as U+241B), DEL as U+2421, the rest as U+FFFD.  So no host
 * name, file or label can move the cursor, change colours or retitle the
 * terminal, and every cell stays one cell wide.
 */
#ifndef WCE_TERMINAL_TERMINAL_TEXT_H
#define WCE_TERMINAL_TERMINAL_TEXT_H

#include <string>
#include <string_view>

namespace wce::terminal
{

wchar_t VisibleCharacter(wchar_t c);
std::wstring VisibleText(std::wstring_view text);

} // namespace wce::terminal

#endif
