/*
 * messagebox.cpp - MessageBoxW.
 *
 * Not done yet: a real modal box.  While no display is attached the call
 * records the message and answers IDOK at once, as if the user had pressed
 * the only button the program ever asks for.
 */
#include "dialog/messagebox_log.h"

namespace wce
{

namespace
{

std::vector<MessageBoxRecord> &History()
{
    static std::vector<MessageBoxRecord> history;
    return history;
}

} // namespace

const std::vector<MessageBoxRecord> &MessageBoxHistory()
{
    return History();
}

void ClearMessageBoxHistory()
{
    History().clear();
}

} // namespace wce

WINAPI_BEGIN

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    wce::History().push_back({hWnd, lpText ? lpText : L"", lpCaption ? lpCaption : L"", uType});
    return IDOK;
}

WINAPI_END
