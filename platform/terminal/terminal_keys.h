/*
 * terminal_keys.h - what a terminal sends, as the keyboard a device has.
 *
 * Keys become key presses (Tab, Shift+Tab, Enter, Esc, arrows, Home, End,
 * Page Up/Down, Backspace, Delete, Space, Alt+letter or digit as Alt held
 * around it); every other character the terminal sends is typed as that
 * Unicode character.  A key is a list of steps, fed one at a time: the
 * window system sends each key to the window that has the focus when it
 * is fed, so a Tab must have moved the focus before the next character
 * is fed.  Does not: map function keys, Ctrl+letter combinations or Insert.
 */
#ifndef WCE_TERMINAL_TERMINAL_KEYS_H
#define WCE_TERMINAL_TERMINAL_KEYS_H

#include <windows.h>

#include <curses.h>
#include <deque>

namespace wce::terminal
{

struct InputStep {
    enum class Kind { KeyDown, KeyUp, Character, MouseDown, MouseUp, MouseMove, Wheel };
    Kind kind;
    BYTE vk = 0;     // KeyDown, KeyUp
    char32_t ch = 0; // Character
    POINT at{0, 0};  // MouseDown, MouseUp, MouseMove, Wheel: screen cells
    int wheel = 0;   // Wheel: WHEEL_DELTA a notch, away from the user
};

using InputSteps = std::deque<InputStep>;

// One key or character as get_wch returned it (status KEY_CODE_YES for a
// key code, OK for a character), appended as steps.  Returns false when it
// means nothing on the device.
bool TranslateKey(int status, wint_t key, InputSteps &steps);
// A character read right after Esc: the terminal's way of sending Alt.
bool TranslateAltKey(wint_t key, InputSteps &steps);

// Hands one step to the window system.
void FeedStep(const InputStep &step);

} // namespace wce::terminal

#endif
