/*
 * messagebox.cpp - MessageBoxW.
 *
 * Every call is recorded (messagebox_log.h).  While no display is
 * attached (unit tests) the call answers IDOK at once.  With a display it
 * is a modal dialog of the dialog manager, built as an in-memory template
 * and centred over the owner, which is disabled meanwhile: the icon of the
 * MB_ICON* flag (a static with id 20), the text (a static with id 0xFFFF)
 * sized to fit, and the buttons of the MB_ type with the MB_DEFBUTTON one
 * as default.  Enter presses the default button; Esc and the close box
 * answer IDCANCEL when there is a Cancel button, IDOK when OK is the only
 * button, and nothing otherwise.  The result is the id of the button.
 *
 * Not done: MB_HELP, MB_CANCELTRYCONTINUE, system- and task-modal boxes
 * (every box is modal to its owner only), MB_RIGHT and MB_RTLREADING.
 */
#include "dialog/messagebox_log.h"
#include "device/trace.h"

#include "dialog/dialog_units.h"
#include "dialog/template_builder.h"
#include "window/display.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace wce
{
namespace
{

std::vector<MessageBoxRecord> &History()
{
    static std::vector<MessageBoxRecord> history;
    return history;
}

constexpr WORD kIconId = 20;
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;
// Layout in dialog units: 4 across and 8 down make one character.
constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kLine = 8;
constexpr int kMinButtonWidth = 32;

struct ButtonSpec {
    int id;
    const char16_t *text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

HICON IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return LoadIconW(nullptr, IDI_HAND);
    case MB_ICONQUESTION:
        return LoadIconW(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION:
        return LoadIconW(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK:
        return LoadIconW(nullptr, IDI_ASTERISK);
    default:
        return nullptr;
    }
}

struct TextSize {
    int width = 0;
    int lines = 1;
};

int WidthOf(HDC dc, std::u16string_view text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The size the text takes when wrapped at words to `maxWidth` pixels, as
// the static's word-breaking draw lays it out.
TextSize MeasureWrapped(HDC dc, std::u16string_view text, int maxWidth)
{
    TextSize size{0, 0};
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find(u'\n', lineStart);
        std::u16string_view line =
            text.substr(lineStart, lineEnd == std::u16string_view::npos ? std::u16string_view::npos
                                                                        : lineEnd - lineStart);
        if (!line.empty() && line.back() == u'\r') {
            line.remove_suffix(1);
        }
        do {
            size_t fit = line.size();
            while (fit > 0 && WidthOf(dc, line.substr(0, fit)) > maxWidth) {
                size_t space = line.rfind(u' ', fit - 1);
                fit = space == std::u16string_view::npos || space == 0 ? fit - 1 : space;
            }
            if (fit == 0 && !line.empty()) {
                fit = 1;
            }
            size.width = std::max(size.width, WidthOf(dc, line.substr(0, fit)));
            ++size.lines;
            line.remove_prefix(fit);
            while (!line.empty() && line.front() == u' ') {
                line.remove_prefix(1);
            }
        } while (!line.empty());
        if (lineEnd == std::u16string_view::npos) {
            break;
        }
        lineStart = lineEnd + 1;
    }
    return size;
}

struct BoxLayout {
    RECT icon{};
    RECT text{};
    std::vector<RECT> buttons;
    RECT dialog{};
};

// Whether the box shows an icon left of its text.
enum class Icon { None, Shown };

BoxLayout Layout(std::u16string_view text, Icon icon, const std::vector<ButtonSpec> &buttons)
{
    bool hasIcon = icon == Icon::Shown;
    using namespace wce::dialog;
    BaseUnits units = SystemUnits();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The text may take the screen's width less the frame, the margins and the icon.
    int iconUnits = hasIcon ? PixelsToUnitsX(GetSystemMetrics(SM_CXICON), units) + kGap : 0;
    int reserved =
        (2 * kMargin + iconUnits) * units.x / 4 + 2 * GetSystemMetrics(SM_CXDLGFRAME) + 2;
    int maxTextPixels = std::max(8 * units.x, GetSystemMetrics(SM_CXSCREEN) - reserved);
    TextSize measured = MeasureWrapped(dc, text, maxTextPixels);
    int buttonWidth = kMinButtonWidth;
    for (const auto &button : buttons) {
        std::u16string face = u"[ " + std::u16string(button.text) + u" ]";
        buttonWidth = std::max(buttonWidth, PixelsToUnitsX(WidthOf(dc, face), units));
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);

    BoxLayout layout;
    int iconWidth = hasIcon ? PixelsToUnitsX(GetSystemMetrics(SM_CXICON), units) : 0;
    int iconHeight = hasIcon ? PixelsToUnitsY(GetSystemMetrics(SM_CYICON), units) : 0;
    layout.icon = RECT{kMargin, kMargin, kMargin + iconWidth, kMargin + iconHeight};
    int textX = kMargin + (hasIcon ? iconWidth + kGap : 0);
    int textWidth = std::max(PixelsToUnitsX(measured.width, units), 4);
    int textHeight = measured.lines * kLine;
    layout.text = RECT{textX, kMargin, textX + textWidth, kMargin + textHeight};

    int rowY = kMargin + std::max(textHeight, iconHeight) + kGap;
    int count = static_cast<int>(buttons.size());
    int rowWidth = count * buttonWidth + (count - 1) * kGap;
    int width = std::max(layout.text.right, kMargin + rowWidth) + kMargin;
    int x = (width - rowWidth) / 2;
    for (int i = 0; i < count; ++i) {
        layout.buttons.push_back(RECT{x, rowY, x + buttonWidth, rowY + kLine});
        x += buttonWidth + kGap;
    }
    layout.dialog = RECT{0, 0, width, rowY + kLine + kMargin};
    return layout;
}

size_t DefaultIndex(UINT type, size_t count)
{
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < count ? index : 0;
}

struct BoxParams {
    HICON icon;
    int defaultId;
};

// A box stands centred over its owner's window (its template, DS_CENTER,
// puts one without a visible owner in the middle of the screen), wholly on
// the screen.
void CentreOverOwner(HWND box)
{
    HWND owner = GetWindow(box, GW_OWNER);
    if (!owner || !IsWindowVisible(owner)) {
        return;
    }
    RECT area;
    RECT rect;
    GetWindowRect(owner, &area);
    GetWindowRect(box, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR OnInitDialog(HWND box, const BoxParams &params)
{
    CentreOverOwner(box);
    if (params.icon) {
        SendDlgItemMessageW(box, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(params.icon), 0);
    }
    HWND button = GetDlgItem(box, params.defaultId);
    SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
    return FALSE;
}

// Esc and the close box arrive as IDCANCEL; a box without Cancel answers
// them with OK when OK is its only button.
INT_PTR OnCommand(HWND box, int id)
{
    HWND button = GetDlgItem(box, id);
    if (button && GetDlgCtrlID(button) != kTextId && GetDlgCtrlID(button) != kIconId) {
        EndDialog(box, id);
        return TRUE;
    }
    if (id == IDCANCEL && GetDlgItem(box, IDOK) && !GetDlgItem(box, IDYES) &&
        !GetDlgItem(box, IDRETRY)) {
        EndDialog(box, IDOK);
    }
    return TRUE;
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(box, *reinterpret_cast<const BoxParams *>(lParam));
    case WM_COMMAND:
        return OnCommand(box, LOWORD(wParam));
    default:
        return FALSE;
    }
}

int RunMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    auto buttons = ButtonsOf(type);
    HICON icon = IconOf(type);
    BoxLayout layout = Layout(text, icon ? Icon::Shown : Icon::None, buttons);
    size_t defaultIndex = DefaultIndex(type, buttons.size());

    dialog::TemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                    layout.dialog, caption);
    if (icon) {
        builder.AddItem(kStaticAtom, WS_CHILD | WS_VISIBLE | SS_ICON, layout.icon, kIconId, u"");
    }
    builder.AddItem(kStaticAtom, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP,
                    layout.text, kTextId, text);
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i ? 0 : WS_GROUP);
        builder.AddItem(kButtonAtom, style, layout.buttons[i], static_cast<WORD>(buttons[i].id),
                        buttons[i].text);
    }
    BoxParams params{icon, buttons[defaultIndex].id};
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), builder.Template(), owner,
                                             MessageBoxProc, reinterpret_cast<LPARAM>(&params));
    return result < 0 ? 0 : static_cast<int>(result);
}

} // namespace

const std::vector<MessageBoxRecord> &MessageBoxHistory()
{
    return History();
}

void ClearMessageBoxHistory()
{
    History().clear();
}

} // namespace wce

WINAPI_BEGIN

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    std::u16string text = lpText ? lpText : u"";
    std::u16string caption = lpCaption ? lpCaption : u"Error";
    wce::History().push_back({hWnd, text, lpCaption ? lpCaption : u"", uType});
    WCE_TRACE(Dialog, "MessageBox %s %s type %#x", wce::trace::Quoted(caption).c_str(),
              wce::trace::Quoted(text).c_str(), uType);
    int answer = wce::CurrentDisplay() ? wce::RunMessageBox(hWnd, text, caption, uType) : IDOK;
    WCE_TRACE(Dialog, "MessageBox = %d", answer);
    return answer;
}

WINAPI_END
