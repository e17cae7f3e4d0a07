/*
 * The list view's rows: a chunked sequence, so that inserting at any
 * position and finding a row by its position stay cheap for lists of a
 * few hundred thousand rows.
 *
 * Rows live in blocks of at most kMaxBlockRows; a full block splits in two,
 * except that a row appended after a full last block starts a new one.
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
#include <commctrl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wce::listview
{

// A cell's text as the row holds it: 8-bit units when every character of
// the row is below U+0100 (host names and addresses are), else UTF-16.
class CellText
{
  public:
    CellText() = default;
    CellText(const unsigned char *narrow, size_t length) : m_narrow(narrow), m_length(length) {}
    CellText(const char16_t *wide, size_t length) : m_wide(wide), m_length(length) {}

    size_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    char16_t operator[](size_t i) const { return m_wide ? m_wide[i] : char16_t{m_narrow[i]}; }
    bool operator==(std::u16string_view text) const;
    // At most capacity - 1 characters and a terminator; the count copied.
    size_t CopyTo(char16_t *buffer, size_t capacity) const;
    std::u16string Wide() const;
    // Writes the characters as 8-bit units, returning the bits of all of
    // them or'ed together (above 0xFF: they did not fit).
    unsigned PutNarrow(unsigned char *at) const;
    char16_t *PutWide(char16_t *at) const;

  private:
    const unsigned char *m_narrow = nullptr;
    const char16_t *m_wide = nullptr;
    size_t m_length = 0;
};

// The texts of a row's cells (cell 0 is the item text, cell n the text of
// subitem n) in one allocation of bytes: the number of cells with the
// width of the units, the length of each, then the texts one after the
// other.  Numbers take one byte below 128 and a byte more for each further
// seven bits.  A cell is found from the lengths alone, and a row holding a
// host name and an address costs one small allocation of about 40 bytes.
// A row whose only cell is empty holds nothing.
class CellTexts
{
  public:
    int Count() const;
    // Empty for a cell the row does not have.  The common row is read here,
    // in line: 8-bit texts, up to four cells, every length below 128 (one
    // byte each, so the texts start right after them); any other in AtLong.
    CellText At(int index) const
    {
        const unsigned char *bytes = m_bytes.get();
        if (!bytes || index < 0)
            return {};
        if ((bytes[0] & (0x80 | kNarrowBit)) == kNarrowBit && bytes[0] >> 1 <= 4) {
            size_t count = bytes[0] >> 1;
            if (static_cast<size_t>(index) >= count)
                return {};
            unsigned lengths = 0;
            size_t before = 0;
            for (size_t i = 0; i < count; ++i) {
                lengths |= bytes[1 + i];
                before += i < static_cast<size_t>(index) ? bytes[1 + i] : 0;
            }
            if (lengths < 0x80)
                return CellText(bytes + 1 + count + before, bytes[1 + index]);
        }
        return AtLong(index);
    }
    // A cell past the last makes the cells between it and the last empty.
    void Set(int index, std::u16string_view text);
    // An empty cell before `index`, the later cells moving up; nothing
    // when the row has no cell `index`.
    void Insert(int index);

  private:
    // The first number's lowest bit: the texts are 8-bit.
    static constexpr unsigned char kNarrowBit = 1;

    CellText AtLong(int index) const;

    struct Free {
        void operator()(unsigned char *bytes) const;
    };
    static size_t SizeOf(const unsigned char *bytes);

    void Build(const CellText *texts, int count);
    // The common cases in place: the first cell of a new row, and a cell
    // added after the last one (the second column's text arriving after
    // the row was inserted), both in 8-bit units.  False when the row
    // needs Build.
    bool SetFirst(std::u16string_view text);
    bool Append(int index, std::u16string_view text);

    // From the list view's pool of cell texts (listview_rows.cpp), which
    // keeps no size: Free takes it from the bytes.
    std::unique_ptr<unsigned char, Free> m_bytes;
};

// One row: its state bits (LVIS_*), the item's lParam and image, and its
// cells' texts.
struct Row {
    UINT state = 0;
    int image = 0;
    LPARAM param = 0;
    CellTexts cells;

    CellText Cell(int index) const { return cells.At(index); }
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

    // The cursor's block holds the row in nearly every call: a fill and the
    // notifications of each new row all look at that row.
    Row &At(int index)
    {
        if (Row *row = AtCursor(index))
            return *row;
        return AtFar(index);
    }
    const Row &At(int index) const { return const_cast<RowStore *>(this)->At(index); }

    // A new row at `index`, empty and unselected, to be filled in place
    // (its state without LVIS_SELECTED: the selection counts take no note).
    Row &Insert(int index);
    void Erase(int index);
    void Clear();

    // State changes go through here so the selection counts stay right;
    // one that leaves the selection as it is (a check box's image, the
    // focus) is made in line on the cursor's row.
    void SetState(int index, UINT state)
    {
        Row *row = AtCursor(index);
        if (row && ((row->state ^ state) & LVIS_SELECTED) == 0) {
            row->state = state;
            return;
        }
        SetStateCounted(index, state);
    }

    // The first selected row after `after` (-1: from the start), or -1.
    int NextSelected(int after) const;
    // The last selected row before `before` (Count(): from the end), or -1.
    int PreviousSelected(int before) const;

    // The first row from `start` on, wrapping round after the last, for
    // which `fn(row)` is true, or -1: the rows are walked block by block,
    // not looked up one by one.
    template <typename Fn> int FindFrom(int start, Fn fn) const
    {
        if (start < 0 || start >= m_count)
            return -1;
        int first = 0;
        size_t block = Locate(start, &first);
        size_t from = static_cast<size_t>(start - first);
        // From `start` to the end, then from the first row up to `start`.
        for (int pass = 0; pass < 2; ++pass) {
            for (; block < m_blocks.size(); ++block) {
                const std::vector<Row> &rows = m_blocks[block]->rows;
                size_t end = rows.size();
                if (pass == 1 && first + static_cast<int>(end) > start)
                    end = static_cast<size_t>(start - first);
                for (size_t i = from; i < end; ++i)
                    if (fn(rows[i]))
                        return first + static_cast<int>(i);
                if (end < rows.size())
                    return -1;
                first += static_cast<int>(rows.size());
                from = 0;
            }
            block = 0;
            first = 0;
        }
        return -1;
    }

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
    Row *AtCursor(int index)
    {
        if (m_cursorBlock >= m_blocks.size())
            return nullptr;
        auto &rows = m_blocks[m_cursorBlock]->rows;
        auto offset = static_cast<size_t>(index - m_cursorFirst);
        return offset < rows.size() ? &rows[offset] : nullptr;
    }
    Row &AtFar(int index);
    void SetStateCounted(int index, UINT state);
    void SplitBlock(size_t block);

    std::vector<std::unique_ptr<Block>> m_blocks;
    int m_count = 0;
    int m_selected = 0;
    mutable size_t m_cursorBlock = 0;
    mutable int m_cursorFirst = 0;
};

} // namespace wce::listview

#endif
