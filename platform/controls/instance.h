/*
 * instance.h - a control's per-window state, kept in the first pointer of
 * its window extra bytes from WM_NCCREATE to WM_NCDESTROY, and the small
 * pieces of behaviour the controls share.
 */
#ifndef WCE_CONTROLS_INSTANCE_H
#define WCE_CONTROLS_INSTANCE_H

#include <windows.h>

#include "window/system_class.h"

#include <string>

namespace wce::controls
{

constexpr int kInstanceExtraBytes = sizeof(LONG_PTR);

// The two windows of each class whose states were last looked up, the
// latest first, and those states: a control's messages come in runs (a
// list filled row by row), or in turns between two of them (a dialog's
// two fields, set one after the other on every notification of its
// list), and the state stays where it is from WM_NCCREATE to WM_NCDESTROY.
template <typename State> struct LastInstance {
    static inline HWND hwnd[2] = {};
    static inline State *state[2] = {};
};

// A window neither of the two: asked of the window system, and remembered.
template <typename State> [[gnu::noinline]] State *LookUpInstance(HWND hwnd)
{
    using Last = LastInstance<State>;
    auto *state = reinterpret_cast<State *>(GetWindowLongPtrW(hwnd, 0));
    if (state) {
        Last::hwnd[1] = Last::hwnd[0];
        Last::state[1] = Last::state[0];
        Last::hwnd[0] = hwnd;
        Last::state[0] = state;
    }
    return state;
}

// In line in every window procedure: the two comparisons only.
template <typename State> [[gnu::always_inline]] inline State *InstanceOf(HWND hwnd)
{
    using Last = LastInstance<State>;
    if (hwnd) {
        if (hwnd == Last::hwnd[0])
            return Last::state[0];
        if (hwnd == Last::hwnd[1])
            return Last::state[1];
    }
    return LookUpInstance<State>(hwnd);
}

template <typename State> State *AttachInstance(HWND hwnd)
{
    auto *state = new State();
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return state;
}

template <typename State> void DetachInstance(HWND hwnd)
{
    delete InstanceOf<State>(hwnd);
    SetWindowLongPtrW(hwnd, 0, 0);
    for (HWND &last : LastInstance<State>::hwnd)
        if (last == hwnd)
            last = nullptr;
}

// The start of every control's window procedure: the state made at
// WM_NCCREATE, then found for each later message; null before WM_NCCREATE
// and after WM_NCDESTROY, when the message is DefWindowProc's.
template <typename State> State *InstanceFor(HWND hwnd, UINT message)
{
    if (message == WM_NCCREATE)
        AttachInstance<State>(hwnd);
    return InstanceOf<State>(hwnd);
}

// WM_NCDESTROY: the state goes with the window.
template <typename State> LRESULT EndInstance(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    DetachInstance<State>(hwnd);
    return DefWindowProcW(hwnd, WM_NCDESTROY, wParam, lParam);
}

// A control's class, one of the system's: its state in the first window
// word.
inline bool RegisterControlClass(const char16_t *name, WNDPROC proc, UINT style = 0)
{
    return window::RegisterSystemClass(name, proc, style, kInstanceExtraBytes);
}

// The sunken look of Windows since 95: a field or list created with
// WS_BORDER gets the 3-D client edge instead of the line (at WM_NCCREATE,
// before its client area is first measured).
inline void SinkBorder(HWND hwnd)
{
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (!(style & WS_BORDER))
        return;
    SetWindowLongW(hwnd, GWL_STYLE, style & ~WS_BORDER);
    SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
}

// Sends a notification code to the control's parent as WM_COMMAND.
inline void NotifyParent(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// The window's text as the window manager keeps it.
inline std::u16string WindowTextOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
    int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

// WM_SETTEXT of a control that draws its text: stored, then redrawn.
inline LRESULT SetTextAndRedraw(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = DefWindowProcW(hwnd, WM_SETTEXT, wParam, lParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}

// WM_SETFONT: the control's font is kept, and drawn with when asked to redraw.
inline LRESULT SetFontAndRedraw(HWND hwnd, HFONT &kept, HFONT font, BOOL redraw)
{
    kept = font;
    if (redraw) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// Asks the parent for the colours of a control (WM_CTLCOLORSTATIC and
// its siblings); the parent may also select a font into the DC.
inline HBRUSH ControlBrush(HWND hwnd, HDC dc, UINT message, int fallbackColor)
{
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent) {
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
    }
    return brush ? brush : GetSysColorBrush(fallbackColor);
}

} // namespace wce::controls

#endif
