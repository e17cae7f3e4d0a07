// Visibility and enabled state.
#include "window/handles.h"

using namespace wce::window;

WINAPI_BEGIN

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    Window *w = Find(hWnd);
    return w && IsShown(*w);
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    Window *w = Find(hWnd);
    // Looks at the window's own style only; a disabled parent does not count.
    return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    Window *w = Find(hWnd);
    if (!w)
        return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    if (show == wasVisible) {
        if (show && nCmdShow != SW_SHOWNA && !IsChildWindow(*w) && GetActiveWindow() != hWnd)
            SetActiveWindow(hWnd);
        return wasVisible;
    }
    Send(hWnd, WM_SHOWWINDOW, show, 0);
    if (!(w = Find(hWnd)))
        return wasVisible;
    if (!show) {
        RECT was = WindowRectOnScreen(*w);
        bool shown = IsShown(*w);
        SetStyle(*w, w->style & ~WS_VISIBLE);
        // A hidden child gives the focus back to its parent, as on Windows.
        HWND focus = GetFocus();
        if (IsChildWindow(*w) && focus && IsDescendant(hWnd, focus))
            SetFocus(w->parent);
        ForgetWindow(hWnd);
        if (shown)
            InvalidateScreenArea(was);
        return wasVisible;
    }
    SetStyle(*w, w->style | WS_VISIBLE);
    InvalidateTree(hWnd);
    if (!IsChildWindow(*w)) {
        BringToTop(hWnd);
        if (nCmdShow != SW_SHOWNA)
            SetActiveWindow(hWnd);
    }
    return wasVisible;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window *w = Find(hWnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bEnable && wasDisabled) {
        SetStyle(*w, w->style & ~WS_DISABLED);
        Send(hWnd, WM_ENABLE, TRUE, 0);
    } else if (!bEnable && !wasDisabled) {
        SetStyle(*w, w->style | WS_DISABLED);
        HWND focus = GetFocus();
        if (focus && IsDescendant(hWnd, focus))
            SetFocus(nullptr);
        HWND capture = GetCapture();
        if (capture && IsDescendant(hWnd, capture))
            ReleaseCapture();
        Send(hWnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

WINAPI_END
