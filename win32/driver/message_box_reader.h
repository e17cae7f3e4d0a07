/*
 * message_box_reader.h - what a user reads off a message box of another
 * process: caption, owner, text and icon.
 *
 * The icon cannot be compared by handle: STM_GETICON hands back the
 * program's own handle of the stock icon, which is not the handle the
 * driver gets from LoadIcon, and icon handles of another process cannot be
 * inspected (GetIconInfo fails on them under Wine).  So the driver does
 * what the eye does: it grabs the icon control's pixels from the screen
 * and compares them with each stock icon drawn on the same background.
 */
#ifndef WIN32_DRIVER_MESSAGE_BOX_READER_H
#define WIN32_DRIVER_MESSAGE_BOX_READER_H

#include <windows.h>

#include <optional>
#include <string>

namespace wce::driver::win32
{

struct MessageBoxReading {
    std::wstring caption;
    std::optional<std::wstring> owner; // caption of the owner window
    std::wstring text;
    std::string icon; // error, information, warning, question, none, unknown
    HWND okButton = nullptr;
};

// Nothing when the window is not a message box.
std::optional<MessageBoxReading> ReadMessageBox(HWND box);

// A child button whose label, without its mnemonic mark, is "OK".
HWND FindOkButton(HWND window);

} // namespace wce::driver::win32

#endif
