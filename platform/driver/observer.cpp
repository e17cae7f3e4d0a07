/*
 * Reads the program's windows from inside its own process and turns what it finds into transcript
 * lines. An observation that needs the main dialog looks it up again at each call, so no window
 * handle is kept between calls, and a missing dialog gives an error instead of lines. The host
 * list is asked through list view messages, and the geometry observation hands the same questions
 * to the shared scenario code through a small adapter. Message boxes are described apart from
 * this, from their child controls.
 */
#include "driver/observer.h"

#include "driver/program_windows.h"
#include "scenario/geometry.h"
#include "scenario/registry_listing.h"
#include "scenario/text.h"
#include "gdi/gdi_diag.h"

#include <commctrl.h>

namespace wce::driver
{

namespace
{

Observation Fail(std::string message)
{
    return {{}, std::move(message)};
}

// The list view copies at most 1023 characters and a terminator into the buffer, so longer text is
// cut. The buffer starts zeroed, so a row that yields nothing reads as an empty string.
std::u16string ItemText(HWND list, int row, int column)
{
    WCHAR text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::string RowLine(HWND list, int row)
{
    auto state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                                LVIS_STATEIMAGEMASK | LVIS_SELECTED));
    // The state image index sits in bits 12 to 15; a list view with check boxes uses 1 for
    // unchecked and 2 for checked. A state of 0x2002 gives 0x2000 >> 12 = 2, hence "[x] ", and its
    // low bit 0x0002 is LVIS_SELECTED, which adds the " *".
    UINT image = (state & LVIS_STATEIMAGEMASK) >> 12;
    std::string line = image == 2 ? "[x] " : image == 1 ? "[ ] " : "[?] ";
    line += EncodeUtf8(ItemText(list, row, 0)) + " " + EncodeUtf8(ItemText(list, row, 1));
    if (state & LVIS_SELECTED)
        line += " *";
    return line;
}

} // namespace

namespace observe
{

Observation Show()
{
    HWND dialog = FindMainDialog();
    if (!dialog)
        return Fail("the main dialog is not on the screen");
    HWND list = GetDlgItem(dialog, IdHostList);
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The search begins after the given row, so -1 lets row 0 be found. The answer is -1 when no
    // row is selected. With several selected, this names the first, while RowLine still stars each
    // of them.
    int selected = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    Observation out;
    out.lines.push_back("rows " + std::to_string(rows) + " selected " +
                        (selected < 0 ? std::string("none") : std::to_string(selected)));
    for (int row = 0; row < rows; ++row)
        out.lines.push_back(RowLine(list, row));
    out.lines.push_back("hostname " + Quote(WindowText(GetDlgItem(dialog, IdHostName))) +
                        " address " + Quote(WindowText(GetDlgItem(dialog, IdAddress))));
    return out;
}

Observation Registry()
{
    return {DescribeHostSets(), std::nullopt};
}

Observation Active()
{
    // GetActiveWindow answers for the calling thread, so this must run on the thread that owns the
    // program's windows. The same holds for GetFocus below.
    HWND active = GetActiveWindow();
    return {{"active " + CaptionOf(active)}, std::nullopt};
}

namespace
{

// Control ids mean something only within their parent, so the parent is checked before the id is
// given a name. Id 1 is "exit" in the main dialog, but a message box's OK button, also id 1, is
// told by its label and gives "ok". Whatever has no name here is printed by number, such as "id
// 1019" for a label of the main dialog.
std::string FocusName(HWND focus)
{
    if (!focus)
        return "none";
    if (focus == GetActiveWindow())
        return "window";
    int id = GetDlgCtrlID(focus);
    if (IsMainDialog(GetParent(focus))) {
        switch (id) {
        case IdHostName:
            return "hostname";
        case IdAddress:
            return "address";
        case IdHostList:
            return "list";
        case IdAdd:
            return "add";
        case IdRemove:
            return "remove";
        case IdImport:
            return "import";
        case IdAbout:
            return "about";
        case IdExit:
            return "exit";
        default:
            break;
        }
    } else if (IsLabelled(focus, u"OK")) {
        return "ok";
    }
    return "id " + std::to_string(id);
}

} // namespace

Observation Focus()
{
    return {{"focus " + FocusName(GetFocus())}, std::nullopt};
}

Observation LabelFont(long id)
{
    HWND dialog = FindMainDialog();
    if (!dialog)
        return Fail("the main dialog is not on the screen");
    HWND label = GetDlgItem(dialog, static_cast<int>(id));
    if (!label)
        return Fail("the main dialog has no control " + std::to_string(id));
    LOGFONTW font{};
    // The font comes from the label's last painting, not from WM_GETFONT, so a label that has not
    // been painted yet is an error.
    if (!gdi::LastTextFont(label, &font))
        return Fail("control " + std::to_string(id) + " has painted no text");
    // The label's text as it is drawn: without its mnemonic prefix.
    std::u16string text;
    for (char16_t ch : WindowText(label))
        if (ch != u'&')
            text.push_back(ch);
    HDC dc = GetDC(label);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font goes back into the device context first, because a font must not be deleted
    // while it is selected there.
    SelectObject(dc, old);
    DeleteObject(made);
    ReleaseDC(label, dc);
    return {{"font height " + std::to_string(font.lfHeight) + " face " + Quote(font.lfFaceName) +
                 " weight " + std::to_string(font.lfWeight),
             "text " + Quote(text) + " width " + std::to_string(size.cx) + " height " +
                 std::to_string(size.cy)},
            std::nullopt};
}

// A list view of this process, asked with its own messages.
class LocalListRows final : public ListRows
{
  public:
    explicit LocalListRows(HWND list) : m_list(list) {}

    int RowCount() const override
    {
        return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    }

    std::optional<RECT> RowRect(int row, int part) const override
    {
        RECT rect{};
        // LVM_GETITEMRECT reads the wanted part of the row from rect.left and then overwrites the
        // whole rectangle, so this must be set before the message is sent.
        rect.left = part;
        if (!SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(&rect)))
            return std::nullopt;
        return rect;
    }

    std::optional<UINT> HitTest(POINT point) const override
    {
        // Only the flags are passed on; the row that was hit is dropped. The point must be in the
        // list's client coordinates.
        LVHITTESTINFO info{};
        info.pt = point;
        SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        return info.flags;
    }

  private:
    HWND m_list;
};

Observation Geometry()
{
    HWND active = GetActiveWindow();
    if (!active)
        return Fail("no window is active");
    // The geometry code gets its rows through this factory, so it need not know that the list is
    // asked by messages within the process.
    auto rowsOf = [](HWND list) -> std::unique_ptr<ListRows> {
        return std::make_unique<LocalListRows>(list);
    };
    return {DescribeGeometry(active, rowsOf), std::nullopt};
}

Observation GdiObjects()
{
    return {{"gdiobjects " + std::to_string(gdi::LiveObjectCount())}, std::nullopt};
}

Observation View()
{
    HWND dialog = FindMainDialog();
    if (!dialog)
        return Fail("the main dialog is not on the screen");
    HWND list = GetDlgItem(dialog, IdHostList);
    Observation out;
    out.lines.push_back("top " + std::to_string(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)));
    return out;
}

} // namespace observe

namespace
{

// The first icon control found decides the answer: "unknown" if it shows no stock icon, "none" if
// the box has no icon control. Stock icons loaded without a module are shared, so comparing
// handles is enough and nothing has to be destroyed.
std::string IconName(HWND box)
{
    struct StockIcon {
        LPCWSTR id;
        const char *name;
    };
    const StockIcon icons[] = {
        {IDI_HAND, "error"},
        {IDI_ASTERISK, "information"},
        {IDI_EXCLAMATION, "warning"},
        {IDI_QUESTION, "question"},
    };
    for (HWND child : ChildWindows(box)) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        // Both tests are needed. The low style bits depend on the window class: SS_ICON is 3, but
        // so is BS_AUTOCHECKBOX on a button.
        if (!icon || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        for (const auto &stock : icons) {
            if (icon == LoadIconW(nullptr, stock.id))
                return stock.name;
        }
        return "unknown";
    }
    return "none";
}

// The message text: the box's static control that shows text.
std::u16string MessageText(HWND box)
{
    // The class is tested first because the style bits can be read as a static control's type only
    // on a static control. The first one that is not an icon wins; without one the text is empty.
    for (HWND child : ChildWindows(box)) {
        if (IsOfClass(child, u"static") &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            return WindowText(child);
    }
    return {};
}

} // namespace

std::vector<std::string> DescribeMessageBox(HWND box)
{
    return {"message owner " + CaptionOf(GetWindow(box, GW_OWNER)) + " caption " + CaptionOf(box) +
                " icon " + IconName(box),
            "text " + Quote(MessageText(box))};
}

} // namespace wce::driver
