// Window text goes through WM_SETTEXT and WM_GETTEXT, so a control can keep
// its text its own way; DefWindowProc stores it in the window.  The text of
// another process's window comes from that process's directory entry.
#include "window/classes.h"
#include "window/handles.h"
#include "crt/text_copy.h"

#include <algorithm>

using namespace wce::window;

WINAPI_BEGIN

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : u"")) != 0;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    if (IsForeign(hWnd)) {
        std::u16string title;
        lpString[0] = u'\0';
        if (!ForeignTitle(hWnd, &title))
            return 0;
        return static_cast<int>(
            wce::CopyTerminated(title, lpString, static_cast<size_t>(nMaxCount)));
    }
    if (!Find(hWnd)) {
        lpString[0] = u'\0';
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    lpString[0] = u'\0';
    LRESULT copied =
        Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString));
    copied = std::clamp<LRESULT>(copied, 0, nMaxCount - 1);
    lpString[copied] = u'\0';
    return static_cast<int>(copied);
}

int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    if (IsForeign(hWnd)) {
        std::u16string title;
        return ForeignTitle(hWnd, &title) ? static_cast<int>(title.size()) : 0;
    }
    if (!Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

WINAPI_END
