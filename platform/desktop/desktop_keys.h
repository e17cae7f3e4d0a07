/*
 * desktop_keys.h - the desktop's keyboard as the keyboard a device has.
 *
 * A key of the device's keyboard that types no text (Tab, Enter, Esc, the
 * arrows, Home, End, Page Up/Down, Backspace, Delete, Space) and the
 * modifiers Shift, Ctrl and the left Alt are pressed and
 * released on the device as they are on the desktop, so Shift+Tab is
 * Shift held around Tab and Alt+letter is the left Alt held around the
 * letter's key.  Every other key types text through the desktop's input
 * method instead (SDL_TEXTINPUT, any Unicode character): a letter, digit
 * or punctuation key is pressed on the device only while Ctrl or the left
 * Alt is held, when it types nothing.  The right Alt is left to the input
 * method, as AltGr of the keyboard layouts that have one.
 */
#ifndef WCE_DESKTOP_DESKTOP_KEYS_H
#define WCE_DESKTOP_DESKTOP_KEYS_H

#include <windows.h>

#include <SDL.h>

#include <string>

namespace wce::desktop
{

// The device's virtual key for a press or release of `key` with the
// modifiers `mod` held, or 0 when it is no key press of the device (it
// types text, or the device has no such key).
BYTE DeviceKeyOf(SDL_Keycode key, Uint16 mod);

// The characters that a text input event brings, as the device types
// them: control characters and surrogate halves are left out, and text
// that is not well-formed UTF-8 types nothing.
std::u32string TypedCharacters(const char *utf8);

} // namespace wce::desktop

#endif
