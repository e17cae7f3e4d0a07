// The default handling of messages that a window procedure passes on.
#include "window/directory.h"
#include "window/handles.h"
#include "crt/text_copy.h"

#include <algorithm>

using namespace wce::window;

// Each message's work is kept out of line, so that the many messages
// that need none (WM_COMMAND and WM_NOTIFY a dialog passes on, for
// one) leave at once, without saving registers for the others.
namespace
{

// The name can be a resource number instead of a pointer, which must not be read as text. TRUE
// lets CreateWindowExW go on; zero would make it drop the window.
[[gnu::noinline]] LRESULT OnNcCreate(Window &w, const CREATESTRUCTW *cs)
{
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        w.text = cs->lpszName;
    return TRUE;
}

// A null text empties the title. For a top-level window the frame is marked for painting and the
// listing is written again, since other copies search by title.
[[gnu::noinline]] LRESULT OnSetText(Window &w, LPCWSTR text)
{
    w.text = text ? text : u"";
    if (!IsChildWindow(w)) {
        w.needsFramePaint = true;
        PublishTopLevelWindows();
    }
    return TRUE;
}

[[gnu::noinline]] LRESULT OnGetText(const Window &w, WPARAM capacity, LPWSTR buffer)
{
    return static_cast<LRESULT>(wce::CopyTerminated(w.text, buffer, capacity));
}

// The empty BeginPaint and EndPaint pair marks the area as painted; without it Windows' rules
// would have WM_PAINT come again and again.
[[gnu::noinline]] LRESULT OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps))
        EndPaint(hwnd, &ps);
    return 0;
}

[[gnu::noinline]] LRESULT OnEraseBackground(const Window &w, HDC hdc)
{
    // Without a class brush the answer 0 says that the background was not erased.
    HBRUSH brush = w.windowClass->info.hbrBackground;
    if (!brush)
        return 0;
    // FillRect takes a system colour index plus one as well.

    RECT client{};
    GetClientRect(w.handle, &client);
    FillRect(hdc, &client, brush);
    return 1;
}

[[gnu::noinline]] LRESULT OnControlColour(HDC hdc, UINT message)
{
    // Edit fields and list boxes get the window colour, other controls and dialogs the button
    // face. The text background and the returned brush use the same colour, so text does not stand
    // in a box of another shade.
    bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

// Focus already inside the window stays where it is, so a dialog keeps its focused control when
// activated again. LOWORD is needed because the high word tells whether the window is minimized.
[[gnu::noinline]] LRESULT OnActivate(HWND hwnd, WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE)
        return 0;
    HWND focus = GetFocus();
    if (!focus || !IsDescendant(hwnd, focus))
        SetFocus(hwnd);
    return 0;
}

[[gnu::noinline]] LRESULT OnSysCommand(HWND hwnd, WPARAM wParam)
{
    // The low four bits are the system's own and are masked off: 0xF063 & 0xFFF0 is 0xF060,
    // SC_CLOSE. The window gets WM_CLOSE and may still decline to close.
    if ((wParam & 0xFFF0) == SC_CLOSE)
        Send(hwnd, WM_CLOSE, 0, 0);
    return 0;
}

[[gnu::noinline]] LRESULT OnNcHitTest(const Window &w, LPARAM lParam)
{
    // These macros keep the sign: a low word of 0xFFFF is x = -1, where LOWORD would give 65535.
    return NonClientHit(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

} // namespace

WINAPI_BEGIN

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window *w = Find(hWnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_NCCREATE:
        return OnNcCreate(*w, reinterpret_cast<const CREATESTRUCTW *>(lParam));
    case WM_SETTEXT:
        return OnSetText(*w, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return OnGetText(*w, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        // Counted in UTF-16 units without the terminator, so a buffer for WM_GETTEXT needs one
        // more.
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        // The window may be freed when this returns, so w must not be used after it.
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(hWnd, wParam);
    case WM_NCPAINT:
        PaintFrame(hWnd);
        return 0;
    case WM_PAINT:
        return OnPaint(hWnd);
    case WM_ERASEBKGND:
        return OnEraseBackground(*w, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return OnControlColour(reinterpret_cast<HDC>(wParam), Msg);
    case WM_ACTIVATE:
        return OnActivate(hWnd, wParam);
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCHITTEST:
        return OnNcHitTest(*w, lParam);
    // No font is kept here: a window that wants one handles both messages itself, and 0 from
    // WM_GETFONT means the system font.
    case WM_SETFONT:
    case WM_GETFONT:
        return 0;
    default:
        return 0;
    }
}

WINAPI_END
