/*
 * edit.cpp - the "edit" control, single line.
 *
 * Keeps its own text, a caret and a selection (anchor and caret ends).
 * Typing replaces the selection with any Unicode character; Backspace,
 * Delete, Left, Right, Home and End edit and move, Shift extends the
 * selection, a mouse press places the caret and a drag selects.  With
 * ES_AUTOHSCROLL the text scrolls sideways so that the caret stays in
 * view; without it the text may not grow past the control's width.
 * EM_SETSEL, EM_GETSEL, EM_REPLACESEL and EM_LIMITTEXT work as documented;
 * EN_UPDATE, EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS and EN_MAXTEXT go to the
 * parent the control was created with.
 * Before painting the control asks its parent with WM_CTLCOLOREDIT (or
 * WM_CTLCOLORSTATIC when read-only or disabled) for its colours.  The
 * caret is the system caret, shown by the display.
 *
 * Selecting the whole text when the focus arrives by keyboard is the
 * dialog manager's part (EM_SETSEL through DLGC_HASSETSEL), as on Windows.
 *
 * Not done: ES_MULTILINE, ES_PASSWORD, ES_NUMBER, ES_UPPERCASE and
 * ES_LOWERCASE, ES_CENTER and ES_RIGHT, undo, the clipboard, word moves
 * with Ctrl, double-click word selection, EM_SETMARGINS and the other
 * EM_ messages not named above.
 */
#include "controls/controls.h"
#include "controls/instance.h"
#include "crt/runtime.h"
#include "crt/text_copy.h"
#include "device/trace.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace wce::controls
{
namespace
{

constexpr size_t kDefaultLimit = 32767;
constexpr size_t kUnlimited = 0x7FFFFFFE;

enum class Extend { No, Yes };

struct EditState {
    HWND notify = nullptr; // the parent at creation: receives the EN_ codes
    std::u16string text;
    size_t caret = 0;
    size_t anchor = 0;
    size_t scroll = 0; // first character shown
    size_t limit = kDefaultLimit;
    HFONT font = nullptr;
    int lineHeight = 0; // of the font, measured once it is set (0: not yet)
    bool focused = false;
    bool dragging = false;

    size_t SelStart() const { return std::min(caret, anchor); }
    size_t SelEnd() const { return std::max(caret, anchor); }
};

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

// As Windows' edit does, the codes go to the parent the control was
// created with.
void Notify(HWND hwnd, const EditState &state, WORD code)
{
    if (state.notify) {
        SendMessageW(state.notify, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

HGDIOBJ FontOf(const EditState &state)
{
    return state.font ? static_cast<HGDIOBJ>(state.font) : GetStockObject(SYSTEM_FONT);
}

int ClientWidth(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return client.right - client.left;
}

// The line stands in the middle of the client area.
int LineTop(HWND hwnd, int lineHeight)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max<int>(0, (client.bottom - client.top - lineHeight) / 2);
}

// The control's DC with its font selected, for measuring text: opened
// once for an operation, however many measurements it takes.
class TextMeasure
{
  public:
    TextMeasure(HWND hwnd, const EditState &state)
        : m_hwnd(hwnd), m_dc(GetDC(hwnd)), m_old(SelectObject(m_dc, FontOf(state)))
    {
    }
    ~TextMeasure()
    {
        SelectObject(m_dc, m_old);
        ReleaseDC(m_hwnd, m_dc);
    }
    TextMeasure(const TextMeasure &) = delete;
    TextMeasure &operator=(const TextMeasure &) = delete;

    // Width in pixels of text[from, to).
    int Width(std::u16string_view text, size_t from, size_t to) const
    {
        if (to <= from) {
            return 0;
        }
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.data() + from, static_cast<int>(to - from), &size);
        return size.cx;
    }

    int LineHeight() const
    {
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        return metrics.tmHeight > 0 ? metrics.tmHeight : 1;
    }

  private:
    HWND m_hwnd;
    HDC m_dc;
    HGDIOBJ m_old;
};

[[gnu::noinline]] int MeasureLineHeight(HWND hwnd, EditState &state)
{
    state.lineHeight = TextMeasure(hwnd, state).LineHeight();
    return state.lineHeight;
}

// A font's height does not change, so it is measured once for each font
// set (WM_SETFONT forgets it), as Windows' edit does.
inline int LineHeight(HWND hwnd, EditState &state)
{
    if (state.lineHeight == 0) [[unlikely]]
        return MeasureLineHeight(hwnd, state);
    return state.lineHeight;
}

// A caret at the first character shown (WM_SETTEXT puts it there) needs
// no text measured.
[[gnu::noinline]] void PlaceCaret(HWND hwnd, EditState &state)
{
    int x = 0;
    if (state.caret > state.scroll)
        x = TextMeasure(hwnd, state).Width(state.text, state.scroll, state.caret);
    SetCaretPos(x, LineTop(hwnd, LineHeight(hwnd, state)));
}

// Only the focused field has the caret: a field set while another has
// the focus (every notification of a list's fill sets both) pays no call.
inline void UpdateCaret(HWND hwnd, EditState &state)
{
    if (state.focused)
        PlaceCaret(hwnd, state);
}

// Scrolls so the caret's cell is inside the control, and back again when
// the text has become shorter than the control is wide.
void KeepCaretVisible(HWND hwnd, EditState &state)
{
    // A caret at the start of unscrolled text is in view whatever the
    // width (the common case: WM_SETTEXT puts it there).
    if (state.caret == 0 && state.scroll == 0) {
        return;
    }
    if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        state.scroll = 0;
        return;
    }
    int width = ClientWidth(hwnd);
    int caretWidth = 1;
    if (state.caret < state.scroll) {
        state.scroll = state.caret;
    }
    TextMeasure measure(hwnd, state);
    while (state.scroll < state.caret &&
           measure.Width(state.text, state.scroll, state.caret) + caretWidth > width) {
        ++state.scroll;
    }
    while (state.scroll > 0 &&
           measure.Width(state.text, state.scroll - 1, state.text.size()) + caretWidth <= width) {
        --state.scroll;
    }
}

void Changed(HWND hwnd, EditState &state)
{
    KeepCaretVisible(hwnd, state);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateCaret(hwnd, state);
}

// Replaces the selection with `insert`, cut to the limit (and to the
// width without ES_AUTOHSCROLL).  Returns whether the text changed.
bool ReplaceSelection(HWND hwnd, EditState &state, std::u16string_view insert)
{
    size_t start = state.SelStart();
    size_t end = state.SelEnd();
    size_t kept = state.text.size() - (end - start);
    size_t room = state.limit > kept ? state.limit - kept : 0;
    bool cut = insert.size() > room;
    std::u16string_view taken = insert.substr(0, std::min(insert.size(), room));
    std::u16string next = state.text.substr(0, start);
    next.append(taken);
    next.append(state.text, end);
    if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        int width = ClientWidth(hwnd);
        TextMeasure measure(hwnd, state);
        while (!taken.empty() && measure.Width(next, 0, next.size()) > width) {
            next.erase(start + taken.size() - 1, 1);
            taken.remove_suffix(1);
            cut = true;
        }
    }
    if (cut) {
        Notify(hwnd, state, EN_MAXTEXT);
    }
    if (taken.empty() && start == end) {
        return false;
    }
    state.text = std::move(next);
    state.caret = state.anchor = start + taken.size();
    Changed(hwnd, state);
    Notify(hwnd, state, EN_UPDATE);
    Notify(hwnd, state, EN_CHANGE);
    return true;
}

bool ReadOnly(HWND hwnd)
{
    return (StyleOf(hwnd) & ES_READONLY) != 0;
}

void DeleteAround(HWND hwnd, EditState &state, int direction)
{
    if (ReadOnly(hwnd)) {
        return;
    }
    if (state.caret == state.anchor) {
        if (direction < 0 && state.caret == 0) {
            return;
        }
        if (direction > 0 && state.caret == state.text.size()) {
            return;
        }
        state.anchor = direction < 0 ? state.caret - 1 : state.caret + 1;
    }
    ReplaceSelection(hwnd, state, {});
}

void MoveCaret(HWND hwnd, EditState &state, size_t to, Extend extend)
{
    state.caret = std::min(to, state.text.size());
    if (extend == Extend::No) {
        state.anchor = state.caret;
    }
    Changed(hwnd, state);
}

LRESULT OnChar(HWND hwnd, EditState &state, char16_t ch)
{
    if (ch == u'\b') {
        DeleteAround(hwnd, state, -1);
        return 0;
    }
    if (ch < u' ' || ch == 0x7F || ReadOnly(hwnd)) {
        return 0;
    }
    ReplaceSelection(hwnd, state, std::u16string_view(&ch, 1));
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, EditState &state, WPARAM key)
{
    Extend extend = GetKeyState(VK_SHIFT) < 0 ? Extend::Yes : Extend::No;
    // An arrow moves the caret one character from where it is, also out
    // of a selection, which it then drops (unless Shift extends it).
    switch (key) {
    case VK_LEFT:
        MoveCaret(hwnd, state, state.caret > 0 ? state.caret - 1 : 0, extend);
        return 0;
    case VK_RIGHT:
        MoveCaret(hwnd, state, state.caret + 1, extend);
        return 0;
    case VK_HOME:
        MoveCaret(hwnd, state, 0, extend);
        return 0;
    case VK_END:
        MoveCaret(hwnd, state, state.text.size(), extend);
        return 0;
    case VK_DELETE:
        DeleteAround(hwnd, state, +1);
        return 0;
    default:
        return 0;
    }
}

// The caret position for a click at x (client coordinates).
size_t IndexAt(HWND hwnd, const EditState &state, int x)
{
    if (x <= 0) {
        return state.scroll > 0 && x < 0 ? state.scroll - 1 : state.scroll;
    }
    TextMeasure measure(hwnd, state);
    for (size_t i = state.scroll; i < state.text.size(); ++i) {
        if (measure.Width(state.text, state.scroll, i + 1) > x) {
            return i;
        }
    }
    return state.text.size();
}

LRESULT OnLButtonDown(HWND hwnd, EditState &state, WPARAM keys, int x)
{
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    state.dragging = true;
    SetCapture(hwnd);
    MoveCaret(hwnd, state, IndexAt(hwnd, state, x), (keys & MK_SHIFT) ? Extend::Yes : Extend::No);
    return 0;
}

LRESULT OnMouseMove(HWND hwnd, EditState &state, int x)
{
    if (state.dragging && GetCapture() == hwnd) {
        MoveCaret(hwnd, state, IndexAt(hwnd, state, x), Extend::Yes);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd, EditState &state)
{
    if (state.dragging) {
        state.dragging = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
    }
    return 0;
}

LRESULT OnSetFocus(HWND hwnd, EditState &state)
{
    state.focused = true;
    CreateCaret(hwnd, nullptr, 1, LineHeight(hwnd, state));
    KeepCaretVisible(hwnd, state);
    UpdateCaret(hwnd, state);
    ShowCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, state, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND hwnd, EditState &state)
{
    state.focused = false;
    state.dragging = false;
    DestroyCaret();
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, state, EN_KILLFOCUS);
    return 0;
}

// A new text in place of the old, in the room the old one had while it is
// enough.  The caller's text is never the field's own (no one outside it
// sees that), so the copy need not look for the two overlapping, as
// assign does.
void StoreText(std::u16string &kept, const char16_t *text)
{
    size_t length = wce_wcslen(text);
    kept.clear();
    kept.append(text, length);
}

// The text is the control's own, as in Windows' edit: WM_GETTEXT and
// WM_GETTEXTLENGTH answer from it, so DefWindowProc keeps no copy.
[[gnu::noinline]] LRESULT OnSetText(HWND hwnd, EditState &state, const char16_t *text)
{
    if (text)
        StoreText(state.text, text);
    else
        state.text.clear();
    state.caret = state.anchor = state.scroll = 0;
    // The caret at the start of unscrolled text is in view: no scrolling
    // to work out, only the redraw and the caret's place.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateCaret(hwnd, state);
    WCE_TRACE(Edit, "%p #%d text %s", static_cast<void *>(hwnd), GetDlgCtrlID(hwnd),
              trace::Quoted(state.text).c_str());
    Notify(hwnd, state, EN_UPDATE);
    Notify(hwnd, state, EN_CHANGE);
    return TRUE;
}

LRESULT OnGetText(const EditState &state, WPARAM capacity, char16_t *buffer)
{
    return static_cast<LRESULT>(wce::CopyTerminated(state.text, buffer, capacity));
}

LRESULT OnCreate(HWND hwnd, EditState &state, const CREATESTRUCTW *create)
{
    if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
        state.text = create->lpszName;
    }
    return 0;
}

LRESULT OnSetSel(HWND hwnd, EditState &state, WPARAM wStart, LPARAM lEnd)
{
    int start = static_cast<int>(wStart);
    int end = static_cast<int>(lEnd);
    size_t length = state.text.size();
    if (start < 0) {
        state.anchor = state.caret;
        Changed(hwnd, state);
        return 0;
    }
    state.anchor = std::min<size_t>(static_cast<size_t>(start), length);
    state.caret = end < 0 ? length : std::min<size_t>(static_cast<size_t>(end), length);
    Changed(hwnd, state);
    return 0;
}

LRESULT OnGetSel(const EditState &state, DWORD *start, DWORD *end)
{
    if (start) {
        *start = static_cast<DWORD>(state.SelStart());
    }
    if (end) {
        *end = static_cast<DWORD>(state.SelEnd());
    }
    if (state.SelEnd() > 0xFFFF) {
        return -1;
    }
    return MAKELRESULT(state.SelStart(), state.SelEnd());
}

LRESULT OnReplaceSel(HWND hwnd, EditState &state, const char16_t *text)
{
    ReplaceSelection(hwnd, state, text ? std::u16string_view(text) : std::u16string_view());
    return 0;
}

LRESULT OnLimitText(EditState &state, WPARAM limit)
{
    state.limit = limit ? std::min<size_t>(limit, kUnlimited) : kUnlimited;
    return 0;
}

// Draws text[from, to) at x; returns the x after it.
int DrawRun(HDC dc, const RECT &client, const EditState &state, size_t from, size_t to, int x,
            COLORREF text, COLORREF back)
{
    if (to <= from || x >= client.right) {
        return x;
    }
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SIZE size{};
    GetTextExtentPoint32W(dc, state.text.data() + from, static_cast<int>(to - from), &size);
    // Only the run's own cells: the opaque fill must not wipe the runs before it.
    RECT run{x, client.top, std::min<LONG>(x + size.cx, client.right), client.bottom};
    int top = std::max<int>(0, (client.bottom - client.top - size.cy) / 2);
    ExtTextOutW(dc, x, top, ETO_CLIPPED | ETO_OPAQUE, &run, state.text.data() + from,
                static_cast<UINT>(to - from), nullptr);
    return x + size.cx;
}

void Paint(HWND hwnd, EditState &state)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool staticLook = ReadOnly(hwnd) || !enabled;
    HGDIOBJ oldFont = SelectObject(dc, FontOf(state));
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(staticLook ? COLOR_3DFACE : COLOR_WINDOW));
    HBRUSH brush = ControlBrush(hwnd, dc, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                staticLook ? COLOR_3DFACE : COLOR_WINDOW);
    FillRect(dc, &client, brush);
    COLORREF text = GetTextColor(dc);
    COLORREF back = GetBkColor(dc);
    bool showSelection = state.focused || (StyleOf(hwnd) & ES_NOHIDESEL);
    size_t selStart = showSelection ? std::max(state.SelStart(), state.scroll) : state.scroll;
    size_t selEnd = showSelection ? std::max(state.SelEnd(), state.scroll) : state.scroll;
    int x = DrawRun(dc, client, state, state.scroll, selStart, 0, text, back);
    x = DrawRun(dc, client, state, selStart, selEnd, x, GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_HIGHLIGHT));
    DrawRun(dc, client, state, selEnd, state.text.size(), x, text, back);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    UpdateCaret(hwnd, state);
}

LRESULT SetFont(HWND hwnd, EditState &state, HFONT font, BOOL redraw)
{
    state.font = font;
    state.lineHeight = 0;
    KeepCaretVisible(hwnd, state);
    if (redraw) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

LRESULT EditMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A field's texts are set on every notification of a dialog's list: that
// message goes to its handler ahead of the long switch and its frame.
LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT) {
        if (auto *state = InstanceOf<EditState>(hwnd))
            return OnSetText(hwnd, *state, reinterpret_cast<const char16_t *>(lParam));
    }
    return EditMessage(hwnd, message, wParam, lParam);
}

[[gnu::noinline]] LRESULT EditMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *state = InstanceFor<EditState>(hwnd, message);
    if (message == WM_NCCREATE && state) {
        auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        state->notify = cs ? cs->hwndParent : nullptr;
        SinkBorder(hwnd);
    }
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto *text = reinterpret_cast<const char16_t *>(lParam);
    switch (message) {
    case WM_NCDESTROY:
        return EndInstance<EditState>(hwnd, wParam, lParam);
    case WM_CREATE:
        return OnCreate(hwnd, *state, reinterpret_cast<const CREATESTRUCTW *>(lParam));
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the background with the parent's brush
    case WM_CHAR:
        return OnChar(hwnd, *state, static_cast<char16_t>(wParam));
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, *state, wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDown(hwnd, *state, wParam, GET_X_LPARAM(lParam));
    case WM_MOUSEMOVE:
        return OnMouseMove(hwnd, *state, GET_X_LPARAM(lParam));
    case WM_LBUTTONUP:
        return OnLButtonUp(hwnd, *state);
    case WM_CAPTURECHANGED:
        state->dragging = false;
        return 0;
    case WM_SETFOCUS:
        return OnSetFocus(hwnd, *state);
    case WM_KILLFOCUS:
        return OnKillFocus(hwnd, *state);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
        return OnSetText(hwnd, *state, text);
    case WM_GETTEXT:
        return OnGetText(*state, wParam, reinterpret_cast<char16_t *>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state->text.size());
    case WM_SETFONT:
        return SetFont(hwnd, *state, reinterpret_cast<HFONT>(wParam), LOWORD(lParam));
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_SETSEL:
        return OnSetSel(hwnd, *state, wParam, lParam);
    case EM_GETSEL:
        return OnGetSel(*state, reinterpret_cast<DWORD *>(wParam),
                        reinterpret_cast<DWORD *>(lParam));
    case EM_REPLACESEL:
        return OnReplaceSel(hwnd, *state, text);
    case EM_LIMITTEXT:
        return OnLimitText(*state, wParam);
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(state->limit);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterEditClass()
{
    RegisterControlClass(u"edit", EditWndProc, CS_DBLCLKS);
}

} // namespace wce::controls
