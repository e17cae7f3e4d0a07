/*
 * Turns what curses reads into queued input steps, and hands a step on as keyboard, character or
 * mouse input. The curses status picks the route: key codes go through one table, characters
 * through a second that catches those that are really keys, and what is left is queued as text.
 * Translation only appends to the caller's deque; nothing reaches the window system until FeedStep
 * is given a step.
 */
#include "terminal/terminal_keys.h"

#include "window/input.h"

#include <wctype.h>

namespace wce::terminal
{

namespace
{

enum class Modifier { None, Shift, Alt };

void Press(InputSteps &steps, BYTE vk, Modifier modifier = Modifier::None)
{
    // Zero stands for no modifier and leaves out the outer pair. With Alt and F the queue gets
    // VK_MENU down, F down, F up, VK_MENU up, so the key is released before its modifier.
    BYTE held = modifier == Modifier::Shift ? VK_SHIFT : modifier == Modifier::Alt ? VK_MENU : 0;
    if (held)
        steps.push_back({InputStep::Kind::KeyDown, held});
    steps.push_back({InputStep::Kind::KeyDown, vk});
    steps.push_back({InputStep::Kind::KeyUp, vk});
    if (held)
        steps.push_back({InputStep::Kind::KeyUp, held});
}

BYTE VirtualKeyOf(wint_t keyCode)
{
    switch (keyCode) {
    case KEY_UP:
        return VK_UP;
    case KEY_DOWN:
        return VK_DOWN;
    case KEY_LEFT:
        return VK_LEFT;
    case KEY_RIGHT:
        return VK_RIGHT;
    case KEY_HOME:
        return VK_HOME;
    case KEY_END:
        return VK_END;
    case KEY_PPAGE:
        return VK_PRIOR;
    case KEY_NPAGE:
        return VK_NEXT;
    case KEY_BACKSPACE:
        return VK_BACK;
    case KEY_DC:
        return VK_DELETE;
    case KEY_ENTER:
        return VK_RETURN;
    default:
        return 0;
    }
}

bool TranslateKeyCode(wint_t key, InputSteps &steps)
{
    // Handled apart from the table, which can give a key but not the Shift that must be held
    // around it.
    if (key == KEY_BTAB) {
        Press(steps, VK_TAB, Modifier::Shift);
        return true;
    }
    BYTE vk = VirtualKeyOf(key);
    if (!vk)
        return false;
    Press(steps, vk);
    return true;
}

// Characters that are keys of the device's keyboard rather than text.
BYTE VirtualKeyOfCharacter(wint_t ch)
{
    switch (ch) {
    case L'\t':
        return VK_TAB;
    case L'\r':
    case L'\n':
        return VK_RETURN;
    case 0x1B:
        return VK_ESCAPE;
    case 0x7F:
    case 0x08:
        return VK_BACK;
    case L' ':
        return VK_SPACE;
    default:
        return 0;
    }
}

bool TranslateCharacter(wint_t ch, InputSteps &steps)
{
    // Has to come before the range test: Tab, Enter, Esc and 0x08 are below 0x20 and would be
    // refused there.
    if (BYTE vk = VirtualKeyOfCharacter(ch)) {
        Press(steps, vk);
        return true;
    }
    // Ctrl+letter combinations and other control characters mean nothing
    // here; a lone surrogate is no character at all.
    if (ch < 0x20 || (ch >= 0x80 && ch < 0xA0) || (ch >= 0xD800 && ch <= 0xDFFF))
        return false;
    steps.push_back({InputStep::Kind::Character, 0, static_cast<char32_t>(ch)});
    return true;
}

} // namespace

bool TranslateKey(int status, wint_t key, InputSteps &steps)
{
    if (status == KEY_CODE_YES)
        return TranslateKeyCode(key, steps);
    if (status == OK)
        return TranslateCharacter(key, steps);
    return false;
}

bool TranslateAltKey(wint_t key, InputSteps &steps)
{
    // Only ASCII letters and digits become Alt keys; anything else is treated as if it came
    // without Alt.
    if (key >= 0x80 || !iswalnum(key))
        return TranslateCharacter(key, steps);
    // Virtual keys of letters are their uppercase codes, so f (0x66) is pressed as 0x46.
    Press(steps, static_cast<BYTE>(towupper(key)), Modifier::Alt);
    return true;
}

void FeedStep(const InputStep &step)
{
    DWORD x = static_cast<DWORD>(step.at.x);
    DWORD y = static_cast<DWORD>(step.at.y);
    switch (step.kind) {
    case InputStep::Kind::KeyDown:
        keybd_event(step.vk, 0, 0, 0);
        break;
    case InputStep::Kind::KeyUp:
        keybd_event(step.vk, 0, KEYEVENTF_KEYUP, 0);
        break;
    case InputStep::Kind::Character:
        wce::input::TypeCharacter(step.ch);
        break;
    case InputStep::Kind::MouseDown:
        // The move flag puts the pointer at x, y in the same call as the button, so no separate
        // move step has to come first.
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
        break;
    case InputStep::Kind::MouseUp:
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, x, y, 0, 0);
        break;
    case InputStep::Kind::MouseMove:
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, x, y, 0, 0);
        break;
    case InputStep::Kind::Wheel:
        // The amount travels as a DWORD, so one notch towards the user, -120, is passed as
        // 0xFFFFFF88.
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_WHEEL, x, y,
                    static_cast<DWORD>(step.wheel), 0);
        break;
    }
}

} // namespace wce::terminal
