#include "terminal/terminal_keys.h"

#include "window/input.h"

#include <windows.h>
#include <wctype.h>

namespace wce::terminal
{

namespace
{

enum class Modifier { None, Shift, Alt };

void Press(BYTE vk, Modifier modifier = Modifier::None)
{
    BYTE held = modifier == Modifier::Shift ? VK_SHIFT : modifier == Modifier::Alt ? VK_MENU : 0;
    if (held)
        keybd_event(held, 0, 0, 0);
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    if (held)
        keybd_event(held, 0, KEYEVENTF_KEYUP, 0);
}

bool FeedKeyCode(wint_t key)
{
    switch (key) {
    case KEY_UP:
        Press(VK_UP);
        return true;
    case KEY_DOWN:
        Press(VK_DOWN);
        return true;
    case KEY_LEFT:
        Press(VK_LEFT);
        return true;
    case KEY_RIGHT:
        Press(VK_RIGHT);
        return true;
    case KEY_HOME:
        Press(VK_HOME);
        return true;
    case KEY_END:
        Press(VK_END);
        return true;
    case KEY_PPAGE:
        Press(VK_PRIOR);
        return true;
    case KEY_NPAGE:
        Press(VK_NEXT);
        return true;
    case KEY_BACKSPACE:
        Press(VK_BACK);
        return true;
    case KEY_DC:
        Press(VK_DELETE);
        return true;
    case KEY_BTAB:
        Press(VK_TAB, Modifier::Shift);
        return true;
    case KEY_ENTER:
        Press(VK_RETURN);
        return true;
    default:
        return false;
    }
}

bool FeedCharacter(wint_t ch)
{
    switch (ch) {
    case L'\t':
        Press(VK_TAB);
        return true;
    case L'\r':
    case L'\n':
        Press(VK_RETURN);
        return true;
    case 0x1B:
        Press(VK_ESCAPE);
        return true;
    case 0x7F:
    case 0x08:
        Press(VK_BACK);
        return true;
    case L' ':
        Press(VK_SPACE);
        return true;
    default:
        break;
    }
    if (ch < 0x20)
        return false; // Ctrl+letter combinations mean nothing here
    wce::input::TypeCharacter(static_cast<wchar_t>(ch));
    return true;
}

} // namespace

bool FeedKey(int status, wint_t key)
{
    if (status == KEY_CODE_YES)
        return FeedKeyCode(key);
    if (status == OK)
        return FeedCharacter(key);
    return false;
}

bool FeedAltKey(wint_t key)
{
    if (key >= 0x80 || !iswalnum(key))
        return FeedCharacter(key);
    Press(static_cast<BYTE>(towupper(key)), Modifier::Alt);
    return true;
}

} // namespace wce::terminal
