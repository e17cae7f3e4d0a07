/*
 * terminal_keys.h - what a terminal sends, as the keyboard a device has.
 *
 * Keys become keybd_event presses (Tab, Shift+Tab, Enter, Esc, arrows,
 * Home, End, Page Up/Down, Backspace, Delete, Space, Alt+letter as Alt held
 * around the letter); every other character the terminal sends is typed
 * as that Unicode character.  Does not: map function keys, Ctrl+letter
 * combinations or Insert.
 */
#ifndef WCE_TERMINAL_TERMINAL_KEYS_H
#define WCE_TERMINAL_TERMINAL_KEYS_H

#include <curses.h>

namespace wce::terminal
{

// One key or character as get_wch returned it (status KEY_CODE_YES for a
// key code, OK for a character).  Returns true when it became input.
bool FeedKey(int status, wint_t key);
// A character read right after Esc: the terminal's way of sending Alt.
bool FeedAltKey(wint_t key);

} // namespace wce::terminal

#endif
