// A parent window that records the list view's notifications, in the
// manner of Wine's message-sequence checks, and small senders of the list
// view messages the tests use.
#ifndef FERROWYN_TESTS_LISTVIEW_LISTVIEW_TEST_SUPPORT_H
#define FERROWYN_TESTS_LISTVIEW_LISTVIEW_TEST_SUPPORT_H

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace lvtest
{

// One WM_NOTIFY as the parent saw it. For NM_CLICK `item` is the row of
// NMITEMACTIVATE, for LVN_KEYDOWN the virtual key; states only for
// the NMLISTVIEW notifications.
struct Note {
    UINT code = 0;
    int item = -1;
    UINT newState = 0;
    UINT oldState = 0;
    UINT changed = 0;

    bool operator==(const Note &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Note &note);

Note Changing(int item, UINT oldState, UINT newState, UINT changed = LVIF_STATE);
Note Changed(int item, UINT oldState, UINT newState, UINT changed = LVIF_STATE);
Note TextChanging(int item);
Note TextChanged(int item);
Note Code(UINT code, int item = -1);

constexpr int kListId = 1014;
// Horizontal sizes are given in characters: some pixels of the display.
// Both draw the tests' font (Tahoma at 8 points, 96 pixels per inch, 13
// pixels a line) with a header of 17 pixels and rows of 14.
#if defined(_WIN32)
constexpr int kCharWidth = 8;
#else
constexpr int kCharWidth = 7;
#endif
constexpr int kHeader = 17;
constexpr int kRow = 14;
constexpr int X(int characters)
{
    return characters * kCharWidth;
}
constexpr int RowTop(int row)
{
    return kHeader + row * kRow;
}
constexpr int RowY(int row)
{
    return RowTop(row) + kRow / 2;
}
constexpr UINT kImage1 = 0x1000;
constexpr UINT kImage2 = 0x2000;

class ListViewTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A list `width` characters wide with room for `rows` rows below its
    // header (no border).
    HWND MakeList(DWORD style, int width = 40, int rows = 5);
    // Column widths in columns of kColumn pixels.
    void AddColumns(int width0 = 15, int width1 = 15);
    // The program's kind of list: report view with check boxes, 40
    // characters wide, a header and 5 rows, columns of 15 and 15
    // characters, rows "host0", "host1", ...; the notifications of the
    // fill cleared.
    void MakeCheckList(DWORD style, int rows);
    int Insert(int position, const WCHAR *text);
    BOOL SetSubItem(int row, int subItem, const WCHAR *text);
    BOOL SetState(int row, UINT state, UINT mask);
    BOOL SelectRow(int row); // LVM_SETITEM with LVIS_SELECTED, as the program does
    UINT State(int row, UINT mask = ~0u);
    std::basic_string<WCHAR> Text(int row, int subItem = 0);
    // The whole text of a cell, however long (up to 1023 units).
    std::basic_string<WCHAR> WholeText(int row, int subItem = 0);
    int Count();
    int NextItem(int start, UINT flags);
    void Tap(int x, int y);
    // Where on a row a tap lands: its check box, its text, its address.
    enum class Where { CheckBox, Text, Address };
    POINT RowPoint(int row, Where where);
    void TapRow(int row, Where where);
    void Key(int vk);

    // What the parent received since the last Clear().
    std::vector<Note> Notes(bool includeChanging = true) const;
    std::vector<Note> ChangedNotes() const;
    void Clear();

    HWND m_parent = nullptr;
    HWND m_list = nullptr;

  public:
    // The parent's answer to each notification; 0 unless a test says so.
    static std::function<LRESULT(const NMHDR *)> onNotify;
    static std::vector<Note> notes;
};

} // namespace lvtest

#endif
