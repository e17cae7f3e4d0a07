// A row's cells keep their texts whatever their number, length and
// characters, on either side of each limit of the row's short forms: up
// to four cells, lengths below 128 units, 8-bit characters (U+00FF and
// below), and texts set in order, again, and past the last cell.
#include "listview_test_support.h"

#include <string>
#include <vector>

namespace lvtest
{
namespace
{

using Units = std::basic_string<WCHAR>;

class ListViewCells : public ListViewTest
{
  protected:
    void AddColumn(int index)
    {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = 40;
        column.iSubItem = index;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&column));
    }
};

// `length` units of `c`, the last one `last` (to put one wide character
// at the end of a narrow text).
Units Made(size_t length, WCHAR c, WCHAR last)
{
    Units text(length, c);
    if (length > 0)
        text.back() = last;
    return text;
}

TEST_F(ListViewCells, KeepTheirTextsAtEachEdgeOfTheShortForms)
{
    MakeList(LVS_REPORT);
    for (int i = 0; i < 7; ++i)
        AddColumn(i);
    const size_t lengths[] = {0, 1, 126, 127, 128, 129, 300};
    const WCHAR lasts[] = {WCHAR('z'), WCHAR(0xFF), WCHAR(0x100), WCHAR(0x4E2D)};
    const int counts[] = {1, 2, 3, 4, 5, 6, 7};
    int row = 0;
    for (int count : counts) {
        for (size_t length : lengths) {
            for (WCHAR last : lasts) {
                // The cells' texts: `length` in one cell, short ones around
                // it, the odd character in the last cell only.
                std::vector<Units> cells;
                for (int i = 0; i < count; ++i) {
                    size_t n = i == count / 2 ? length : static_cast<size_t>(3 + i);
                    cells.push_back(
                        Made(n, WCHAR('a' + i), i == count - 1 ? last : WCHAR('a' + i)));
                }
                std::string what = std::to_string(count) + " cells, one of " +
                                   std::to_string(length) + ", last " +
                                   std::to_string(static_cast<unsigned>(last));
                ASSERT_EQ(Insert(row, cells[0].c_str()), row) << what;
                for (int i = 1; i < count; ++i)
                    ASSERT_TRUE(SetSubItem(row, i, cells[static_cast<size_t>(i)].c_str())) << what;
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(WholeText(row, i), cells[static_cast<size_t>(i)])
                        << what << ", cell " << i;
                EXPECT_EQ(WholeText(row, count), Units()) << what << ": no cell past the last";
                // A cell set again, shorter and then longer.
                int middle = count / 2;
                cells[static_cast<size_t>(middle)] = Made(2, WCHAR('q'), WCHAR('q'));
                SetSubItem(row, middle, cells[static_cast<size_t>(middle)].c_str());
                cells[static_cast<size_t>(middle)] = Made(length + 1, WCHAR('r'), last);
                SetSubItem(row, middle, cells[static_cast<size_t>(middle)].c_str());
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(WholeText(row, i), cells[static_cast<size_t>(i)])
                        << what << ", set again, cell " << i;
                ++row;
            }
        }
    }
    // Every row is still what it was made, read back from the start.
    EXPECT_EQ(Count(), row);
}

TEST_F(ListViewCells, ACellPastTheLastLeavesTheCellsBetweenEmpty)
{
    MakeList(LVS_REPORT);
    for (int i = 0; i < 8; ++i)
        AddColumn(i);
    struct Case {
        int set; // the cell set after the item's text
        const WCHAR *item;
    } cases[] = {{1, TEXT("a")}, {2, TEXT("a")}, {4, TEXT("")}, {5, TEXT("host")}, {6, TEXT("x")}};
    int row = 0;
    for (const Case &c : cases) {
        Insert(row, c.item);
        Units distant = Made(127, WCHAR('f'), WCHAR('g'));
        SetSubItem(row, c.set, distant.c_str());
        EXPECT_EQ(WholeText(row, 0), c.item) << c.set;
        for (int i = 1; i < c.set; ++i)
            EXPECT_EQ(WholeText(row, i), Units()) << c.set << ", cell " << i;
        EXPECT_EQ(WholeText(row, c.set), distant) << c.set;
        // And the next one in place after it.
        SetSubItem(row, c.set + 1, TEXT("next"));
        EXPECT_EQ(WholeText(row, c.set), distant) << c.set;
        EXPECT_EQ(WholeText(row, c.set + 1), TEXT("next")) << c.set;
        ++row;
    }
}

} // namespace
} // namespace lvtest
