// The desktop's keys as the device's keyboard, and the text an input
// method sends as the characters the device types.
#include "desktop/desktop_keys.h"

#include <gtest/gtest.h>

namespace
{

using wce::desktop::DeviceKeyOf;
using wce::desktop::TypedCharacters;

// Two tables drive the tests of how desktop input becomes device input. A key press either maps to
// one virtual key or gives 0, and text that arrives separately is turned into the characters to
// type. Each row carries a description that is printed when it fails, and a failing row does not
// stop the rows after it.
struct KeyCase {
    const char *what;
    SDL_Keycode key;
    Uint16 mod;
    BYTE vk; // 0: no key press of the device
};

// The modifiers decide what a letter or digit is. Alone or with Shift it is text and gives 0; with
// Ctrl or left Alt it is a key, named by its capital letter, so SDLK_b with left Alt gives 'B'.
// Right Alt turns it back into text even when Ctrl is held, as in the row for SDLK_e. The value 0
// also covers keys the device lacks, such as F5.
const KeyCase KeyCases[] = {
    {"Tab", SDLK_TAB, KMOD_NONE, VK_TAB},
    {"Shift+Tab is Tab with Shift held", SDLK_TAB, KMOD_LSHIFT, VK_TAB},
    {"Enter", SDLK_RETURN, KMOD_NONE, VK_RETURN},
    {"the keypad's Enter", SDLK_KP_ENTER, KMOD_NUM, VK_RETURN},
    {"Esc", SDLK_ESCAPE, KMOD_NONE, VK_ESCAPE},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, VK_BACK},
    {"Delete", SDLK_DELETE, KMOD_NONE, VK_DELETE},
    {"Space, which types through the device's own key", SDLK_SPACE, KMOD_NONE, VK_SPACE},
    {"Left", SDLK_LEFT, KMOD_NONE, VK_LEFT},
    {"Right", SDLK_RIGHT, KMOD_NONE, VK_RIGHT},
    {"Up", SDLK_UP, KMOD_NONE, VK_UP},
    {"Down with Shift", SDLK_DOWN, KMOD_RSHIFT, VK_DOWN},
    {"Home", SDLK_HOME, KMOD_NONE, VK_HOME},
    {"End", SDLK_END, KMOD_NONE, VK_END},
    {"Page Up", SDLK_PAGEUP, KMOD_NONE, VK_PRIOR},
    {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, VK_NEXT},
    {"left Shift", SDLK_LSHIFT, KMOD_LSHIFT, VK_SHIFT},
    {"right Shift", SDLK_RSHIFT, KMOD_NONE, VK_SHIFT},
    {"left Ctrl", SDLK_LCTRL, KMOD_LCTRL, VK_CONTROL},
    {"right Ctrl", SDLK_RCTRL, KMOD_NONE, VK_CONTROL},
    {"left Alt", SDLK_LALT, KMOD_LALT, VK_MENU},
    {"right Alt is AltGr, the input method's", SDLK_RALT, KMOD_RALT, 0},
    {"a letter types text", SDLK_a, KMOD_NONE, 0},
    {"a capital letter types text", SDLK_h, KMOD_LSHIFT | KMOD_CAPS, 0},
    {"a digit types text", SDLK_7, KMOD_NONE, 0},
    {"punctuation types text", SDLK_PERIOD, KMOD_NONE, 0},
    {"Alt+letter is the letter's key", SDLK_b, KMOD_LALT, 'B'},
    {"Alt+letter with Shift too", SDLK_x, KMOD_LALT | KMOD_LSHIFT, 'X'},
    {"Alt+digit", SDLK_1, KMOD_LALT, '1'},
    {"Ctrl+letter", SDLK_a, KMOD_LCTRL, 'A'},
    {"Ctrl+digit", SDLK_0, KMOD_RCTRL, '0'},
    {"AltGr+letter types text", SDLK_q, KMOD_RALT, 0},
    {"AltGr sent as Ctrl+Alt types text", SDLK_e, KMOD_LCTRL | KMOD_RALT, 0},
    {"Alt+punctuation is no key of the device", SDLK_PERIOD, KMOD_LALT, 0},
    {"function keys are not the device's", SDLK_F5, KMOD_NONE, 0},
    {"nor is Insert", SDLK_INSERT, KMOD_NONE, 0},
    {"a key of another layout types text", 0xE9, KMOD_NONE, 0},
};

TEST(DesktopKeys, EachKeyIsTheDevicesKeyOrText)
{
    for (const KeyCase &c : KeyCases)
        EXPECT_EQ(DeviceKeyOf(c.key, c.mod), c.vk) << c.what;
}

// The expected text is UTF-32, so each element is one whole character and a character beyond the
// BMP counts once, not as two surrogates.
struct TextCase {
    const char *what;
    const char *utf8;
    std::u32string typed;
};

// Control characters are dropped one by one, but ill-formed UTF-8 drops the whole text: "ab\xFF"
// types nothing, not "ab". The bytes C2 85 decode to U+0085, a C1 control, and ED A0 80 would
// decode to the surrogate U+D800. The literal after \x7F is split because the following c is a hex
// digit and would become part of the escape.
const TextCase TextCases[] = {
    {"a letter", "a", U"a"},
    {"a space the input method sends", " ", U" "},
    {"Latin", "h\xC3\xA9llo", U"h\u00E9llo"},
    {"a word an input method composed", "\xE4\xBE\x8B\xE5\xAD\x90", U"\u4F8B\u5B50"},
    {"beyond the BMP: one character", "\xF0\x9F\x98\x80", U"\U0001F600"},
    {"control characters are left out",
     "a\tb\x7F"
     "c\r",
     U"abc"},
    {"C1 controls are left out", "x\xC2\x85y", U"xy"},
    {"ill-formed UTF-8 types nothing", "ab\xFF", U""},
    {"a surrogate half in UTF-8 types nothing", "\xED\xA0\x80", U""},
    {"nothing", "", U""},
};

TEST(DesktopKeys, TextTypesItsCharacters)
{
    for (const TextCase &c : TextCases)
        EXPECT_EQ(TypedCharacters(c.utf8), c.typed) << c.what;
}

} // namespace
