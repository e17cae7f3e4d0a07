/*
 * messagebox_log.h - every MessageBoxW call is recorded here, so tests see
 * each message the program shows: owner, text, caption and type flags.
 */
#ifndef WCE_DIALOG_MESSAGEBOX_LOG_H
#define WCE_DIALOG_MESSAGEBOX_LOG_H

#include <windows.h>

#include <string>
#include <vector>

namespace wce
{

struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};

const std::vector<MessageBoxRecord> &MessageBoxHistory();
void ClearMessageBoxHistory();

} // namespace wce

#endif
