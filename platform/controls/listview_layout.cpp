/*
 * The list view's geometry and painting, report mode only.
 *
 * A row is the font's line height and one pixel high, as Wine's list view
 * makes it (14 pixels for Tahoma at 8 points and 96 pixels per inch).  The
 * header, unless LVS_NOCOLUMNHEADER, is a line and four pixels high at the
 * client area's top (17), as Wine's; the rows follow from the top index on.
 * In column 0 a row starts with a margin of two pixels, then comes the
 * state image (the check box, 13 by 13, the classic box's size), then the
 * label, its text five pixels in; there are no small icons.  Each text's
 * line stands at the bottom of its row, the row's extra pixel above it
 * (where Wine's DrawText puts the line when it centres it in the row).  A
 * selected row is highlighted on its label's text (on the whole row with
 * LVS_EX_FULLROWSELECT), and the focused row, while the list has the focus,
 * gets the dotted focus rectangle round the same pixels.
 * Columns keep the widths the program gave them; there is no horizontal
 * scrolling. When the rows do not fit, a scroll bar (listview_scrollbar.cpp)
 * takes the client area's right edge. The band the rows stand in is kept
 * for a character display, which gives each row a line of cells
 * (gdi::KeepLineBand).
 */
#include "controls/listview_internal.h"
#include "gdi/shapes.h"

#include <algorithm>

namespace wce::listview
{

namespace
{

// Where the parts of a row stand, as in Wine's list view (its drawing and
// its item rectangles): the state image two pixels from the row's left
// edge, the label right after it; a text five pixels into its label or
// right of its column's edge, a title six; each text ends two pixels
// before the next column.  A label's highlight reaches seven pixels past
// the end of its text.
constexpr int kRowMargin = 2;
constexpr int kStateImage = 13;
constexpr int kCellGap = 5;
constexpr int kTitleGap = 6;
constexpr int kEndGap = 2;
constexpr int kHighlightEnd = 7;

int LineHeight(const ListView &lv)
{
    if (lv.lineHeight > 0)
        return lv.lineHeight;
    HDC dc = GetDC(lv.self);
    HGDIOBJ old = lv.font != nullptr ? SelectObject(dc, lv.font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(lv.self, dc);
    lv.lineHeight = std::max<int>(metrics.tmHeight, 1);
    return lv.lineHeight;
}

int RowHeight(const ListView &lv)
{
    return LineHeight(lv) + 1;
}

RECT ClientRect(const ListView &lv)
{
    RECT rc = {};
    GetClientRect(lv.self, &rc);
    return rc;
}

// Where the label starts: after the margin and the state image.
int LabelLeft(const ListView &lv)
{
    return kRowMargin + (lv.Checkboxes() ? kStateImage : 0);
}

int RowTop(const ListView &lv, int index)
{
    return HeaderHeight(lv) + (index - lv.top) * RowHeight(lv);
}

int ColumnRight(const ListView &lv, int column)
{
    return ColumnLeft(lv, column) + lv.columns[static_cast<size_t>(column)].width;
}

UINT Alignment(int fmt)
{
    switch (fmt & 3) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// Text cut to its rectangle with an ellipsis; the stored text stays whole.
void DrawCellText(HDC dc, std::u16string_view text, RECT rc, UINT align)
{
    if (rc.right <= rc.left || text.empty())
        return;
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rc,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
}

void PaintHeader(const ListView &lv, HDC dc, const RECT &client)
{
    RECT band = {client.left, 0, client.right, HeaderHeight(lv)};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    for (int c = 0; c < static_cast<int>(lv.columns.size()); ++c) {
        const Column &column = lv.columns[static_cast<size_t>(c)];
        RECT rc = {ColumnLeft(lv, c), 0, ColumnRight(lv, c), band.bottom};
        // The raised edge of the title, drawn as lines: a character display
        // shows the titles as plain text.
        RECT line = {rc.right - 1, rc.top, rc.right, rc.bottom};
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DDKSHADOW));
        line = {rc.left, rc.bottom - 1, rc.right, rc.bottom};
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DDKSHADOW));
        line = {rc.left, rc.top, rc.right - 1, rc.top + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        line = {rc.left, rc.top, rc.left + 1, rc.bottom - 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        rc.left += kTitleGap;
        rc.right -= kTitleGap;
        DrawCellText(dc, column.text, rc, Alignment(column.fmt));
    }
}

// Where a row's selection and focus are drawn: across the row with
// LVS_EX_FULLROWSELECT, else on its label, from its left edge to a little
// past its text's end, within the first column.
RECT HighlightRect(const ListView &lv, HDC dc, int index, int y)
{
    int labelLeft = LabelLeft(lv);
    RECT rc = {labelLeft, y, RowsRight(lv), y + RowHeight(lv)};
    if (lv.FullRowSelect() || lv.columns.empty())
        return rc;
    std::u16string text = lv.rows.At(index).Cell(0).Wide();
    SIZE extent = {};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    rc.right = std::min<LONG>(ColumnRight(lv, 0), labelLeft + kCellGap + extent.cx + kHighlightEnd);
    return rc;
}

void PaintRow(const ListView &lv, HDC dc, int index)
{
    const Row &row = lv.rows.At(index);
    int y = RowTop(lv, index);
    int rowHeight = RowHeight(lv);
    bool selected = (row.state & LVIS_SELECTED) != 0;
    bool shown = selected && (lv.hasFocus || (lv.Style() & LVS_SHOWSELALWAYS));
    bool focusShown = lv.hasFocus && index == lv.focused;
    // Without the focus a kept selection is drawn in the face colour, as
    // Windows does, so the user sees where the focus is not.
    int back = !shown ? COLOR_WINDOW : lv.hasFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE;
    int fore = !shown ? COLOR_WINDOWTEXT : lv.hasFocus ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT;

    if (lv.Checkboxes()) {
        // The box keeps the window's colours whatever the row's selection.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        UINT image = (row.state & LVIS_STATEIMAGEMASK) >> 12;
        RECT box = {kRowMargin, y, kRowMargin + kStateImage, y + kStateImage};
        if (image == 1 || image == 2)
            DrawFrameControl(dc, &box, DFC_BUTTON,
                             DFCS_BUTTONCHECK | (image == 2 ? DFCS_CHECKED : 0));
    }
    RECT highlight = {};
    if (shown || focusShown)
        highlight = HighlightRect(lv, dc, index, y);
    if (shown && highlight.right > highlight.left)
        FillRect(dc, &highlight, GetSysColorBrush(back));
    for (int c = 0; c < static_cast<int>(lv.columns.size()); ++c) {
        RECT rc = {(c == 0 ? LabelLeft(lv) : ColumnLeft(lv, c)) + kCellGap,
                   y + rowHeight - LineHeight(lv), ColumnRight(lv, c) - kEndGap, y + rowHeight};
        bool lit = shown && (c == 0 || lv.FullRowSelect());
        SetTextColor(dc, GetSysColor(lit ? fore : COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(lit ? back : COLOR_WINDOW));
        UINT align = c == 0 ? DT_LEFT : Alignment(lv.columns[static_cast<size_t>(c)].fmt);
        DrawCellText(dc, row.Cell(c).Wide(), rc, align);
    }
    if (focusShown && highlight.right > highlight.left) {
        // The dotted rectangle on the pixels.  A character display shows
        // the focus in reverse video: on a focus row without the selection
        // (DrawFocusRect), not over a highlight, which shows it already.
        if (shown)
            gdi::DrawFocusDots(dc, highlight);
        else
            DrawFocusRect(dc, &highlight);
    }
}

} // namespace

int HeaderHeight(const ListView &lv)
{
    return (lv.Style() & LVS_NOCOLUMNHEADER) ? 0 : LineHeight(lv) + 4;
}

int CountPerPage(const ListView &lv)
{
    RECT client = ClientRect(lv);
    return std::max(0, static_cast<int>(client.bottom - client.top) - HeaderHeight(lv)) /
           RowHeight(lv);
}

int ColumnLeft(const ListView &lv, int column)
{
    int left = 0;
    for (int c = 0; c < column && c < static_cast<int>(lv.columns.size()); ++c)
        left += lv.columns[static_cast<size_t>(c)].width;
    return left;
}

int RowsRight(const ListView &lv)
{
    return ColumnLeft(lv, static_cast<int>(lv.columns.size()));
}

bool ItemRect(const ListView &lv, int index, int code, RECT *rect)
{
    if (!lv.ValidRow(index) || rect == nullptr)
        return false;
    int y = RowTop(lv, index);
    int rowHeight = RowHeight(lv);
    int labelLeft = LabelLeft(lv);
    int labelRight = lv.columns.empty() ? labelLeft : ColumnRight(lv, 0);
    switch (code) {
    case LVIR_BOUNDS:
        *rect = {0, y, std::max(RowsRight(lv), labelLeft), y + rowHeight};
        return true;
    case LVIR_ICON:
        // No small image list: the icon has no width, right after the box.
        *rect = {labelLeft, y, labelLeft, y + rowHeight};
        return true;
    case LVIR_LABEL:
    case LVIR_SELECTBOUNDS:
        *rect = {labelLeft, y, std::max(labelRight, labelLeft), y + rowHeight};
        return true;
    default:
        return false;
    }
}

// As LVM_HITTEST and LVM_SUBITEMHITTEST are documented: a point on a
// row's check box, on its label (column 0) or, for a cell, on any of its
// columns lies on the row; a point on its other columns, or in the margin
// left of its check box or label, lies on it only with
// LVS_EX_FULLROWSELECT (LVHT_ONITEM), else beside the rows.
int HitTest(const ListView &lv, LVHITTESTINFO *info, HitKind kind)
{
    RECT client = ClientRect(lv);
    POINT pt = info->pt;
    info->flags = 0;
    info->iItem = -1;
    info->iSubItem = 0;
    if (pt.y < client.top)
        info->flags |= LVHT_ABOVE;
    if (pt.y >= client.bottom)
        info->flags |= LVHT_BELOW;
    if (pt.x < client.left)
        info->flags |= LVHT_TOLEFT;
    if (pt.x >= client.right)
        info->flags |= LVHT_TORIGHT;
    if (info->flags != 0)
        return -1;

    info->flags = LVHT_NOWHERE;
    if (pt.y < HeaderHeight(lv) || pt.x >= std::max(RowsRight(lv), LabelLeft(lv)))
        return -1;
    int index = lv.top + (pt.y - HeaderHeight(lv)) / RowHeight(lv);
    if (!lv.ValidRow(index))
        return -1;
    int column = 0;
    while (column + 1 < static_cast<int>(lv.columns.size()) && pt.x >= ColumnRight(lv, column))
        ++column;
    if (pt.x < kRowMargin) {
        if (!lv.FullRowSelect())
            return -1;
        info->flags = LVHT_ONITEM;
    } else if (lv.Checkboxes() && pt.x < LabelLeft(lv))
        info->flags = LVHT_ONITEMSTATEICON;
    else if (column == 0 || kind == HitKind::Cell)
        info->flags = LVHT_ONITEMLABEL;
    else if (lv.FullRowSelect())
        info->flags = LVHT_ONITEM;
    else
        return -1;
    if (kind == HitKind::Cell)
        info->iSubItem = column;
    info->iItem = index;
    return index;
}

void ClampTop(ListView &lv)
{
    int page = std::max(1, CountPerPage(lv));
    int highest = std::max(0, lv.rows.Count() - page);
    lv.top = std::clamp(lv.top, 0, highest);
}

void ScrollTo(ListView &lv, int top)
{
    int before = lv.top;
    lv.top = top;
    ClampTop(lv);
    if (lv.top != before)
        InvalidateAll(lv);
}

void EnsureVisible(ListView &lv, int index, Partial partial)
{
    (void)partial; // the page counts whole rows only: never partly visible
    if (!lv.ValidRow(index))
        return;
    int page = std::max(1, CountPerPage(lv));
    if (index < lv.top)
        ScrollTo(lv, index);
    else if (index >= lv.top + page)
        ScrollTo(lv, index - page + 1);
}

void InvalidateAll(const ListView &lv)
{
    if (lv.redraw)
        InvalidateRect(lv.self, nullptr, TRUE);
}

void InvalidateRow(const ListView &lv, int index)
{
    if (!lv.redraw || index < lv.top || index >= lv.top + CountPerPage(lv))
        return;
    RECT client = ClientRect(lv);
    RECT rc = {client.left, RowTop(lv, index), client.right, RowTop(lv, index) + RowHeight(lv)};
    InvalidateRect(lv.self, &rc, TRUE);
}

void InvalidateFrom(const ListView &lv, int index)
{
    if (!lv.redraw)
        return;
    RECT client = ClientRect(lv);
    int page = CountPerPage(lv);
    RECT rc = client;
    rc.top = HeaderHeight(lv);
    if (index >= lv.top + page) {
        ScrollBarParts bar = ScrollBarLayout(lv); // only the scroll bar's thumb moves
        if (bar.shown)
            rc.left = bar.bar.left;
    } else if (index > lv.top)
        rc.top = RowTop(lv, index);
    InvalidateRect(lv.self, &rc, TRUE);
}

void Paint(ListView &lv, HDC dc)
{
    RECT client = ClientRect(lv);
    HGDIOBJ oldFont = lv.font != nullptr ? SelectObject(dc, lv.font) : nullptr;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    if (HeaderHeight(lv) > 0)
        PaintHeader(lv, dc, client);
    // Where the rows stand, for a character display: beside the scroll bar.
    RECT band = {client.left, HeaderHeight(lv), client.right, client.bottom};
    if (ScrollBarParts bar = ScrollBarLayout(lv); bar.shown)
        band.right = bar.bar.left;
    gdi::KeepLineBand(dc, band, HeaderHeight(lv), RowHeight(lv), GetSysColor(COLOR_WINDOW));
    int page = CountPerPage(lv);
    for (int i = 0; i < page && lv.ValidRow(lv.top + i); ++i)
        PaintRow(lv, dc, lv.top + i);
    PaintScrollBar(lv, dc);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
}

} // namespace wce::listview
