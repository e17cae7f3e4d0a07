// The rows' invariants that guard memory hold in every build, not only
// where assert is compiled in: a row asked for outside the list ends the
// process, saying which invariant broke, instead of reaching past a block.
#include "controls/listview_rows.h"

#include <gtest/gtest.h>

namespace
{

using wce::listview::Row;
using wce::listview::RowStore;

TEST(ListViewRowsDeathTest, ARowOutsideTheListEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *broken = "internal error at .*listview_rows.cpp:[0-9]+: .* does not hold";
    EXPECT_DEATH(
        {
            RowStore rows;
            rows.Erase(0);
        },
        broken);
    EXPECT_DEATH(
        {
            RowStore rows;
            rows.Insert(0);
            rows.Insert(2);
        },
        broken);
    EXPECT_DEATH(
        {
            RowStore rows;
            rows.Insert(0);
            rows.SetState(-1, 0);
        },
        broken);
    EXPECT_DEATH(
        {
            Row row;
            row.SetCell(-1, u"x");
        },
        broken);
    // Within the list, nothing is said.
    RowStore rows;
    rows.Insert(0);
    rows.Insert(1);
    rows.SetState(1, 0);
    rows.Erase(1);
    rows.Erase(0);
    EXPECT_EQ(rows.Count(), 0);
}

} // namespace
