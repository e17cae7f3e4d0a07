/*
 * static.cpp - the "static" control: a label or an icon.
 *
 * Text statics draw their text left, centred or right aligned and broken at
 * words, the lines that do not fit the control cut off (SS_LEFTNOWORDWRAP:
 * one line, cut at the control's edge), with the '&' mnemonic underlined unless SS_NOPREFIX;
 * SS_ICON statics draw their icon (STM_SETICON, STM_SETIMAGE with IMAGE_ICON). Before painting the
 * control asks its parent with WM_CTLCOLORSTATIC for the background brush; the text colour and the
 * font the answer leaves in the device context are the ones the text is drawn with.
 *
 * Not done: SS_BITMAP, SS_NOTIFY notifications, SS_CENTERIMAGE, the
 * frame and rectangle types (SS_BLACKRECT and friends), ellipses.
 */
#include "controls/controls.h"
#include "controls/instance.h"
#include "device/trace.h"

#include <string>

namespace wce::controls
{
namespace
{

struct StaticState {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

DWORD TypeOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

UINT DrawFormat(HWND hwnd)
{
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    return format;
}

void Paint(HWND hwnd, StaticState &state)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(SYSTEM_FONT));
    // The text's background is the DC's own unless the parent's answer (or
    // the default one of the dialog manager) sets it.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE);
    FillRect(dc, &client, brush);
    if (TypeOf(hwnd) == SS_ICON) {
        if (state.icon) {
            DrawIcon(dc, 0, 0, state.icon);
        }
    } else {
        if (!IsWindowEnabled(hwnd)) {
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        std::u16string text = WindowTextOf(hwnd);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DrawFormat(hwnd));
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT SetIcon(HWND hwnd, StaticState &state, HICON icon)
{
    HICON previous = state.icon;
    state.icon = icon;
    // An icon control takes the icon's size, as on Windows.
    if (icon && TypeOf(hwnd) == SS_ICON) {
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *state = InstanceFor<StaticState>(hwnd, message);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_NCDESTROY:
        return EndInstance<StaticState>(hwnd, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the background with the parent's brush
    case WM_SETTEXT:
        WCE_TRACE(Static, "%p #%d text %s", static_cast<void *>(hwnd), GetDlgCtrlID(hwnd),
                  trace::Quoted(reinterpret_cast<const char16_t *>(lParam)).c_str());
        return SetTextAndRedraw(hwnd, wParam, lParam);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        return SetFontAndRedraw(hwnd, state->font, reinterpret_cast<HFONT>(wParam), LOWORD(lParam));
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
        return SetIcon(hwnd, *state, reinterpret_cast<HICON>(wParam));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    case STM_SETIMAGE:
        return wParam == IMAGE_ICON ? SetIcon(hwnd, *state, reinterpret_cast<HICON>(lParam)) : 0;
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->icon) : 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterStaticClass()
{
    RegisterControlClass(u"static", StaticWndProc);
}

} // namespace wce::controls
