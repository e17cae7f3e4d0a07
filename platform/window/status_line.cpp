// The status line's text (status_line.h).
#include "window/status_line.h"

#include "crt/utf8.h"

#include <commctrl.h>

#include <string_view>

namespace wce::window
{

namespace
{

constexpr std::u16string_view kKeys = u"Tab next  Space tick  Alt+letter jump  Esc close";

BOOL CALLBACK FindListView(HWND hwnd, LPARAM lParam)
{
    WCHAR name[32] = {};
    if (!IsWindowVisible(hwnd) || !GetClassNameW(hwnd, name, 32) ||
        std::u16string_view(name) != WC_LISTVIEWW)
        return TRUE;
    *reinterpret_cast<HWND *>(lParam) = hwnd;
    return FALSE;
}

BOOL CALLBACK FindListViewInWindow(HWND hwnd, LPARAM lParam)
{
    if (IsWindowVisible(hwnd))
        EnumChildWindows(hwnd, FindListView, lParam);
    return *reinterpret_cast<HWND *>(lParam) == nullptr;
}

std::u16string Number(int n)
{
    return Units(std::to_string(n));
}

} // namespace

std::u16string StatusLineText()
{
    HWND list = nullptr;
    EnumWindows(FindListViewInWindow, reinterpret_cast<LPARAM>(&list));
    if (!list)
        return std::u16string(kKeys);
    auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    auto focused = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
    std::u16string text =
        focused < 0 ? u"No row focused, " + Number(count) + (count == 1 ? u" row" : u" rows")
                    : u"Row " + Number(focused + 1) + u" of " + Number(count);
    return text + u" | " + std::u16string(kKeys);
}

} // namespace wce::window
