/*
 * button.cpp - the "button" control: push buttons.
 *
 * A push button is clicked by a mouse press and release inside it, by
 * Space while it has the focus, or by BM_CLICK; each click sends
 * BN_CLICKED to the parent as WM_COMMAND.  BS_DEFPUSHBUTTON marks the
 * button that Enter presses; the dialog manager moves that look with
 * BM_SETSTYLE as the focus moves.  The face is a raised 3-D button
 * (DrawFrameControl), sunken while held down, with the text centred and
 * its mnemonic underlined, in the highlight colours while focused; the
 * default button has a black line round its face, its text drawn as any
 * other's (a character display shows it bold).  The parent is asked for the background
 * with WM_CTLCOLORBTN.
 *
 * Not done: check boxes, radio buttons, group boxes and owner-drawn
 * buttons (drawn and clicked as push buttons), BS_NOTIFY notifications,
 * bitmaps and icons on buttons.
 */
#include "controls/controls.h"
#include "controls/instance.h"
#include "device/trace.h"
#include "gdi/shapes.h"

#include <string>

namespace wce::controls
{
namespace
{

enum class Redraw { No, Yes };
enum class Look { Raised, Pushed };
enum class Focus { Lost, Taken };

// pushed is only the look; tracking and spaceDown record which kind of press is under way. While
// the mouse is dragged off the button, tracking stays true and pushed turns false. A null font
// means the system font.
struct ButtonState {
    HFONT font = nullptr;
    bool pushed = false;   // drawn held down
    bool tracking = false; // mouse pressed inside, capture held
    bool spaceDown = false;
    bool focused = false;
};

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

bool IsDefault(HWND hwnd)
{
    // The button type is a number in the low bits, not a set of flags, so it is compared whole:
    // type 3 also has bit 1 set but is not the default button.
    return (StyleOf(hwnd) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void Paint(HWND hwnd, ButtonState &state)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ font = state.font ? static_cast<HGDIOBJ>(state.font) : GetStockObject(SYSTEM_FONT);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    HBRUSH brush = ControlBrush(hwnd, dc, WM_CTLCOLORBTN, COLOR_3DFACE);
    FillRect(dc, &client, brush);
    gdi::DrawPushButtonFace(dc, client,
                            IsDefault(hwnd) ? gdi::ButtonRole::Default : gdi::ButtonRole::Plain,
                            state.pushed);

    if (!IsWindowEnabled(hwnd)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else if (state.pushed) {
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        SetBkColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else if (state.focused) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    std::u16string text = WindowTextOf(hwnd);
    RECT inside = client;
    InflateRect(&inside, -2, -2);
    if (state.pushed) {
        OffsetRect(&inside, 1, 1);
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void SetPushed(HWND hwnd, ButtonState &state, Look look)
{
    bool pushed = look == Look::Pushed;
    if (state.pushed == pushed) {
        return;
    }
    state.pushed = pushed;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Click(HWND hwnd)
{
    WCE_TRACE(Button, "%p #%d clicked", static_cast<void *>(hwnd), GetDlgCtrlID(hwnd));
    NotifyParent(hwnd, BN_CLICKED);
}

// Coordinates are signed, as a captured mouse can be left of or above the window. Right and bottom
// are exclusive: a width of 60 accepts x from 0 to 59.
bool Inside(HWND hwnd, LPARAM point)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int x = GET_X_LPARAM(point);
    int y = GET_Y_LPARAM(point);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

LRESULT OnLButtonDown(HWND hwnd, ButtonState &state)
{
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    state.tracking = true;
    SetCapture(hwnd);
    SetPushed(hwnd, state, Look::Pushed);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, ButtonState &state, LPARAM point)
{
    if (state.tracking) {
        SetPushed(hwnd, state, Inside(hwnd, point) ? Look::Pushed : Look::Raised);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd, ButtonState &state, LPARAM point)
{
    if (!state.tracking) {
        return 0;
    }
    state.tracking = false;
    bool inside = Inside(hwnd, point);
    SetPushed(hwnd, state, Look::Raised);
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    if (inside) {
        Click(hwnd);
    }
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, ButtonState &state, WPARAM key)
{
    if (key == VK_SPACE && !state.tracking) {
        state.spaceDown = true;
        SetPushed(hwnd, state, Look::Pushed);
    }
    return 0;
}

LRESULT OnKeyUp(HWND hwnd, ButtonState &state, WPARAM key)
{
    if (key != VK_SPACE || !state.spaceDown) {
        return 0;
    }
    state.spaceDown = false;
    SetPushed(hwnd, state, Look::Raised);
    Click(hwnd);
    return 0;
}

LRESULT OnFocus(HWND hwnd, ButtonState &state, Focus focus)
{
    state.focused = focus == Focus::Taken;
    if (!state.focused) {
        state.spaceDown = false;
        SetPushed(hwnd, state, Look::Raised);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnCaptureChanged(HWND hwnd, ButtonState &state)
{
    if (state.tracking) {
        state.tracking = false;
        SetPushed(hwnd, state, Look::Raised);
    }
    return 0;
}

LRESULT OnClickMessage(HWND hwnd)
{
    // A disabled window gets no mouse input from the system, but sent messages still reach it,
    // hence the check.
    if (!IsWindowEnabled(hwnd)) {
        return 0;
    }
    // The point 0 is the top left corner, which lies inside any client area that is not empty, so
    // the release counts as a click. The press also takes the focus.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
    return 0;
}

LRESULT OnSetStyle(HWND hwnd, WPARAM style, Redraw redraw)
{
    DWORD current = StyleOf(hwnd);
    // Only the type bits are replaced; visibility, tab stop and the other style bits stay as they
    // are.
    DWORD next = (current & ~static_cast<DWORD>(BS_TYPEMASK)) | (style & BS_TYPEMASK);
    if (next != current) {
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(next));
    }
    if (redraw == Redraw::Yes) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

LRESULT OnGetState(const ButtonState &state)
{
    return (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0);
}

LRESULT OnSetState(HWND hwnd, ButtonState &state, WPARAM pushed)
{
    SetPushed(hwnd, state, pushed ? Look::Pushed : Look::Raised);
    return 0;
}

LRESULT OnGetDlgCode(HWND hwnd)
{
    return DLGC_BUTTON | (IsDefault(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *state = InstanceFor<ButtonState>(hwnd, message);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_NCDESTROY:
        return EndInstance<ButtonState>(hwnd, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the background with the parent's brush
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDown(hwnd, *state);
    case WM_MOUSEMOVE:
        return OnMouseMove(hwnd, *state, lParam);
    case WM_LBUTTONUP:
        return OnLButtonUp(hwnd, *state, lParam);
    case WM_CAPTURECHANGED:
        return OnCaptureChanged(hwnd, *state);
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, *state, wParam);
    case WM_KEYUP:
        return OnKeyUp(hwnd, *state, wParam);
    case WM_SETFOCUS:
        return OnFocus(hwnd, *state, Focus::Taken);
    case WM_KILLFOCUS:
        return OnFocus(hwnd, *state, Focus::Lost);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
        return SetTextAndRedraw(hwnd, wParam, lParam);
    case WM_SETFONT:
        return SetFontAndRedraw(hwnd, state->font, reinterpret_cast<HFONT>(wParam), LOWORD(lParam));
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
        return OnGetDlgCode(hwnd);
    case BM_CLICK:
        return OnClickMessage(hwnd);
    case BM_SETSTYLE:
        return OnSetStyle(hwnd, wParam, LOWORD(lParam) ? Redraw::Yes : Redraw::No);
    case BM_GETSTATE:
        return OnGetState(*state);
    case BM_SETSTATE:
        return OnSetState(hwnd, *state, wParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterButtonClass()
{
    RegisterControlClass(u"button", ButtonWndProc, CS_DBLCLKS);
}

} // namespace wce::controls
