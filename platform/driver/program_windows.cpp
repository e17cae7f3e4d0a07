/*
 * Recognises the program's windows by what they contain instead of by title or stored handle.
 * Enumeration fills a vector through CollectWindow, and the predicates here then pick from it. No
 * handle is cached, so a window that closes or opens between two calls is taken into account.
 */
#include "driver/program_windows.h"

#include "scenario/text.h"

#include <vector>
#include <cwctype>

namespace wce::driver
{

namespace
{

// param is the address of the caller's vector, which outlives the call because enumeration
// finishes before it returns. TRUE asks for the next window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param)
{
    reinterpret_cast<std::vector<HWND> *>(param)->push_back(window);
    return TRUE;
}

bool SameLetters(std::u16string_view a, std::u16string_view b)
{
    // Also keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

bool IsOfClass(HWND window, std::u16string_view className)
{
    return SameLetters(ClassName(window), className);
}

std::u16string WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    // One more than the length, for the terminator: a text of 5 needs 6. The resize then trims to
    // what was really copied, which may be less than the announced length.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::u16string ClassName(HWND window)
{
    WCHAR name[256] = {};
    int length = GetClassNameW(window, name, 256);
    return std::u16string(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string CaptionOf(HWND window)
{
    if (!window)
        return "none";
    return Quote(WindowText(window));
}

// GetDlgItem looks at direct children only, so a window that merely has the dialog nested deeper
// does not count.
bool IsMainDialog(HWND window)
{
    return window && GetDlgItem(window, IdHostList) != nullptr;
}

HWND FindMainDialog()
{
    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        if (IsMainDialog(window))
            return window;
    }
    return nullptr;
}

// The main dialog must be ruled out by name of its list, because its IdExit has the number 1, the
// same as IDOK.
bool IsMessageBox(HWND window)
{
    return window && !IsMainDialog(window) && GetDlgItem(window, IDOK) != nullptr;
}

// "&OK" matches "OK". Unlike class names, labels are compared with case.
bool IsLabelled(HWND window, std::u16string_view label)
{
    std::u16string text;
    for (char16_t c : WindowText(window)) {
        if (c != u'&')
            text += c;
    }
    return text == label;
}

HWND FindButtonLabelled(HWND parent, std::u16string_view label)
{
    for (HWND child : ChildWindows(parent)) {
        if (IsOfClass(child, u"button") && IsLabelled(child, label))
            return child;
    }
    return nullptr;
}

POINT ClickPoint(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    if (client.right > client.left && client.bottom > client.top) {
        // Right and bottom lie just outside the area, hence the -1: a client area 100 wide and 30
        // high gives (49, 14), and one of a single cell gives (0, 0).
        POINT point{(client.left + client.right - 1) / 2, (client.top + client.bottom - 1) / 2};
        ClientToScreen(window, &point);
        return point;
    }
    RECT frame{};
    // This rectangle is already in screen coordinates, so it needs no ClientToScreen.
    GetWindowRect(window, &frame);
    return POINT{(frame.left + frame.right - 1) / 2, (frame.top + frame.bottom - 1) / 2};
}

} // namespace wce::driver
