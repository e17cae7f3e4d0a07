// WM_SETREDRAW on the list view: while its redraw is off, rows, texts and
// states change and are notified exactly as while it is on, and nothing
// waits to be drawn; turned on again and invalidated, the list is drawn.
#include "listview_test_support.h"
#include "platform_marks.h"

#include <string>
#include <vector>

namespace lvtest
{
namespace
{

// Big enough that every row of the fill is inside the client area.
#if defined(_WIN32)
constexpr int kListWidth = 300; // pixels
constexpr int kListRows = 150;
#else
constexpr int kListWidth = 40; // cells of the character display
constexpr int kListRows = 5;
#endif

// What a reader of the list sees of one row.
struct Row {
    std::basic_string<WCHAR> name;
    std::basic_string<WCHAR> address;
    UINT state = 0;

    bool operator==(const Row &) const = default;
};

class ListViewRedrawTest : public ListViewTest
{
  protected:
    void SetUp() override
    {
        ListViewTest::SetUp();
        MoveWindow(m_parent, 0, 0, kListWidth + 20, kListRows + 20, TRUE);
        MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kListWidth, kListRows);
        SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
        AddColumns();
        DrawPending();
    }

    void SetRedraw(BOOL on) { SendMessageW(m_list, WM_SETREDRAW, static_cast<WPARAM>(on), 0); }

    // Draws what is waiting to be drawn, so what waits afterwards is new.
    void DrawPending()
    {
        UpdateWindow(m_parent);
        UpdateWindow(m_list);
    }

    bool DrawingPending() { return GetUpdateRect(m_list, nullptr, FALSE) != FALSE; }

    // Rows at their positions, each with an address and a tick, then a
    // selected row: what the host list's reload does.
    void Fill()
    {
        const WCHAR *names[] = {TEXT("a"), TEXT("b"), TEXT("c")};
        const WCHAR *addresses[] = {TEXT("10.0.0.1"), TEXT("10.0.0.2"), TEXT("10.0.0.3")};
        for (int i = 0; i < 3; ++i) {
            int row = Insert(i, names[i]);
            ASSERT_EQ(row, i);
            ASSERT_TRUE(SetSubItem(row, 1, addresses[i]));
            ASSERT_TRUE(SetState(row, INDEXTOSTATEIMAGEMASK(i == 1 ? 1 : 2), LVIS_STATEIMAGEMASK));
        }
        ASSERT_TRUE(SelectRow(1));
    }

    void Empty()
    {
        SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
        DrawPending();
        Clear();
    }

    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        for (int i = 0; i < Count(); ++i)
            rows.push_back(Row{Text(i, 0), Text(i, 1), State(i)});
        return rows;
    }
};

TEST_F(ListViewRedrawTest, HeldRedrawChangesAndNotifiesAsUsual)
{
    Fill();
    Empty();
    Fill();
    const std::vector<Note> drawn = Notes();
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_FALSE(drawn.empty());

    Empty();
    SetRedraw(FALSE);
    Fill();
    EXPECT_EQ(Notes(), drawn);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), 1);
    SetRedraw(TRUE);
}

TEST_F(ListViewRedrawTest, DrawingListWaitsToDrawNewRows)
{
    Fill();
    EXPECT_TRUE(DrawingPending());
}

TEST_F(ListViewRedrawTest, HeldRedrawDrawsNothingUntilInvalidated)
{
    SetRedraw(FALSE);
    Fill();
    EXPECT_FALSE(DrawingPending());
    EXPECT_TRUE(IsWindowVisible(m_list)) << "the list keeps a flag of its own";
    SetRedraw(TRUE);
    InvalidateRect(m_list, nullptr, TRUE);
    EXPECT_TRUE(DrawingPending());
    UpdateWindow(m_list);
    EXPECT_FALSE(DrawingPending());
}

// Windows CE's window manager gives WM_SETREDRAW no default processing:
// only the controls that keep a redraw flag (the list view among them) act
// on it, and a window without one stays as it was.
TEST_F(ListViewRedrawTest, WindowWithoutARedrawFlagStaysVisible)
{
    DIFFERS_ON_WIN32("desktop Windows' DefWindowProc takes WS_VISIBLE away while the redraw "
                     "is off, and gives it back when it is on again");
    HWND plain = CreateWindowExW(0, TEXT("static"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 10, 1,
                                 m_parent, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    SendMessageW(plain, WM_SETREDRAW, FALSE, 0);
    EXPECT_TRUE(IsWindowVisible(plain));
    SendMessageW(plain, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(plain));
}

} // namespace
} // namespace lvtest
