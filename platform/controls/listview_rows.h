/*
 * The list view's rows: a chunked sequence, so that inserting at any
 * position and finding a row by its position stay cheap for lists of a
 * few hundred thousand rows.
 *
 * Rows live in blocks of at most kMaxBlockRows; a full block splits in two.
 * A cursor remembers the last block visited, so the access patterns a
 * list actually sees (filling at rising positions, painting a page, moving
 * the focus one row) find their block in a step or two. Each block also
 * counts its selected rows, so the next selected row is found by skipping
 * whole blocks.
 *
 * A Row reference is valid only until the next insertion or removal.
 */
#ifndef WCE_CONTROLS_LISTVIEW_ROWS_H
#define WCE_CONTROLS_LISTVIEW_ROWS_H

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wce::listview
{

// The texts of a row's cells (cell 0 is the item text, cell n the text of
// subitem n) in one allocation: the number of cells, the length of each,
// then the texts one after the other.  A cell is found from the lengths
// alone, and a row holding a host name and an address costs one small
// allocation.  A row whose only cell is empty holds nothing.
class CellTexts
{
  public:
    using Unit = char16_t;
    using View = std::basic_string_view<Unit>;

    int Count() const;
    // Empty for a cell the row does not have.
    View At(int index) const;
    // A cell past the last makes the cells between it and the last empty.
    void Set(int index, View text);
    // An empty cell before `index`, the later cells moving up; nothing
    // when the row has no cell `index`.
    void Insert(int index);

  private:
    void Build(const View *texts, int count);

    std::unique_ptr<Unit[]> m_units;
};

// One row: its state bits (LVIS_*), the item's lParam and image, and its
// cells' texts.
struct Row {
    UINT state = 0;
    int image = 0;
    LPARAM param = 0;
    CellTexts cells;

    std::u16string_view Cell(int index) const { return cells.At(index); }
    // The list's texts arrive as C strings (TextOf), so `text` holds no NUL.
    void SetCell(int index, std::u16string_view text) { cells.Set(index, text); }
    void InsertCell(int index) { cells.Insert(index); }
};

class RowStore
{
  public:
    RowStore();

    int Count() const { return m_count; }
    int SelectedCount() const { return m_selected; }

    Row &At(int index);
    const Row &At(int index) const;

    void Insert(int index, Row row);
    void Erase(int index);
    void Clear();

    // State changes go through here so the selection counts stay right.
    void SetState(int index, UINT state);

    // The first selected row after `after` (-1: from the start), or -1.
    int NextSelected(int after) const;
    // The last selected row before `before` (Count(): from the end), or -1.
    int PreviousSelected(int before) const;

    template <typename Fn> void ForEach(Fn fn)
    {
        for (auto &block : m_blocks)
            for (auto &row : block->rows)
                fn(row);
    }

  private:
    struct Block {
        std::vector<Row> rows;
        int selected = 0;
    };
    // An insertion moves the later rows of its block only; 128 measured
    // best for fills of 150,000 rows (a far jump walks ~1,200 blocks).
    static constexpr int kMaxBlockRows = 128;

    // The block holding `index` and the position of its first row; an
    // index equal to Count() yields the last block (for appending).
    size_t Locate(int index, int *first) const;
    void SplitBlock(size_t block);

    std::vector<std::unique_ptr<Block>> m_blocks;
    int m_count = 0;
    int m_selected = 0;
    mutable size_t m_cursorBlock = 0;
    mutable int m_cursorFirst = 0;
};

} // namespace wce::listview

#endif
