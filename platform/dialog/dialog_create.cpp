/*
 * dialog_create.cpp - dialog windows from in-memory templates.
 *
 * Order of events, as programs expect it: the dialog window is created
 * hidden; the dialog procedure is attached; WM_SETFONT goes to the dialog
 * when the template names a font; each control is created in template
 * order (which is the tab order) and given the font; then WM_INITDIALOG,
 * the focus to the first tab stop unless the procedure returned FALSE,
 * and the window is shown when the template asks for WS_VISIBLE.
 *
 * A control that cannot be created (its class is not registered, as
 * "SysListView32" before InitCommonControlsEx) fails the whole dialog.
 *
 * Not done: menus named by templates, DS_NOFAILCREATE, DS_FIXEDSYS and
 * DS_SHELLFONT, help ids, WS_EX_CONTROLPARENT nesting of tab stops.
 */
#include "dialog/dialog_create.h"

#include "dialog/dialog_units.h"
#include "dialog/template_parser.h"

#include <cwctype>
#include <string>

namespace wce::dialog
{
namespace
{

// The window class name a template names, or empty when it names an
// atom nobody knows.
std::u16string ClassNameOf(const TemplateName &name, const char16_t *fallback)
{
    if (name.IsString()) {
        return name.text;
    }
    if (name.IsOrdinal()) {
        const char16_t *atomName = ClassNameOfAtom(name.ordinal);
        return atomName ? atomName : u"";
    }
    return fallback;
}

// Class names compare without regard to case.
std::u16string Lowered(std::u16string text)
{
    for (auto &ch : text) {
        ch = static_cast<char16_t>(std::towlower(static_cast<wint_t>(ch)));
    }
    return text;
}

RECT UnitsRect(short x, short y, short cx, short cy)
{
    return RECT{x, y, x + cx, y + cy};
}

// Where the dialog's window goes on the screen (or in its parent).  The
// template's position is that of the dialog's client area, so the window
// stands its frame and caption further out; DS_CENTER centres the window in
// the screen's working area, wherever its owner is.  The device has no task
// bar: its working area is the whole screen.
POINT PlaceDialog(const DialogTemplate &tmpl, HWND owner, const RECT &window, BaseUnits units)
{
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT mapped = MapUnits(UnitsRect(tmpl.x, tmpl.y, 0, 0), units);
    POINT at{mapped.left + window.left, mapped.top + window.top};
    if (tmpl.style & WS_CHILD) {
        return at;
    }
    if (tmpl.style & DS_CENTER) {
        at.x = (screenWidth - width) / 2;
        at.y = (screenHeight - height) / 2;
    } else if (owner && !(tmpl.style & DS_ABSALIGN)) {
        ClientToScreen(owner, &at);
    }
    // Keep a top-level dialog on the screen, its caption first.
    if (at.x + width > screenWidth) {
        at.x = screenWidth - width;
    }
    if (at.y + height > screenHeight) {
        at.y = screenHeight - height;
    }
    at.x = at.x < 0 ? 0 : at.x;
    at.y = at.y < 0 ? 0 : at.y;
    return at;
}

HWND CreateControl(HWND dialog, HINSTANCE instance, const TemplateItem &item, BaseUnits units)
{
    std::u16string className = ClassNameOf(item.windowClass, u"");
    if (className.empty()) {
        return nullptr;
    }
    RECT rect = MapItem(item.x, item.y, item.cx, item.cy, units);
    const char16_t *text = item.text.IsString() ? item.text.text.c_str() : u"";
    DWORD style = (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    void *creationData =
        item.creationData.empty() ? nullptr : const_cast<uint8_t *>(item.creationData.data());
    HWND control = CreateWindowExW(
        item.exStyle | WS_EX_NOPARENTNOTIFY, className.c_str(), text, style, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id & 0xFFFF)), instance, creationData);
    if (!control) {
        return nullptr;
    }
    bool iconStatic = Lowered(className) == u"static" && (item.style & SS_TYPEMASK) == SS_ICON;
    if (iconStatic && item.text.IsOrdinal()) {
        HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(item.text.ordinal));
        if (icon) {
            SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
    }
    return control;
}

bool IsDefPushButtonItem(const TemplateItem &item)
{
    return Lowered(ClassNameOf(item.windowClass, u"")) == u"button" &&
           (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

bool CreateControls(HWND dialog, HINSTANCE instance, const DialogTemplate &tmpl, DialogState &state)
{
    for (const auto &item : tmpl.items) {
        HWND control = CreateControl(dialog, instance, item, state.units);
        if (!control) {
            return false;
        }
        if (tmpl.font) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        }
        if (state.defaultId == 0 && IsDefPushButtonItem(item)) {
            state.defaultId = static_cast<WORD>(item.id);
        }
    }
    return true;
}

// Sizes the window so its client area is the template's size.
RECT WindowRectFor(const DialogTemplate &tmpl, BaseUnits units)
{
    RECT client = MapUnits(UnitsRect(0, 0, tmpl.cx, tmpl.cy), units);
    RECT window = client;
    AdjustWindowRectEx(&window, tmpl.style & ~static_cast<DWORD>(WS_VISIBLE), FALSE, tmpl.exStyle);
    return window;
}

void UseFont(const DialogTemplate &tmpl, DialogState &state)
{
    if (tmpl.font) {
        state.font = CreateTemplateFont(*tmpl.font);
        state.ownsFont = state.font != nullptr;
    }
    if (!state.font) {
        state.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        state.ownsFont = false;
    }
    state.units = UnitsOfFont(state.font);
}

void FocusFirstControl(HWND dialog, HWND first, LRESULT initResult)
{
    if (initResult && first) {
        SetDialogFocus(dialog, first);
        return;
    }
    UpdateDefaultButton(dialog, GetFocus());
}

} // namespace

HWND CreateDialogFromTemplate(HINSTANCE instance, const void *dialogTemplate, HWND owner,
                              DLGPROC proc, LPARAM param, DialogMode mode)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bytes = std::span<const uint8_t>(static_cast<const uint8_t *>(dialogTemplate),
                                          TemplateExtent(dialogTemplate));
    auto tmpl = ParseDialogTemplate(bytes);
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(tmpl->style & WS_CHILD)) {
        owner = TopLevelOf(owner);
    }
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->mode = mode;
    UseFont(*tmpl, *state);

    std::u16string className = ClassNameOf(tmpl->windowClass, u"#32770");
    RECT window = WindowRectFor(*tmpl, state->units);
    POINT at = PlaceDialog(*tmpl, owner, window, state->units);
    DWORD style = tmpl->style & ~static_cast<DWORD>(WS_VISIBLE);
    HWND dialog = CreateWindowExW(tmpl->exStyle, className.c_str(), tmpl->title.c_str(), style,
                                  at.x, at.y, window.right - window.left,
                                  window.bottom - window.top, owner, nullptr, instance, nullptr);
    if (!dialog) {
        if (state->ownsFont) {
            DeleteObject(state->font);
        }
        return nullptr;
    }
    DialogState &attached = AttachDialog(dialog, std::move(state));
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (mode == DialogMode::Modal && owner && IsWindowEnabled(owner)) {
        attached.disabledOwner = owner;
        EnableWindow(owner, FALSE);
    }
    if (tmpl->font) {
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(attached.font), 0);
    }
    if (!CreateControls(dialog, instance, *tmpl, attached)) {
        if (attached.disabledOwner) {
            EnableWindow(attached.disabledOwner, TRUE);
        }
        DestroyWindow(dialog);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    LRESULT initResult =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    FocusFirstControl(dialog, first, initResult);
    if (DialogState *current = FindDialog(dialog); current && IsChild(dialog, GetFocus())) {
        current->focusSave = GetFocus();
    }
    if (tmpl->style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    return dialog;
}

} // namespace wce::dialog

WINAPI_BEGIN

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return wce::dialog::CreateDialogFromTemplate(hInstance, lpTemplate, hWndParent, lpDialogFunc,
                                                 dwInitParam, wce::dialog::DialogMode::Modeless);
}

WINAPI_END
