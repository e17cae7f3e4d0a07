/*
 * Sorts desktop keyboard input into two kinds: DeviceKeyOf looks a key up in a fixed table, then
 * falls back on the modifiers, while TypedCharacters filters input-method text into whole code
 * points. Neither keeps state between calls.
 */
#include "desktop/desktop_keys.h"

#include "crt/utf8.h"

#include <optional>

namespace wce::desktop
{

namespace
{

struct KeyOfDevice {
    SDL_Keycode key;
    BYTE vk;
};

// The keys that type no text, and the modifiers.
constexpr KeyOfDevice DeviceKeys[] = {
    {SDLK_TAB, VK_TAB},       {SDLK_RETURN, VK_RETURN},  {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, VK_BACK}, {SDLK_DELETE, VK_DELETE},
    {SDLK_SPACE, VK_SPACE},   {SDLK_LEFT, VK_LEFT},      {SDLK_RIGHT, VK_RIGHT},
    {SDLK_UP, VK_UP},         {SDLK_DOWN, VK_DOWN},      {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},       {SDLK_PAGEUP, VK_PRIOR},   {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},   {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU},
};

// The key of the US layout that a character key stands for while Ctrl or
// Alt makes it a key press rather than text.
BYTE KeyOfCharacterKey(SDL_Keycode key)
{
    // Virtual keys of letters are the uppercase ASCII codes, so SDLK_c gives 'A' + 2 = 0x43.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<BYTE>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<BYTE>('0' + (key - SDLK_0));
    return 0;
}

bool IsTypedCharacter(char32_t c)
{
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

BYTE DeviceKeyOf(SDL_Keycode key, Uint16 mod)
{
    // The table is searched before the modifiers are looked at, so Tab maps to VK_TAB whatever is
    // held.
    for (const KeyOfDevice &entry : DeviceKeys)
        if (entry.key == key)
            return entry.vk;
    // A held right Alt wins over Ctrl: Ctrl+C gives 'C', but with right Alt added the result is 0.
    bool commanded = (mod & (KMOD_CTRL | KMOD_LALT)) && !(mod & KMOD_RALT);
    return commanded ? KeyOfCharacterKey(key) : 0;
}

std::u32string TypedCharacters(const char *utf8)
{
    std::u32string typed;
    std::optional<std::u16string> units = Utf16Of(utf8 ? utf8 : "", LoneHalf::Keep);
    if (!units)
        return typed;
    for (size_t pos = 0; pos < units->size();) {
        size_t taken = 1;
        char32_t c = CharacterAt(*units, pos, taken, LoneHalf::Keep);
        if (IsTypedCharacter(c))
            typed.push_back(c);
        // A character above U+FFFF fills two units, as U+1F600 is D83D DE00; stepping by one would
        // land on its second half.
        pos += taken;
    }
    return typed;
}

} // namespace wce::desktop
