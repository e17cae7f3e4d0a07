#include "controls/listview_rows.h"

#include <commctrl.h>

#include <algorithm>
#include <cassert>

namespace wce::listview
{

namespace
{

using Unit = CellTexts::Unit;
using View = CellTexts::View;

// Counts and lengths are stored in one unit below kLongMark, else in two
// (the mark with the high bits, then the low 16 bits).
constexpr size_t kLongMark = 0x8000;

size_t NumberSize(size_t n)
{
    return n < kLongMark ? 1 : 2;
}

Unit *PutNumber(Unit *at, size_t n)
{
    if (n < kLongMark) {
        *at++ = static_cast<Unit>(n);
        return at;
    }
    *at++ = static_cast<Unit>(kLongMark | (n >> 16));
    *at++ = static_cast<Unit>(n & 0xFFFF);
    return at;
}

const Unit *TakeNumber(const Unit *at, size_t *n)
{
    size_t first = static_cast<size_t>(*at++) & 0xFFFF;
    if (first < kLongMark) {
        *n = first;
        return at;
    }
    *n = ((first & (kLongMark - 1)) << 16) | (static_cast<size_t>(*at++) & 0xFFFF);
    return at;
}

// The texts of a row's cells, gathered for building them anew: the rows of
// a list have as many cells as it has columns, a handful, so they stay on
// the stack unless there are many.
class Gathered
{
  public:
    Gathered(const CellTexts &cells, int count)
        : m_heap(count > kInPlace ? static_cast<size_t>(count) : 0),
          m_texts(count > kInPlace ? m_heap.data() : m_inPlace)
    {
        int have = cells.Count();
        for (int i = 0; i < count; ++i)
            m_texts[i] = i < have ? cells.At(i) : View();
    }
    View *Texts() { return m_texts; }

  private:
    static constexpr int kInPlace = 8;
    View m_inPlace[kInPlace];
    std::vector<View> m_heap;
    View *m_texts;
};

bool IsSelected(const Row &row)
{
    return (row.state & LVIS_SELECTED) != 0;
}

} // namespace

int CellTexts::Count() const
{
    if (!m_units)
        return 1;
    size_t count = 0;
    TakeNumber(m_units.get(), &count);
    return static_cast<int>(count);
}

View CellTexts::At(int index) const
{
    if (!m_units || index < 0)
        return {};
    size_t count = 0;
    const Unit *at = TakeNumber(m_units.get(), &count);
    if (static_cast<size_t>(index) >= count)
        return {};
    size_t offset = 0, length = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t n = 0;
        at = TakeNumber(at, &n);
        if (i < static_cast<size_t>(index))
            offset += n;
        else if (i == static_cast<size_t>(index))
            length = n;
    }
    return View(at + offset, length);
}

void CellTexts::Set(int index, View text)
{
    int count = std::max(Count(), index + 1);
    Gathered gathered(*this, count);
    gathered.Texts()[index] = text;
    Build(gathered.Texts(), count);
}

void CellTexts::Insert(int index)
{
    int count = Count();
    if (index < 0 || index >= count)
        return;
    Gathered gathered(*this, count + 1);
    View *texts = gathered.Texts();
    std::move_backward(texts + index, texts + count, texts + count + 1);
    texts[index] = View();
    Build(texts, count + 1);
}

// Made anew at exactly its size; `texts` may point into the old units.
void CellTexts::Build(const View *texts, int count)
{
    if (count == 1 && texts[0].empty()) {
        m_units.reset();
        return;
    }
    size_t size = NumberSize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        size += NumberSize(texts[i].size()) + texts[i].size();
    auto units = std::make_unique_for_overwrite<Unit[]>(size);
    Unit *at = PutNumber(units.get(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        at = PutNumber(at, texts[i].size());
    for (int i = 0; i < count; ++i)
        at = std::copy(texts[i].begin(), texts[i].end(), at);
    m_units = std::move(units);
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
