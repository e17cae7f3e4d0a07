#include "controls/listview_rows.h"

#include <commctrl.h>

#include <algorithm>
#include <cassert>

namespace wce::listview
{

namespace
{

// Start and end of cell `index` inside the joined cell text, or npos when
// the row has fewer cells.
std::pair<size_t, size_t> CellSpan(const std::wstring &cells, int index)
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t end = cells.find(L'\0', start);
        if (end == std::wstring::npos)
            return {std::wstring::npos, std::wstring::npos};
        start = end + 1;
    }
    size_t end = cells.find(L'\0', start);
    return {start, end == std::wstring::npos ? cells.size() : end};
}

int CellCount(const std::wstring &cells)
{
    return 1 + static_cast<int>(std::count(cells.begin(), cells.end(), L'\0'));
}

bool IsSelected(const Row &row)
{
    return (row.state & LVIS_SELECTED) != 0;
}

} // namespace

std::wstring_view Row::Cell(int index) const
{
    auto [start, end] = CellSpan(cells, index);
    if (start == std::wstring::npos)
        return {};
    return std::wstring_view(cells).substr(start, end - start);
}

void Row::SetCell(int index, std::wstring_view text)
{
    // Cut at an embedded NUL, as a C string would end there.
    text = text.substr(0, text.find(L'\0'));
    auto [start, end] = CellSpan(cells, index);
    if (start != std::wstring::npos) {
        cells.replace(start, end - start, text);
        return;
    }
    // A cell past the last, the cells between staying empty.  Made anew at
    // exactly its size: growing the string in place would double its
    // capacity, and a filled row keeps its cells for as long as it lives.
    size_t separators = static_cast<size_t>(index - CellCount(cells) + 1);
    std::wstring joined;
    joined.reserve(cells.size() + separators + text.size());
    joined.append(cells);
    joined.append(separators, L'\0');
    joined.append(text);
    cells = std::move(joined);
}

void Row::InsertCell(int index)
{
    if (index >= CellCount(cells))
        return;
    auto [start, end] = CellSpan(cells, index);
    (void)end;
    cells.insert(start, 1, L'\0');
}

RowStore::RowStore() = default;

size_t RowStore::Locate(int index, int *first) const
{
    assert(!m_blocks.empty() && index >= 0 && index <= m_count);
    size_t block = std::min(m_cursorBlock, m_blocks.size() - 1);
    int start = block == m_cursorBlock ? m_cursorFirst : 0;
    if (block != m_cursorBlock)
        block = 0;
    while (index < start) {
        --block;
        start -= static_cast<int>(m_blocks[block]->rows.size());
    }
    while (block + 1 < m_blocks.size() &&
           index >= start + static_cast<int>(m_blocks[block]->rows.size())) {
        start += static_cast<int>(m_blocks[block]->rows.size());
        ++block;
    }
    m_cursorBlock = block;
    m_cursorFirst = start;
    *first = start;
    return block;
}

Row &RowStore::At(int index)
{
    int first = 0;
    size_t block = Locate(index, &first);
    return m_blocks[block]->rows[static_cast<size_t>(index - first)];
}

const Row &RowStore::At(int index) const
{
    int first = 0;
    size_t block = Locate(index, &first);
    return m_blocks[block]->rows[static_cast<size_t>(index - first)];
}

void RowStore::Insert(int index, Row row)
{
    assert(index >= 0 && index <= m_count);
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<Block>());
        m_cursorBlock = 0;
        m_cursorFirst = 0;
    }
    int first = 0;
    size_t block = Locate(index, &first);
    Block &target = *m_blocks[block];
    bool selected = IsSelected(row);
    target.rows.insert(target.rows.begin() + (index - first), std::move(row));
    target.selected += selected;
    m_selected += selected;
    ++m_count;
    if (target.rows.size() > kMaxBlockRows)
        SplitBlock(block);
}

void RowStore::SplitBlock(size_t block)
{
    Block &full = *m_blocks[block];
    auto half = std::make_unique<Block>();
    size_t keep = full.rows.size() / 2;
    half->rows.assign(std::make_move_iterator(full.rows.begin() + static_cast<long>(keep)),
                      std::make_move_iterator(full.rows.end()));
    full.rows.resize(keep);
    // The block grew past kMaxBlockRows by doubling; a filled list keeps its
    // full blocks, so each gives back what it holds beyond its rows.
    full.rows.shrink_to_fit();
    half->selected =
        static_cast<int>(std::count_if(half->rows.begin(), half->rows.end(), IsSelected));
    full.selected -= half->selected;
    m_blocks.insert(m_blocks.begin() + static_cast<long>(block) + 1, std::move(half));
    // The cursor's block keeps its first row, so the cursor stays right.
}

void RowStore::Erase(int index)
{
    assert(index >= 0 && index < m_count);
    int first = 0;
    size_t block = Locate(index, &first);
    Block &target = *m_blocks[block];
    auto it = target.rows.begin() + (index - first);
    bool selected = IsSelected(*it);
    target.rows.erase(it);
    target.selected -= selected;
    m_selected -= selected;
    --m_count;
    if (target.rows.empty()) {
        m_blocks.erase(m_blocks.begin() + static_cast<long>(block));
        m_cursorBlock = 0;
        m_cursorFirst = 0;
    }
}

void RowStore::Clear()
{
    m_blocks.clear();
    m_count = 0;
    m_selected = 0;
    m_cursorBlock = 0;
    m_cursorFirst = 0;
}

void RowStore::SetState(int index, UINT state)
{
    int first = 0;
    size_t block = Locate(index, &first);
    Block &target = *m_blocks[block];
    Row &row = target.rows[static_cast<size_t>(index - first)];
    int delta = int((state & LVIS_SELECTED) != 0) - int(IsSelected(row));
    row.state = state;
    target.selected += delta;
    m_selected += delta;
}

int RowStore::NextSelected(int after) const
{
    int from = std::max(after + 1, 0);
    if (from >= m_count || m_selected == 0)
        return -1;
    int first = 0;
    size_t block = Locate(from, &first);
    for (; block < m_blocks.size(); ++block) {
        const Block &b = *m_blocks[block];
        if (b.selected > 0) {
            for (size_t i = static_cast<size_t>(std::max(from - first, 0)); i < b.rows.size(); ++i)
                if (IsSelected(b.rows[i]))
                    return first + static_cast<int>(i);
        }
        first += static_cast<int>(b.rows.size());
    }
    return -1;
}

int RowStore::PreviousSelected(int before) const
{
    int from = std::min(before - 1, m_count - 1);
    if (from < 0 || m_selected == 0)
        return -1;
    int first = 0;
    size_t block = Locate(from, &first);
    for (;;) {
        const Block &b = *m_blocks[block];
        if (b.selected > 0) {
            int last = std::min(from - first, static_cast<int>(b.rows.size()) - 1);
            for (int i = last; i >= 0; --i)
                if (IsSelected(b.rows[static_cast<size_t>(i)]))
                    return first + i;
        }
        if (block == 0)
            return -1;
        --block;
        first -= static_cast<int>(m_blocks[block]->rows.size());
    }
}

} // namespace wce::listview
