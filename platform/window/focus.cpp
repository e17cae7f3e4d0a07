// Keyboard focus, the active window, the foreground window and mouse
// capture.  This process has one desktop, so the active window is also the
// foreground window.
#include "window/display.h"
#include "window/handles.h"

#include <algorithm>

namespace wce::window
{

namespace
{

HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;

bool CanActivate(HWND hwnd)
{
    Window *w = Find(hwnd);
    return w && !IsChildWindow(*w) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
           !w->destroying;
}

// The window to activate when `leaving` stops being active: its owner if
// that can be active, else the highest other window that can.
HWND NextActive(HWND leaving)
{
    Window *w = Find(leaving);
    if (w && w->owner && CanActivate(w->owner))
        return w->owner;
    for (HWND top : TopLevelWindows())
        if (top != leaving && CanActivate(top))
            return top;
    return nullptr;
}

bool IsOwnedBy(HWND owner, HWND hwnd)
{
    for (Window *w = Find(hwnd); w && w->owner; w = Find(w->owner))
        if (w->owner == owner)
            return true;
    return false;
}

// Of `owner` and the windows it owns, the one that was active last: the
// highest that can be active, as activation brings a window to the top;
// `owner` itself when none can.
HWND LastActiveOwned(HWND owner)
{
    for (HWND top : TopLevelWindows())
        if ((top == owner || IsOwnedBy(owner, top)) && CanActivate(top))
            return top;
    return owner;
}

} // namespace

void ForgetWindow(HWND hwnd)
{
    if (g_capture && IsDescendant(hwnd, g_capture))
        ReleaseCapture();
    if (g_active && IsDescendant(hwnd, g_active)) {
        HWND next = NextActive(g_active);
        if (next)
            SetActiveWindow(next);
        else
            g_active = nullptr;
    }
    if (g_focus && IsDescendant(hwnd, g_focus))
        g_focus = nullptr;
}

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

HWND WINAPI GetFocus(void)
{
    return Find(g_focus) ? g_focus : nullptr;
}

HWND WINAPI SetFocus(HWND hWnd)
{
    HWND previous = GetFocus();
    if (hWnd && !Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hWnd == previous)
        return previous;
    if (hWnd) {
        HWND root = RootOf(hWnd);
        if (root != g_active) {
            SetActiveWindow(root);
            if (GetFocus() == hWnd)
                return previous;
            previous = GetFocus();
        }
    }
    g_focus = hWnd;
    if (previous)
        Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd && g_focus == hWnd && Find(hWnd))
        Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND WINAPI GetActiveWindow(void)
{
    return Find(g_active) ? g_active : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hWnd)
{
    HWND previous = GetActiveWindow();
    if (hWnd) {
        hWnd = RootOf(hWnd);
        if (!hWnd)
            return nullptr;
    }
    if (hWnd == previous)
        return previous;
    g_active = hWnd;
    if (previous)
        Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hWnd));
    if (previous && Find(previous)) {
        Find(previous)->needsFramePaint = true;
    }
    if (hWnd && Find(hWnd)) {
        BringToTop(hWnd);
        Find(hWnd)->needsFramePaint = true;
        Send(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    }
    // Focus never stays behind in a window that is no longer active.
    HWND focus = GetFocus();
    if (focus && g_active != RootOf(focus)) {
        g_focus = nullptr;
        Send(focus, WM_KILLFOCUS, 0, 0);
    }
    return previous;
}

HWND WINAPI GetForegroundWindow(void)
{
    return GetActiveWindow();
}

// As the Windows CE 5.0 and 6.0 pages document it (the CE 3.0 page says
// only that the window is activated): the window itself is activated,
// even one that is hidden or disabled (a modal box it owns then stays on
// the screen, inactive); with its handle or'd with 1, the window it owns
// that was active last.
BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    auto value = reinterpret_cast<uintptr_t>(hWnd);
    ForegroundOf what = (value & 1) ? ForegroundOf::LastActiveOwned : ForegroundOf::Window;
    hWnd = reinterpret_cast<HWND>(value & ~uintptr_t{1});
    if (IsForeign(hWnd)) {
        if (!RequestForeignForeground(hWnd, what))
            return FALSE;
        if (wce::Display *display = wce::CurrentDisplay())
            display->OnOtherCopyForeground(hWnd);
        return TRUE;
    }
    if (!Find(hWnd))
        return FALSE;
    HWND root = RootOf(hWnd);
    SetActiveWindow(what == ForegroundOf::LastActiveOwned ? LastActiveOwned(root) : root);
    return TRUE;
}

HWND WINAPI GetCapture(void)
{
    return Find(g_capture) ? g_capture : nullptr;
}

HWND WINAPI SetCapture(HWND hWnd)
{
    HWND previous = GetCapture();
    if (!Find(hWnd))
        return previous;
    g_capture = hWnd;
    if (previous && previous != hWnd)
        Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL WINAPI ReleaseCapture(void)
{
    HWND previous = GetCapture();
    g_capture = nullptr;
    if (previous)
        Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

WINAPI_END
