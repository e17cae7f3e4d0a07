// Geometry, scrolling, extended styles and painting of the list view.
#include "listview_test_support.h"

#include "gdi/gdi_diag.h"

#include <ostream>

// gtest compares and prints rectangles through these, found by argument lookup.
static bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream &operator<<(std::ostream &os, const RECT &r)
{
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace lvtest
{
namespace
{

class ListViewView : public ListViewTest
{
  protected:
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            Insert(i, (L"host" + std::to_wstring(i)).c_str());
    }
    RECT ItemRect(int row, int code)
    {
        RECT rc = {};
        rc.left = code;
        EXPECT_TRUE(SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                                 reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }
    int Top() { return static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0)); }
};

TEST_F(ListViewView, HitTestTellsTheCheckBoxFromTheLabel)
{
    MakeList(LVS_REPORT);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns();
    Fill(3);
    struct Case {
        int x, y;
        int item;
        UINT flags;
        int subItem;
    } cases[] = {
        {0, 1, 0, LVHT_ONITEMSTATEICON, 0}, {2, 1, 0, LVHT_ONITEMSTATEICON, 0},
        {3, 1, 0, LVHT_ONITEMLABEL, 0},     {14, 2, 1, LVHT_ONITEMLABEL, 0},
        {15, 3, 2, LVHT_ONITEMLABEL, 1},    {29, 1, 0, LVHT_ONITEMLABEL, 1},
        {30, 1, -1, LVHT_NOWHERE, 0},       {5, 0, -1, LVHT_NOWHERE, 0},
        {5, 4, -1, LVHT_NOWHERE, 0},        {5, -1, -1, LVHT_ABOVE, 0},
        {5, 6, -1, LVHT_BELOW, 0},          {-1, 1, -1, LVHT_TOLEFT, 0},
        {40, 1, -1, LVHT_TORIGHT, 0},
    };
    for (const Case &c : cases) {
        LVHITTESTINFO hit = {};
        hit.pt = {c.x, c.y};
        EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item)
            << c.x << "," << c.y;
        EXPECT_EQ(hit.iItem, c.item) << c.x << "," << c.y;
        EXPECT_EQ(hit.flags, c.flags) << c.x << "," << c.y;
        EXPECT_EQ(hit.iSubItem, c.subItem) << c.x << "," << c.y;
    }
    EXPECT_EQ(ItemRect(1, LVIR_BOUNDS), (RECT{0, 2, 30, 3}));
    EXPECT_EQ(ItemRect(1, LVIR_ICON), (RECT{3, 2, 3, 3}));
    EXPECT_EQ(ItemRect(1, LVIR_LABEL), (RECT{3, 2, 15, 3}));
    RECT rc = {LVIR_BOUNDS, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(list_, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rc)));

    // Without check boxes the label starts at the left edge.
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    LVHITTESTINFO hit = {};
    hit.pt = {0, 1};
    EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
    EXPECT_EQ(ItemRect(1, LVIR_LABEL), (RECT{0, 2, 15, 3}));
}

TEST_F(ListViewView, EnsureVisibleScrollAndTopIndex)
{
    MakeList(LVS_REPORT);
    AddColumns();
    Fill(20);
    EXPECT_EQ(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    struct Step {
        const char *what;
        UINT msg;
        WPARAM wParam;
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
        EXPECT_TRUE(SendMessageW(list_, step.msg, step.wParam, step.lParam)) << step.what;
        EXPECT_EQ(Top(), step.top) << step.what;
    }
    EXPECT_FALSE(SendMessageW(list_, LVM_ENSUREVISIBLE, 20, FALSE));
    SendMessageW(list_, LVM_ENSUREVISIBLE, 19, FALSE);
    EXPECT_EQ(Top(), 15);
    // Item rectangles follow the scrolling: row 15 is the first one shown.
    EXPECT_EQ(ItemRect(15, LVIR_BOUNDS), (RECT{0, 1, 30, 2}));
    EXPECT_EQ(ItemRect(0, LVIR_BOUNDS).top, -14);
    LVHITTESTINFO hit = {};
    hit.pt = {5, 1};
    EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 15);
    // Fewer rows than the top index allows: the list scrolls back.
    for (int i = 0; i < 10; ++i)
        SendMessageW(list_, LVM_DELETEITEM, 0, 0);
    EXPECT_EQ(Top(), 5);
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Top(), 0);
}

TEST_F(ListViewView, ExtendedStyleMaskZeroMeansAllBits)
{
    MakeList(LVS_REPORT);
    AddColumns();
    Fill(2);
    Clear();
    EXPECT_EQ(SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES), 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_CHECKBOXES);
    // Rows that were there get an empty box, reported like any change.
    EXPECT_EQ(State(0), kImage1);
    EXPECT_EQ(State(1), kImage1);
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{Changed(0, 0, kImage1), Changed(1, 0, kImage1)}));

    EXPECT_EQ(SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES,
                           LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0);
}

TEST_F(ListViewView, PaintingUsesTheListsFontAndLeavesNoGdiObject)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns(8, 8);
    Fill(30);
    SetState(2, kImage2, LVIS_STATEIMAGEMASK);
    Tap(5, 2);
    LOGFONTW wanted = {};
    wanted.lfHeight = -11;
    wcscpy(wanted.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&wanted);
    ASSERT_NE(font, nullptr);
    size_t before = wce::gdi::LiveObjectCount();
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)), font);
    for (int pass = 0; pass < 3; ++pass) {
        InvalidateRect(list_, nullptr, TRUE);
        UpdateWindow(list_);
        SendMessageW(list_, LVM_SCROLL, 0, 10);
    }
    LOGFONTW used = {};
    ASSERT_TRUE(wce::gdi::LastTextFont(list_, &used));
    EXPECT_STREQ(used.lfFaceName, L"Tahoma");
    EXPECT_EQ(used.lfHeight, -11);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), before);
    DestroyWindow(list_);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), before);
    DeleteObject(font);
}

} // namespace
} // namespace lvtest
