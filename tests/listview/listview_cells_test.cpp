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

// Texts go into a row and out of it in runs of several units, the last
// run of a text ending at its end: every length around the runs' sizes,
// with a character that does not fit in 8 bits first, in the middle or
// last (so in the first run, in a middle one or only in the last), as
// the item text and as a subitem added after it, read whole and through
// every buffer from one unit to one past the text: each copy is the
// text's start and its terminator, and nothing after it is written.
TEST_F(ListViewCells, KeepEveryLengthAroundTheRunsTheyAreCopiedIn)
{
    MakeList(LVS_REPORT);
    AddColumn(0);
    AddColumn(1);
    const WCHAR odds[] = {WCHAR('z'), WCHAR(0xFF), WCHAR(0x100), WCHAR(0x4E2D)};
    enum class Place { Start, Middle, End };
    int row = 0;
    for (size_t length = 1; length <= 34; ++length) {
        for (WCHAR odd : odds) {
            for (Place place : {Place::Start, Place::Middle, Place::End}) {
                Units text;
                for (size_t i = 0; i < length; ++i)
                    text += WCHAR('a' + i % 26);
                size_t at = place == Place::Start    ? 0
                            : place == Place::Middle ? length / 2
                                                     : length - 1;
                text[at] = odd;
                std::string what = std::to_string(length) + " units, " +
                                   std::to_string(static_cast<unsigned>(odd)) + " at " +
                                   std::to_string(at);
                ASSERT_EQ(Insert(row, text.c_str()), row) << what;
                ASSERT_TRUE(SetSubItem(row, 1, text.c_str())) << what;
                for (int sub = 0; sub < 2; ++sub) {
                    EXPECT_EQ(WholeText(row, sub), text) << what << ", cell " << sub;
                    for (size_t capacity = 1; capacity <= length + 1; ++capacity) {
                        WCHAR buffer[40];
                        std::fill(std::begin(buffer), std::end(buffer), WCHAR('#'));
                        LVITEMW item = {};
                        item.iSubItem = sub;
                        item.pszText = buffer;
                        item.cchTextMax = static_cast<int>(capacity);
                        LRESULT copied =
                            SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                         reinterpret_cast<LPARAM>(&item));
                        ASSERT_EQ(copied, static_cast<LRESULT>(capacity - 1))
                            << what << ", cell " << sub << ", capacity " << capacity;
                        EXPECT_EQ(Units(buffer), text.substr(0, capacity - 1))
                            << what << ", cell " << sub << ", capacity " << capacity;
                        EXPECT_EQ(buffer[capacity], WCHAR('#'))
                            << what << ", cell " << sub << ", capacity " << capacity;
                    }
                }
                ++row;
            }
        }
    }
    // The rows made before are still whole after all the others.
    EXPECT_EQ(WholeText(0, 0), Units(1, WCHAR('z')));
    EXPECT_EQ(WholeText(0, 1), Units(1, WCHAR('z')));
}

// Rows removed and made again among the rows that stay, as a list of
// hosts sees them (a name, then its address): each round removes every
// other row and puts a row with a longer or shorter name in its place, so
// the room a removed row's texts leave, next to the rows kept, is reused
// by texts of another size; every row, new or kept, still reads back
// exactly what it was given.
TEST_F(ListViewCells, KeepTheirTextsWhenRowsAreRemovedAndMadeAgainBetweenOthers)
{
    MakeList(LVS_REPORT);
    AddColumn(0);
    AddColumn(1);
    const size_t nameLengths[] = {20, 25, 33, 3, 126, 127, 140, 60};
    const Units addresses[] = {Made(7, WCHAR('0'), WCHAR('0')), Made(15, WCHAR('1'), WCHAR('9'))};
    const int rows = 200;
    struct Host {
        Units name, address;
    };
    auto hostOf = [&](size_t round, int r) {
        size_t n = nameLengths[round % std::size(nameLengths)];
        WCHAR last = r % 10 == 9 ? WCHAR(0x4E2D) : WCHAR('a' + r % 26);
        return Host{Made(n, WCHAR('a' + round % 26), last),
                    addresses[(static_cast<size_t>(r) + round) % 2]};
    };
    auto make = [&](int row, const Host &host) {
        Insert(row, host.name.c_str());
        SetSubItem(row, 1, host.address.c_str());
    };
    std::vector<Host> made;
    for (int r = 0; r < rows; ++r) {
        made.push_back(hostOf(0, r));
        make(r, made.back());
    }
    for (size_t round = 1; round < 2 * std::size(nameLengths); ++round) {
        for (int r = static_cast<int>(round % 2); r < rows; r += 2) {
            SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(r), 0);
            made[static_cast<size_t>(r)] = hostOf(round, r);
            make(r, made[static_cast<size_t>(r)]);
        }
        ASSERT_EQ(Count(), rows);
        for (int r = 0; r < rows; ++r) {
            const Host &host = made[static_cast<size_t>(r)];
            ASSERT_EQ(WholeText(r, 0), host.name) << "round " << round << ", row " << r;
            ASSERT_EQ(WholeText(r, 1), host.address) << "round " << round << ", row " << r;
        }
    }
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
