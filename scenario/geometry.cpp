/*
 * Describes a dialog as lines of text, each a few words and numbers, so that the answers of two
 * platforms can be compared line by line. DescribeGeometry puts the lines together: the font's
 * base units, the client size, the frame and owner, then the child windows in turn. When a child
 * is a list view, it asks the caller's factory for a reader of the rows and adds a line for each
 * row in full view. Rectangles are brought into the dialog's client coordinates before they are
 * printed, while the reader and CheckBoxPoint work in those of the list.
 */
#include "scenario/geometry.h"

#include <commctrl.h>

#include <cwchar>

namespace wce::driver
{

namespace
{

std::string Number(long value)
{
    return std::to_string(value);
}

// For class names: lower case makes the comparison with "syslistview32" independent of how the
// class was registered. A character beyond ASCII becomes a question mark, one for each WCHAR.
std::string Lower(const WCHAR *text)
{
    std::string out;
    for (; *text; ++text) {
        char c = *text < 0x80 ? static_cast<char>(*text) : '?';
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

// The template font's base units: the average width of the letters A-Z,
// a-z, rounded as Windows rounds it, and the font's height.
std::string BaseUnits()
{
    HDC dc = GetDC(nullptr);
    LOGFONTW font{};
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. At 96 pixels per inch, 8 points give MulDiv(8, 96, 72) = 11, so the height
    // is -11.
    font.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    static const char face[] = "Tahoma";
    // sizeof counts the terminating zero, so it is copied along with the name.
    for (size_t i = 0; i < sizeof face; ++i)
        font.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    WCHAR alphabet[53];
    for (int i = 0; i < 26; ++i) {
        alphabet[i] = static_cast<WCHAR>('A' + i);
        alphabet[26 + i] = static_cast<WCHAR>('a' + i);
    }
    alphabet[52] = 0;
    SIZE size{};
    TEXTMETRICW metrics{};
    GetTextExtentPoint32W(dc, alphabet, 52, &size);
    GetTextMetricsW(dc, &metrics);
    // The old font goes back first, because a font still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(made);
    ReleaseDC(nullptr, dc);
    // Dividing by 26 gives the width of a capital and a small letter together; adding 1 before
    // halving rounds to the nearest unit. An extent of 311 gives 11, then 12 / 2 = 6.
    return "units " + Number((size.cx / 26 + 1) / 2) + " " + Number(metrics.tmHeight);
}

std::string Corners(const RECT &rect)
{
    return Number(rect.left) + " " + Number(rect.top) + " " + Number(rect.right) + " " +
           Number(rect.bottom);
}

RECT Moved(RECT rect, POINT by)
{
    OffsetRect(&rect, by.x, by.y);
    return rect;
}

// The dialog's window: its size, where the client area starts in it, and
// where it lies from a visible owner.
void DescribeFrame(HWND dialog, std::vector<std::string> &lines)
{
    RECT outer{};
    GetWindowRect(dialog, &outer);
    POINT inside{0, 0};
    // The client origin in screen coordinates, less the window's corner, gives the left frame's
    // width and the height of frame and caption together.
    ClientToScreen(dialog, &inside);
    lines.push_back("frame " + Number(outer.right - outer.left) + " " +
                    Number(outer.bottom - outer.top) + " client " + Number(inside.x - outer.left) +
                    " " + Number(inside.y - outer.top));
    HWND owner = GetWindow(dialog, GW_OWNER);
    // With no owner, or a hidden one, the owner line is left out altogether.
    if (!owner || !IsWindowVisible(owner))
        return;
    RECT below{};
    GetWindowRect(owner, &below);
    lines.push_back("owner " + Number(outer.left - below.left) + " " +
                    Number(outer.top - below.top));
}

// Every row the list shows whole, relative to the dialog's client area.
void DescribeRows(HWND dialog, HWND list, const ListRows &rows, std::vector<std::string> &lines)
{
    RECT area{};
    GetClientRect(list, &area);
    POINT origin{0, 0};
    // Maps only the list's client origin; adding it to a row's coordinates turns them into the
    // dialog's.
    MapWindowPoints(list, dialog, &origin, 1);
    int count = rows.RowCount();
    for (int row = 0; row < count; ++row) {
        auto bounds = rows.RowRect(row, LVIR_BOUNDS);
        // Rows scrolled off the top, wholly or in part, are passed over, but later ones may still
        // be in view.
        if (!bounds || bounds->top < area.top)
            continue;
        // Rows lie one below another, so once one reaches past the bottom no later one can fit.
        if (bounds->bottom > area.bottom)
            break;
        auto label = rows.RowRect(row, LVIR_LABEL);
        auto check = CheckBoxPoint(rows, row);
        std::string line = "row " + Number(row) + " bounds " + Corners(Moved(*bounds, origin));
        line += " label " + (label ? Corners(Moved(*label, origin)) : std::string("none"));
        line += " check " + (check ? Number(check->x + origin.x) + " " + Number(check->y + origin.y)
                                   : std::string("none"));
        lines.push_back(line);
    }
}

} // namespace

// Works in the list's client coordinates; the caller adds the origin if it needs others. Empty
// when the row has no bounds, a hit test fails or no point of the line is on a box.
std::optional<POINT> CheckBoxPoint(const ListRows &rows, int row)
{
    auto bounds = rows.RowRect(row, LVIR_BOUNDS);
    if (!bounds)
        return std::nullopt;
    int y = (bounds->top + bounds->bottom) / 2;
    int first = -1;
    int last = -1;
    for (int x = bounds->left; x < bounds->right; ++x) {
        auto flags = rows.HitTest({x, y});
        if (!flags)
            return std::nullopt;
        bool onBox = (*flags & LVHT_ONITEMSTATEICON) != 0;
        if (onBox && first < 0)
            first = x;
        if (onBox)
            last = x;
        // The box is one unbroken run of points, so the first miss after it ends the search and
        // spares the remaining hit tests.
        if (!onBox && first >= 0)
            break;
    }
    if (first < 0)
        return std::nullopt;
    // With hits from x = 2 to x = 17 the middle is 9, rounded down.
    return POINT{(first + last) / 2, y};
}

std::vector<std::string> DescribeGeometry(HWND dialog, const ListRowsOf &rowsOf)
{
    std::vector<std::string> lines{BaseUnits()};
    RECT client{};
    GetClientRect(dialog, &client);
    lines.push_back("client " + Number(client.right - client.left) + " " +
                    Number(client.bottom - client.top));
    DescribeFrame(dialog, lines);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR className[64] = {};
        GetClassNameW(child, className, 64);
        RECT window{};
        GetWindowRect(child, &window);
        // The two points are the rectangle's top left and bottom right corners; a null source
        // window means screen coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&window), 2);
        RECT inside{};
        GetClientRect(child, &inside);
        // The mask keeps the low 16 bits, so a static control with the id -1 is printed as 65535.
        lines.push_back(Lower(className) + " " + Number(GetDlgCtrlID(child) & 0xFFFF) + " window " +
                        Corners(window) + " client " + Number(inside.right - inside.left) + " " +
                        Number(inside.bottom - inside.top));
        if (Lower(className) == "syslistview32") {
            // The factory may return null, and then the list has its own line but no rows.
            if (auto rows = rowsOf(child))
                DescribeRows(dialog, child, *rows, lines);
        }
    }
    return lines;
}

} // namespace wce::driver
