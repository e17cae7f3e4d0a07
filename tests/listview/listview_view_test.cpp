// Geometry, scrolling, extended styles and painting of the list view.
#include "listview_test_support.h"
#include "unit_text.h"
#include "crt/utf8.h"

#include "controls/listview.h"
#include "gdi/cells.h"
#include "window/display.h"
#include "gdi/gdi_diag.h"

#include <algorithm>
#include <ostream>

// gtest compares and prints rectangles through these, found by argument lookup.
static bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Both operators sit at global scope because RECT is a global type. Argument lookup from inside
// gtest or std::vector, as for the vector of boxes compared further down, would not find them in
// lvtest.
static std::ostream &operator<<(std::ostream &os, const RECT &r)
{
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace lvtest
{
namespace
{

// Where a row's parts stand in column 0, as in Wine's list view: a margin
// of two pixels, the state image of 13, the label.
constexpr int kRowMargin = 2;
constexpr int kStateImage = 13;
// 2 + 13 = 15, so x = 2 to 14 belongs to the check box and x = 15 is the label's first pixel. This
// holds only with LVS_EX_CHECKBOXES; without it the label begins at kRowMargin.
constexpr int kLabelLeft = kRowMargin + kStateImage;

class ListViewView : public ListViewTest
{
  protected:
    // Positions count from 0 on every call, so a second call puts its rows ahead of those already
    // there instead of appending them.
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            Insert(i, (test_support::Numbered(TEXT("host"), i)).c_str());
    }
    // Expects the message to succeed, so a test of a row that does not exist has to send
    // LVM_GETITEMRECT itself.
    RECT ItemRect(int row, int code)
    {
        RECT rc = {};
        // LVM_GETITEMRECT takes the wanted part (LVIR_*) in `left` and then overwrites the whole
        // structure with the rectangle.
        rc.left = code;
        EXPECT_TRUE(SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                                 reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }
    int Top() { return static_cast<int>(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0)); }
};

// The list is 40 characters by 5 rows but holds 3 rows and 30 characters of columns. That leaves
// empty space to the right of and below the rows, where a point is inside the window yet on no
// row.
TEST_F(ListViewView, HitTestTellsTheCheckBoxFromTheLabel)
{
    MakeList(LVS_REPORT);
    // A mask of 0 in wParam applies every bit of lParam, which ExtendedStyleMaskZeroMeansAllBits
    // checks by itself.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns();
    Fill(3);
    // Where LVM_HITTEST finds a row without LVS_EX_FULLROWSELECT and with
    // it, and which row and column LVM_SUBITEMHITTEST finds, at the edges
    // of each part.
    struct Hit {
        // -1 where the point is on no row.
        int item;
        UINT flags;
    };
    struct Case {
        int x, y;
        // `row` and `fullRow` are for LVM_HITTEST, `cell` and `fullCell` for LVM_SUBITEMHITTEST,
        // the second of each pair with LVS_EX_FULLROWSELECT set. At X(15), the first pixel of
        // column 1, LVM_HITTEST misses without the style and gives LVHT_ONITEM with it, while
        // LVM_SUBITEMHITTEST finds the label of column 1 both times.
        Hit row, fullRow, cell, fullCell;
        // What LVM_SUBITEMHITTEST puts in iSubItem; 0 for a miss as well. LVM_HITTEST is expected
        // to leave 0 there even over column 1.
        int subItem;
    } cases[] = {
        {kRowMargin - 1,
         RowY(0),
         {-1, LVHT_NOWHERE},
         {0, LVHT_ONITEM},
         {-1, LVHT_NOWHERE},
         {0, LVHT_ONITEM},
         0},
        {kRowMargin,
         RowY(0),
         {0, LVHT_ONITEMSTATEICON},
         {0, LVHT_ONITEMSTATEICON},
         {0, LVHT_ONITEMSTATEICON},
         {0, LVHT_ONITEMSTATEICON},
         0},
        {kLabelLeft - 1,
         RowY(0),
         {0, LVHT_ONITEMSTATEICON},
         {0, LVHT_ONITEMSTATEICON},
         {0, LVHT_ONITEMSTATEICON},
         {0, LVHT_ONITEMSTATEICON},
         0},
        {kLabelLeft,
         RowY(0),
         {0, LVHT_ONITEMLABEL},
         {0, LVHT_ONITEMLABEL},
         {0, LVHT_ONITEMLABEL},
         {0, LVHT_ONITEMLABEL},
         0},
        {X(15) - 1,
         RowTop(1),
         {1, LVHT_ONITEMLABEL},
         {1, LVHT_ONITEMLABEL},
         {1, LVHT_ONITEMLABEL},
         {1, LVHT_ONITEMLABEL},
         0},
        {X(15),
         RowTop(3) - 1,
         {-1, LVHT_NOWHERE},
         {2, LVHT_ONITEM},
         {2, LVHT_ONITEMLABEL},
         {2, LVHT_ONITEMLABEL},
         1},
        {X(30) - 1,
         RowY(0),
         {-1, LVHT_NOWHERE},
         {0, LVHT_ONITEM},
         {0, LVHT_ONITEMLABEL},
         {0, LVHT_ONITEMLABEL},
         1},
        {X(30),
         RowY(0),
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         0},
        {X(5),
         kHeader - 1,
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         0},
        {X(5),
         RowY(3),
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         {-1, LVHT_NOWHERE},
         0},
        {X(5), -1, {-1, LVHT_ABOVE}, {-1, LVHT_ABOVE}, {-1, LVHT_ABOVE}, {-1, LVHT_ABOVE}, 0},
        {X(5),
         RowTop(5),
         {-1, LVHT_BELOW},
         {-1, LVHT_BELOW},
         {-1, LVHT_BELOW},
         {-1, LVHT_BELOW},
         0},
        {-1,
         RowY(0),
         {-1, LVHT_TOLEFT},
         {-1, LVHT_TOLEFT},
         {-1, LVHT_TOLEFT},
         {-1, LVHT_TOLEFT},
         0},
        {X(40),
         RowY(0),
         {-1, LVHT_TORIGHT},
         {-1, LVHT_TORIGHT},
         {-1, LVHT_TORIGHT},
         {-1, LVHT_TORIGHT},
         0},
    };
    // The row comes back twice, as the message's result and in iItem, and both must agree. The
    // structure is zeroed for each query, so nothing carries over from the point before.
    auto expect = [this](UINT message, POINT pt, Hit want, int subItem) {
        LVHITTESTINFO hit = {};
        hit.pt = pt;
        EXPECT_EQ(SendMessageW(m_list, message, 0, reinterpret_cast<LPARAM>(&hit)), want.item)
            << pt.x << "," << pt.y;
        EXPECT_EQ(hit.iItem, want.item) << pt.x << "," << pt.y;
        EXPECT_EQ(hit.flags, want.flags) << pt.x << "," << pt.y;
        EXPECT_EQ(hit.iSubItem, subItem) << pt.x << "," << pt.y;
    };
    for (const Case &c : cases) {
        expect(LVM_HITTEST, {c.x, c.y}, c.row, 0);
        expect(LVM_SUBITEMHITTEST, {c.x, c.y}, c.cell, c.subItem);
    }
    // The same points again with full-row selection. For LVM_SUBITEMHITTEST just the first case
    // changes: the margin at x = 1 goes from a miss to LVHT_ONITEM of row 0.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (const Case &c : cases) {
        expect(LVM_HITTEST, {c.x, c.y}, c.fullRow, 0);
        expect(LVM_SUBITEMHITTEST, {c.x, c.y}, c.fullCell, c.subItem);
    }
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0);
    // The bounds span both columns, from 0 to X(30), although LVM_HITTEST without full-row
    // selection answers for column 0 alone.
    EXPECT_EQ(ItemRect(1, LVIR_BOUNDS), (RECT{0, RowTop(1), X(30), RowTop(2)}));
    // No image list is set, so the icon part has no width: left and right are both 15, where the
    // label begins.
    EXPECT_EQ(ItemRect(1, LVIR_ICON), (RECT{kLabelLeft, RowTop(1), kLabelLeft, RowTop(2)}));
    EXPECT_EQ(ItemRect(1, LVIR_LABEL), (RECT{kLabelLeft, RowTop(1), X(15), RowTop(2)}));
    // Rows 0 to 2 exist, so 3 is the first index out of range. It is sent directly because
    // ItemRect would report the refusal as a failure.
    RECT rc = {LVIR_BOUNDS, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(m_list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rc)));

    // Without check boxes the label starts after the margin.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    // x = 1 is still margin and x = 2 already label: the 13 pixels of the check box are given back
    // to the text.
    for (int x : {kRowMargin - 1, kRowMargin}) {
        LVHITTESTINFO hit = {};
        hit.pt = {x, RowY(0)};
        bool onLabel = x == kRowMargin;
        EXPECT_EQ(SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)),
                  onLabel ? 0 : -1);
        EXPECT_EQ(hit.flags, static_cast<UINT>(onLabel ? LVHT_ONITEMLABEL : LVHT_NOWHERE));
    }
    EXPECT_EQ(ItemRect(1, LVIR_LABEL), (RECT{kRowMargin, RowTop(1), X(15), RowTop(2)}));
}

TEST_F(ListViewView, EnsureVisibleScrollAndTopIndex)
{
    MakeList(LVS_REPORT);
    AddColumns();
    Fill(20);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    // The steps depend on their order, each starting from the top row the last one left. With 20
    // rows and 5 to a page the top index stays within 0 to 15. Row 12 enters as the last of the
    // page, so the top becomes 12 - 4 = 8; row 2 lies above the page and becomes the top itself.
    struct Step {
        const char *what;
        UINT msg;
        WPARAM wParam;
        // For LVM_SCROLL this is the vertical distance, counted here in rows with a sign: -3 moves
        // the top from 15 to 12. For LVM_ENSUREVISIBLE it is the flag that accepts a partly
        // visible row.
        LPARAM lParam;
        int top;
    } steps[] = {
        {"row 12 into view", LVM_ENSUREVISIBLE, 12, FALSE, 8},
        {"row 10 already shown", LVM_ENSUREVISIBLE, 10, FALSE, 8},
        {"row 2 into view", LVM_ENSUREVISIBLE, 2, TRUE, 2},
        {"scroll past the end", LVM_SCROLL, 0, 100, 15},
        {"scroll back 3", LVM_SCROLL, 0, static_cast<LPARAM>(-3), 12},
        {"scroll past the start", LVM_SCROLL, 0, static_cast<LPARAM>(-50), 0},
    };
    for (const Step &step : steps) {
        EXPECT_TRUE(SendMessageW(m_list, step.msg, step.wParam, step.lParam)) << step.what;
        EXPECT_EQ(Top(), step.top) << step.what;
    }
    // Row 20 is one past the last; the call must fail, and the next one brings in the real last
    // row, 19.
    EXPECT_FALSE(SendMessageW(m_list, LVM_ENSUREVISIBLE, 20, FALSE));
    SendMessageW(m_list, LVM_ENSUREVISIBLE, 19, FALSE);
    EXPECT_EQ(Top(), 15);
    // Item rectangles follow the scrolling: row 15 is the first one shown.
    EXPECT_EQ(ItemRect(15, LVIR_BOUNDS), (RECT{0, RowTop(0), X(30), RowTop(1)}));
    // Rows scrolled off the top still have rectangles, at negative positions: row 0 is at 17 - 15
    // * 14 = -193.
    EXPECT_EQ(ItemRect(0, LVIR_BOUNDS).top, RowTop(-15));
    LVHITTESTINFO hit = {};
    hit.pt = {X(5), RowY(0)};
    EXPECT_EQ(SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 15);
    // Fewer rows than the top index allows: the list scrolls back.
    for (int i = 0; i < 10; ++i)
        SendMessageW(m_list, LVM_DELETEITEM, 0, 0);
    // Ten rows remain, so the highest top index drops from 15 to 10 - 5 = 5 and the list has to
    // move by itself.
    EXPECT_EQ(Top(), 5);
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Top(), 0);
}

// The scroll bar's parts as the system metrics measure them, and what
// taps on them, a thumb drag, WM_VSCROLL and the wheel do: they scroll
// and leave selection, focus state and notifications alone.
TEST_F(ListViewView, ScrollBarTapsThumbDragVScrollAndWheel)
{
    MakeList(LVS_REPORT, 40, 12);
    AddColumns();
    Fill(100);
    // The page size is asked of the control, and every later expectation is worked out from it.
    // The highest top index is the one that leaves the last page full.
    int page = static_cast<int>(SendMessageW(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    int highest = 100 - page;
    wce::listview::ScrollBarParts parts;
    // An assertion, not an expectation, because everything below aims at these rectangles.
    ASSERT_TRUE(wce::listview::GetScrollBarParts(m_list, &parts));
    ASSERT_TRUE(parts.shown);
    RECT client = {};
    GetClientRect(m_list, &client);
    EXPECT_EQ(parts.bar.right, client.right);
    EXPECT_EQ(parts.bar.right - parts.bar.left, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(parts.up.bottom - parts.up.top, GetSystemMetrics(SM_CYVSCROLL));
    EXPECT_EQ(parts.down.bottom - parts.down.top, GetSystemMetrics(SM_CYVSCROLL));
    EXPECT_GE(parts.thumb.bottom - parts.thumb.top, GetSystemMetrics(SM_CYVTHUMB));
    // The selection is made before Clear(), so its own notifications do not count and the last two
    // checks can show that scrolling left it untouched.
    Tap(X(5), RowY(2)); // row 2 selected and focused
    Clear();
    auto middle = [](const RECT &rc) {
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom - 1) / 2};
    };
    // The parts are fetched afresh before each tap, since the previous scroll moved the thumb and
    // with it the areas above and below.
    auto tapOn = [&](auto part) {
        wce::listview::GetScrollBarParts(m_list, &parts);
        POINT pt = middle(part(parts));
        Tap(pt.x, pt.y);
    };
    // `part` picks the area to tap and `top` is the row expected afterwards. The taps build on one
    // another: 1, 2, 1, then a page down to 1 + page, a page back to 1, and 0 twice to show that
    // the arrow stops at the first row.
    struct Step {
        const char *what;
        RECT (*part)(const wce::listview::ScrollBarParts &);
        int top;
    } taps[] = {
        {"down arrow", [](const wce::listview::ScrollBarParts &p) { return p.down; }, 1},
        {"down arrow again", [](const wce::listview::ScrollBarParts &p) { return p.down; }, 2},
        {"up arrow", [](const wce::listview::ScrollBarParts &p) { return p.up; }, 1},
        {"below the thumb", [](const wce::listview::ScrollBarParts &p) { return p.pageDown; },
         1 + page},
        {"above the thumb", [](const wce::listview::ScrollBarParts &p) { return p.pageUp; }, 1},
        {"up arrow at the top", [](const wce::listview::ScrollBarParts &p) { return p.up; }, 0},
        {"up arrow past the top", [](const wce::listview::ScrollBarParts &p) { return p.up; }, 0},
    };
    for (const Step &step : taps) {
        tapOn(step.part);
        EXPECT_EQ(Top(), step.top) << step.what;
    }
    // The thumb follows the pointer to the end of the track and back.
    wce::listview::GetScrollBarParts(m_list, &parts);
    POINT grab = middle(parts.thumb);
    // Pressing on the thumb must take the capture, because the drag below leaves the client area
    // at both ends and a window without capture gets no mouse moves from there.
    SendMessageW(m_list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    EXPECT_EQ(GetCapture(), m_list);
    SendMessageW(m_list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, client.bottom + 5));
    EXPECT_EQ(Top(), highest);
    wce::listview::GetScrollBarParts(m_list, &parts);
    EXPECT_EQ(parts.thumb.bottom, parts.down.top) << "the thumb at the end of its track";
    // The coordinates are signed 16-bit halves of lParam. Read as unsigned, -3 would be 65533 and
    // send the list to its end instead of its start.
    SendMessageW(m_list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, -3));
    EXPECT_EQ(Top(), 0);
    SendMessageW(m_list, WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(grab.x, (parts.up.bottom + parts.down.top) / 2));
    // The middle of the track is checked loosely, between a quarter and three quarters of the
    // range, as the exact row depends on the thumb's length and on rounding.
    EXPECT_GT(Top(), highest / 4);
    EXPECT_LT(Top(), highest * 3 / 4);
    int dropped = Top();
    // The button goes up at the point of the first press, not where the thumb was left. Neither
    // this nor the later move may change the top row from `dropped`.
    SendMessageW(m_list, WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y));
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(m_list, WM_MOUSEMOVE, 0, MAKELPARAM(grab.x, client.bottom));
    EXPECT_EQ(Top(), dropped) << "no drag once the button is up";
    // `position` travels in the high word of wParam and matters to the two thumb codes. The rows
    // run in order, each from the top the last one left; SB_ENDSCROLL at the end must move
    // nothing.
    struct Scroll {
        int code, position, top;
    } scrolls[] = {{SB_TOP, 0, 0},
                   {SB_LINEDOWN, 0, 1},
                   {SB_PAGEDOWN, 0, 1 + page},
                   {SB_PAGEUP, 0, 1},
                   {SB_LINEUP, 0, 0},
                   {SB_THUMBTRACK, 50, 50},
                   {SB_THUMBPOSITION, 60, 60},
                   {SB_BOTTOM, 0, highest},
                   {SB_ENDSCROLL, 0, highest}};
    for (const Scroll &scroll : scrolls) {
        SendMessageW(m_list, WM_VSCROLL, MAKEWPARAM(scroll.code, scroll.position), 0);
        EXPECT_EQ(Top(), scroll.top) << "WM_VSCROLL " << scroll.code;
    }
    // Each notch of the wheel towards the user scrolls three rows down.
    SendMessageW(m_list, WM_VSCROLL, SB_TOP, 0);
    // A notch is 120 units and the delta is the signed high word of wParam, negative towards the
    // user: -240 is two notches, 2 * 3 = 6 rows down. The +120 after it takes three back.
    SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    EXPECT_EQ(Top(), 6);
    SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(Top(), 3);
    // Covers everything since the Clear() after the first tap: bar taps, drag, WM_VSCROLL and
    // wheel.
    EXPECT_EQ(Notes(), std::vector<Note>{}) << "scrolling notifies nothing";
    EXPECT_EQ(State(2, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_SELECTED | LVIS_FOCUSED));
}

TEST_F(ListViewView, ExtendedStyleMaskZeroMeansAllBits)
{
    MakeList(LVS_REPORT);
    AddColumns();
    Fill(2);
    Clear();
    // The message returns the style as it was before the change, hence 0 here and
    // LVS_EX_CHECKBOXES from the next call.
    EXPECT_EQ(SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES), 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_CHECKBOXES);
    // Rows that were there get an empty box, reported like any change.
    EXPECT_EQ(State(0), kImage1);
    EXPECT_EQ(State(1), kImage1);
    // One notification per existing row, in row order, from no state image to the first one, the
    // empty box.
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{Changed(0, 0, kImage1), Changed(1, 0, kImage1)}));

    // With a mask that is not zero, bits outside it are ignored: LVS_EX_FULLROWSELECT is in the
    // value but not in the mask, so it stays off, and the check boxes stay on.
    EXPECT_EQ(SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES,
                           LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
    // Mask 0 and value 0 together clear whatever is still set, here the grid lines.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0);
}

// What the list shows on a character display (the parent is a frameless
// popup at the screen's origin, the list the top-left child in it), in
// cells of kColumn by kRow pixels: the header on row 0, list row r on
// cell row r + 1.
class ListViewScreen : public ListViewView
{
  protected:
    // Forces a complete repaint at once, then takes a snapshot of the surface as cells. Line(),
    // CellAt() and Background() read that snapshot, so a test must call this again after a change
    // before it looks at the screen.
    void Paint()
    {
        InvalidateRect(m_list, nullptr, TRUE);
        UpdateWindow(m_list);
        m_cells = wce::RenderCells(wce::TheSurface(), wce::CellBlock{kCharWidth, kRow});
    }
    // Joins one row of cells into UTF-16 text. Blank cells at the end are not expected in the
    // result, so an empty row compares equal to an empty string.
    std::basic_string<WCHAR> Line(int y)
    {
        std::u16string line;
        for (char32_t c : m_cells.RowText(y))
            wce::AppendUtf16(line, c);
        return std::basic_string<WCHAR>(line.begin(), line.end());
    }
    const wce::Cell &CellAt(int x, int y) { return m_cells.At(x, y); }
    COLORREF Background(int x, int y) { return m_cells.At(x, y).background; }
    wce::CellGrid m_cells{1, 1};
    static std::basic_string<WCHAR>
    At(std::initializer_list<std::pair<int, std::basic_string<WCHAR>>> parts)
    {
        std::basic_string<WCHAR> line;
        for (const auto &[x, text] : parts) {
            // Pads with blanks up to cell x before adding the text, so {0, "[x]"} and {4, "alpha"}
            // give "[x] alpha". The parts must come in ascending order without overlap, because
            // resize() would cut off text already past x.
            line.resize(static_cast<size_t>(x), TEXT(' '));
            line += text;
        }
        return line;
    }
};

TEST_F(ListViewScreen, HeaderRowsCheckBoxesAndCutTexts)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    // Column 1 begins at cell 14, the position the expected lines below use for the address.
    AddColumns(14, 12);
    Insert(0, TEXT("alpha"));
    SetSubItem(0, 1, TEXT("10.0.0.1"));
    // The second state image is the ticked box, shown as "[x]"; row 1 keeps the empty one, "[ ]".
    SetState(0, kImage2, LVIS_STATEIMAGEMASK);
    Insert(1, TEXT("a-very-long-name"));
    SetSubItem(1, 1, TEXT("192.168.100.200"));
    Paint();
    EXPECT_EQ(Line(0), At({{0, u"Host Name"}, {14, u"Address"}}));
    EXPECT_EQ(Line(1), At({{0, u"[x]"}, {4, u"alpha"}, {14, u"10.0.0.1"}}));
    // Cut with an ellipsis to the column in pixels; each text keeps to the
    // cells before the next column's.
    std::u16string cut = Line(2);
    // Cells 10 and 11 are left unchecked, since how many letters fit is decided in pixels. What
    // counts is that the ellipsis is at cell 12 and a blank at 13 keeps the name apart from the
    // address at 14.
    EXPECT_EQ(cut.substr(0, 10), u"[ ] a-very");
    EXPECT_EQ(cut.substr(12, 2), u"\x2026 ") << "the name's cells end before the address's";
    EXPECT_EQ(cut.substr(14, 7), u"192.168");
    EXPECT_NE(cut.find(u"...", 14), std::u16string::npos) << "the address cut in pixels";
    EXPECT_EQ(Text(1), u"a-very-long-name") << "only the screen is cut";
    EXPECT_EQ(Line(3), u"");
    EXPECT_EQ(Background(5, 1), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListViewScreen, SelectionIsHighlightedWithFocusAndGreyedWithout)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns(14, 12);
    Insert(0, TEXT("alpha"));
    Insert(1, TEXT("beta"));
    SelectRow(1);
    Paint();
    // Kept without the focus (LVS_SHOWSELALWAYS): drawn in the face colour.
    EXPECT_EQ(Background(5, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Background(5, 1), GetSysColor(COLOR_WINDOW));
    SetFocus(m_list);
    Paint();
    EXPECT_EQ(Background(5, 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CellAt(5, 2).foreground, GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(Background(1, 2), GetSysColor(COLOR_WINDOW)) << "the check box is not highlighted";
    // Only the label's text is highlighted, not the rest of its column
    // nor the address; with LVS_EX_FULLROWSELECT the whole row is.
    EXPECT_EQ(Background(12, 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Background(20, 2), GetSysColor(COLOR_WINDOW));
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    Paint();
    EXPECT_EQ(Background(12, 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Background(20, 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Background(1, 2), GetSysColor(COLOR_WINDOW));
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0);
    // A focus row without the selection shows the focus in reverse video,
    // on its label's text too.
    SetState(1, 0, LVIS_SELECTED);
    // The selection is taken off row 1 and the focus given to row 0, so the reverse video seen at
    // y = 1 can come from the focus alone.
    SetState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    Paint();
    EXPECT_TRUE(CellAt(5, 1).attributes & wce::CellReverse);
    EXPECT_FALSE(CellAt(12, 1).attributes & wce::CellReverse);
    EXPECT_FALSE(CellAt(5, 2).attributes & wce::CellReverse);

    // Without LVS_SHOWSELALWAYS a selection is not drawn while unfocused.
    SetWindowLongW(m_list, GWL_STYLE, GetWindowLongW(m_list, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
    SelectRow(1);
    SetFocus(m_parent);
    Paint();
    EXPECT_EQ(Background(5, 2), GetSysColor(COLOR_WINDOW));
}

// What the list drew on the pixels and kept for a character display: each
// row's check box on the 13 pixels after the margin, where the hit test
// finds it; the texts on the row's lower 13 pixels, five into the label
// and right of the column's edge; the highlight from the label's edge to
// seven pixels past its text, and round it the focus rectangle's dots
// while the list has the focus, never reverse video in the cells there.
TEST_F(ListViewScreen, CheckBoxTextsHighlightAndFocusRectangleInPixels)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns(14, 12);
    Insert(0, TEXT("alpha"));
    SetSubItem(0, 1, TEXT("10.0.0.1"));
    SetState(0, kImage2, LVIS_STATEIMAGEMASK);
    Insert(1, TEXT("beta"));
    SelectRow(1);
    SetState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    SetFocus(m_list);
    Paint();
    POINT origin = {0, 0};
    // The surface is measured in screen pixels and the expectations in the list's client pixels;
    // `origin` converts between them.
    ClientToScreen(m_list, &origin);
    // Kept across the second Paint() below, so the pixel checks after it read the new drawing
    // through the same reference.
    const wce::Surface &surface = wce::TheSurface();

    std::vector<RECT> boxes;
    for (const wce::Shape &shape : surface.Shapes())
        if (shape.kind == wce::ShapeKind::Check) {
            RECT box = shape.rect;
            OffsetRect(&box, -origin.x, -origin.y);
            boxes.push_back(box);
        }
    // Each box is 13 pixels square at the top of its 14-pixel row: (2, 17) to (15, 30) for row 0
    // and 14 pixels lower for row 1.
    EXPECT_EQ(boxes, (std::vector<RECT>{{kRowMargin, RowTop(0), kLabelLeft, RowTop(0) + 13},
                                        {kRowMargin, RowTop(1), kLabelLeft, RowTop(1) + 13}}));
    // Sweeps every pixel of column 0, so the area that answers as the check box is exactly the one
    // drawn, x = 2 to 14, with no gap or overlap at either edge.
    for (int x = 0; x < X(14); ++x) {
        LVHITTESTINFO hit = {};
        hit.pt = {x, RowY(0)};
        SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        EXPECT_EQ(hit.flags == LVHT_ONITEMSTATEICON, x >= kRowMargin && x < kLabelLeft) << x;
    }

    struct Place {
        std::u16string text;
        int left, top;
    } wanted[] = {{u"alpha", kLabelLeft + 5, RowTop(0) + 1},
                  {u"10.0.0.1", X(14) + 5, RowTop(0) + 1},
                  {u"beta", kLabelLeft + 5, RowTop(1) + 1}};
    // Looks each text up by its whole content, so a text that was cut or split would not be found.
    // The label begins at 15 + 5 = 20 and row 0 has its text at 17 + 1 = 18.
    for (const Place &place : wanted) {
        auto run = std::find_if(surface.Runs().begin(), surface.Runs().end(),
                                [&](const wce::TextRun &r) { return r.text == place.text; });
        ASSERT_NE(run, surface.Runs().end()) << wce::Utf8Of(place.text);
        EXPECT_EQ(run->x.front() - origin.x, place.left) << wce::Utf8Of(place.text);
        EXPECT_EQ(run->top - origin.y, place.top) << wce::Utf8Of(place.text);
    }

    // The highlight: from the label's edge to seven pixels past the text.
    HDC dc = GetDC(m_list);
    // The width is measured in the list's own font, as a device context starts out with another
    // one selected. The old font goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_list, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, TEXT("beta"), 4, &extent);
    SelectObject(dc, old);
    ReleaseDC(m_list, dc);
    // A text 20 pixels wide would give a highlight from 15 to 15 + 5 + 20 + 7 = 47, the right edge
    // not included.
    RECT lit = {kLabelLeft, RowTop(1), kLabelLeft + 5 + extent.cx + 7, RowTop(2)};
    auto pixel = [&](int x, int y) { return surface.Pixel(origin.x + x, origin.y + y); };
    // Counts the outline pixels that hold the inverted colour of `under`, as a focus rectangle is
    // drawn by XOR. The first loop takes the top and bottom lines with their corners; the second
    // leaves the corners out so that none is counted twice.
    auto countDots = [&](COLORREF under) {
        uint32_t dot = wce::PixelOf(under) ^ 0x00FFFFFFu;
        int dots = 0;
        for (int x = lit.left; x < lit.right; ++x)
            dots += (pixel(x, lit.top) == dot) + (pixel(x, lit.bottom - 1) == dot);
        for (int y = lit.top + 1; y < lit.bottom - 1; ++y)
            dots += (pixel(lit.left, y) == dot) + (pixel(lit.right - 1, y) == dot);
        return dots;
    };
    // The outline's length with each corner counted once. For a highlight 32 by 14 pixels that is
    // 64 + 24 = 88, of which 44 are dots; the sum is even, so the half is exact.
    int outline = 2 * (lit.right - lit.left) + 2 * (lit.bottom - lit.top - 2);
    EXPECT_EQ(countDots(GetSysColor(COLOR_HIGHLIGHT)), outline / 2) << "every other pixel";
    // One pixel inside the outline is plain highlight, and the pixels just outside on the right
    // and left are plain window colour, which fixes both edges.
    EXPECT_EQ(pixel(lit.left + 1, lit.top + 1), wce::PixelOf(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(pixel(lit.right, lit.top + 1), wce::PixelOf(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(pixel(lit.left - 1, lit.top + 1), wce::PixelOf(GetSysColor(COLOR_WINDOW)));
    // In the cells the highlight shows the focus: no cell in reverse video.
    EXPECT_EQ(Background(3, 2), GetSysColor(COLOR_HIGHLIGHT));
    for (int x = 0; x < 14; ++x)
        EXPECT_FALSE(CellAt(x, 2).attributes & wce::CellReverse) << x;

    // Without the focus the kept selection has no dots.
    SetFocus(m_parent);
    Paint();
    // Unfocused, the selection is painted in the face colour, so dots would now be the inverse of
    // that colour.
    EXPECT_EQ(countDots(GetSysColor(COLOR_BTNFACE)), 0);
    EXPECT_EQ(pixel(lit.left, lit.top), wce::PixelOf(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(ListViewScreen, ScrollBarWhenRowsOverflow)
{
    MakeList(LVS_REPORT);
    AddColumns(14, 12);
    // Exactly a page of rows: the bar must not appear until one row does not fit.
    Fill(5);
    Paint();
    for (int y = 1; y <= 5; ++y)
        EXPECT_EQ(CellAt(39, y).ch, u' ') << "five rows fit";
    Fill(15); // 20 rows, 5 shown: arrows at both ends, the thumb at the top
    Paint();
    // Reads the last cell column downwards beside the five rows, giving the bar as a string of
    // five characters.
    auto bar = [this] {
        std::u16string cells;
        for (int y = 1; y <= 5; ++y)
            cells += CellAt(39, y).ch;
        return cells;
    };
    // Up arrow, thumb, two cells of track, down arrow. After scrolling to the last row the thumb
    // is in the lowest track cell instead.
    EXPECT_EQ(bar(), u"\x25B2\x2588\x2592\x2592\x25BC");
    EXPECT_EQ(CellAt(38, 2).ch, u'\x2588') << "the bar, SM_CXVSCROLL wide, takes two cells";
    SendMessageW(m_list, LVM_ENSUREVISIBLE, 19, FALSE);
    Paint();
    EXPECT_EQ(bar(), TEXT("\x25B2\x2592\x2592\x2588\x25BC"));
    // Without check boxes a label's text starts at pixel 7, in the second cell.
    EXPECT_EQ(Line(1).substr(1, Text(15).size()), Text(15)) << "row 15 is the first one shown";
}

TEST_F(ListViewView, PaintingUsesTheListsFontAndLeavesNoGdiObject)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    // Narrow columns, more rows than fit, a ticked box and a selected row make the painting go
    // through many of its drawing paths before the objects are counted.
    AddColumns(8, 8);
    Fill(30);
    SetState(2, kImage2, LVIS_STATEIMAGEMASK);
    Tap(X(5), RowY(1));
    LOGFONTW wanted = {};
    // A negative height asks for the character height without internal leading: 8 points at 96
    // pixels per inch is about 11 pixels.
    wanted.lfHeight = -11;
    // Seven units: the six letters and the terminating null.
    std::char_traits<WCHAR>::copy(wanted.lfFaceName, TEXT("Tahoma"), 7);
    HFONT font = CreateFontIndirectW(&wanted);
    ASSERT_NE(font, nullptr);
    // Counted after the font is created, so the font is part of the number and must still be in it
    // at each later check.
    size_t before = wce::gdi::LiveObjectCount();
    SendMessageW(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(m_list, WM_GETFONT, 0, 0)), font);
    // Three paints from different top rows, 0, 10 and 20, so that an object left behind by each
    // paint would add up.
    for (int pass = 0; pass < 3; ++pass) {
        InvalidateRect(m_list, nullptr, TRUE);
        UpdateWindow(m_list);
        SendMessageW(m_list, LVM_SCROLL, 0, 10);
    }
    LOGFONTW used = {};
    ASSERT_TRUE(wce::gdi::LastTextFont(m_list, &used));
    EXPECT_TEXT_EQ(used.lfFaceName, TEXT("Tahoma"));
    EXPECT_EQ(used.lfHeight, -11);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), before);
    // WM_SETFONT does not hand the font over. Had the list deleted it while being destroyed, the
    // count would fall below `before`; the test deletes it itself afterwards.
    DestroyWindow(m_list);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), before);
    DeleteObject(font);
}

} // namespace
} // namespace lvtest
