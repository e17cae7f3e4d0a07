#include "controls/listview_rows.h"

#include "device/check.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wce::listview
{

namespace
{

// Counts and lengths: seven bits a byte, low bits first, the high bit
// set on every byte but the last.
size_t NumberSize(size_t n)
{
    // Zero still takes one byte, so the count starts at one.
    size_t size = 1;
    for (; n >= 0x80; n >>= 7)
        ++size;
    return size;
}

// Writes exactly NumberSize(n) bytes and returns the place after them. 300 becomes 0xAC 0x02: its
// low seven bits 0x2C with the high bit set, then 300 >> 7 = 2.
unsigned char *PutNumber(unsigned char *at, size_t n)
{
    for (; n >= 0x80; n >>= 7)
        *at++ = static_cast<unsigned char>(0x80 | (n & 0x7F));
    *at++ = static_cast<unsigned char>(n);
    return at;
}

// Reads on until a byte without the high bit, with no end to check against, so `at` must stand at
// a number that PutNumber wrote.
const unsigned char *TakeNumber(const unsigned char *at, size_t *n)
{
    if (*at < 0x80) {
        *n = *at;
        return at + 1;
    }
    size_t value = 0;
    for (int shift = 0;; shift += 7) {
        unsigned char byte = *at++;
        value |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    *n = value;
    return at;
}

// The first number holds the count of cells and, in its lowest bit
// (CellTexts::kNarrowBit), whether the texts are 8-bit.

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
            m_texts[i] = i < have ? cells.At(i) : CellText();
    }
    CellText *Texts() { return m_texts; }

  private:
    static constexpr int kInPlace = 8;
    CellText m_inPlace[kInPlace];
    std::vector<CellText> m_heap;
    // Declared after m_heap because its initialiser reads m_heap.data(). It may point into this
    // very object, so a Gathered must not be copied or moved.
    CellText *m_texts;
};

// Cell texts are small, and a reload frees and makes them by the hundred
// thousand, so they come from a pool of their own: sizes in steps of 8
// bytes up to 256, each step with a list of the pieces freed, cut from
// slabs of 64 KiB (a piece costs its size and no more); larger texts from
// malloc.  Freed pieces stay for the next texts, and the pool lives as
// long as the process (a list destroyed at its very end may still free
// into it).  Under AddressSanitizer every text is an allocation of its
// own, of exactly its size, so a read past a cell's text or of a text
// freed is caught.
#if defined(__SANITIZE_ADDRESS__)
#define WCE_CELL_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WCE_CELL_POOL 0
#endif
#endif
#ifndef WCE_CELL_POOL
#define WCE_CELL_POOL 1
#endif

unsigned char *Malloc(size_t size)
{
    auto *bytes = static_cast<unsigned char *>(std::malloc(size));
    if (!bytes)
        throw std::bad_alloc();
    return bytes;
}

#if WCE_CELL_POOL
class CellPool
{
  public:
    unsigned char *Allocate(size_t size)
    {
        if (size > kLargest)
            return Malloc(size);
        size_t step = Step(size);
        WCE_CHECK(step < std::size(m_free));
        if (unsigned char *piece = m_free[step]) {
            std::memcpy(&m_free[step], piece, sizeof(piece));
            return piece;
        }
        return Cut(step * kStep);
    }

    void Free(unsigned char *bytes, size_t size)
    {
        if (size > kLargest) {
            std::free(bytes);
            return;
        }
        size_t step = Step(size);
        WCE_CHECK(step < std::size(m_free));
        std::memcpy(bytes, &m_free[step], sizeof(bytes));
        m_free[step] = bytes;
    }

    // The bytes grown to `grown` bytes, the first `size` of them kept: in
    // place when the size stays in its step.
    unsigned char *Grow(unsigned char *bytes, size_t size, size_t grown)
    {
        if (size <= kLargest && grown <= kLargest && Step(size) == Step(grown))
            return bytes;
        unsigned char *moved = Allocate(grown);
        std::memcpy(moved, bytes, size);
        Free(bytes, size);
        return moved;
    }

  private:
    static constexpr size_t kStep = 8;
    static constexpr size_t kLargest = 256;
    static constexpr size_t kSlab = 64 * 1024;

    static size_t Step(size_t size) { return (size + kStep - 1) / kStep; }

    unsigned char *Cut(size_t size)
    {
        if (m_left < size) {
            m_slabs.push_back(std::make_unique_for_overwrite<unsigned char[]>(kSlab));
            m_next = m_slabs.back().get();
            m_left = kSlab;
        }
        unsigned char *piece = m_next;
        m_next += size;
        m_left -= size;
        return piece;
    }

    // The first piece freed of each step; each holds the next in its
    // first bytes.
    unsigned char *m_free[kLargest / kStep + 1] = {};
    std::vector<std::unique_ptr<unsigned char[]>> m_slabs;
    unsigned char *m_next = nullptr;
    size_t m_left = 0;
};
#else
class CellPool
{
  public:
    unsigned char *Allocate(size_t size) { return Malloc(size); }
    void Free(unsigned char *bytes, size_t) { std::free(bytes); }
    unsigned char *Grow(unsigned char *bytes, size_t size, size_t grown)
    {
        unsigned char *moved = Malloc(grown);
        std::memcpy(moved, bytes, size);
        std::free(bytes);
        return moved;
    }
};
#endif

CellPool &ThePool()
{
    static CellPool &pool = *new CellPool;
    return pool;
}

// Writes the text as 8-bit units; returns more than 0xFF when one of its
// characters did not fit (what the 8 bits then hold is of no use).  Where
// the processor can narrow eight units at a time, a text of four units or
// more goes in runs of eight (or four), the last run ending at the text's
// end and so overlapping the one before: no unit is read or written
// outside the text, and a host name or an address takes two or three runs
// instead of a loop over its last units.
unsigned PutNarrowText(std::u16string_view text, unsigned char *at)
{
    size_t n = text.size();
    const char16_t *from = text.data();
#if defined(__SSE2__)
    if (n >= 8) {
        __m128i all = _mm_setzero_si128();
        for (size_t i = 0;; i += 8) {
            size_t run = std::min(i, n - 8);
            __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + run));
            all = _mm_or_si128(all, units);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(at + run), _mm_packus_epi16(units, units));
            if (run == n - 8)
                break;
        }
        __m128i high = _mm_srli_epi16(all, 8);
        return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF ? 0x100 : 0;
    }
    if (n >= 4) {
        __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from));
        __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + n - 4));
        int low = _mm_cvtsi128_si32(_mm_packus_epi16(first, first));
        int end = _mm_cvtsi128_si32(_mm_packus_epi16(last, last));
        std::memcpy(at, &low, 4);
        std::memcpy(at + n - 4, &end, 4);
        __m128i high = _mm_srli_epi16(_mm_or_si128(first, last), 8);
        return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF ? 0x100 : 0;
    }
#endif
    unsigned bits = 0;
    for (size_t i = 0; i < n; ++i) {
        bits |= from[i];
        at[i] = static_cast<unsigned char>(from[i]);
    }
    return bits;
}

// Widens 8-bit units into UTF-16, in overlapping runs of eight or four
// where the processor can, as PutNarrowText narrows them.
void WidenText(const unsigned char *from, size_t n, char16_t *to)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    if (n >= 8) {
        for (size_t i = 0;; i += 8) {
            size_t run = std::min(i, n - 8);
            __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + run));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + run), _mm_unpacklo_epi8(bytes, zero));
            if (run == n - 8)
                return;
        }
    }
    if (n >= 4) {
        int low = 0, end = 0;
        std::memcpy(&low, from, 4);
        std::memcpy(&end, from + n - 4, 4);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to),
                         _mm_unpacklo_epi8(_mm_cvtsi32_si128(low), zero));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + n - 4),
                         _mm_unpacklo_epi8(_mm_cvtsi32_si128(end), zero));
        return;
    }
#endif
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

bool IsSelected(const Row &row)
{
    return (row.state & LVIS_SELECTED) != 0;
}

} // namespace

bool CellText::operator==(std::u16string_view text) const
{
    if (text.size() != m_length)
        return false;
    for (size_t i = 0; i < m_length; ++i)
        if ((*this)[i] != text[i])
            return false;
    return true;
}

size_t CellText::CopyTo(char16_t *buffer, size_t capacity) const
{
    if (!buffer || capacity == 0)
        return 0;
    size_t count = std::min(m_length, capacity - 1);
    if (m_wide)
        std::copy(m_wide, m_wide + count, buffer);
    else
        WidenText(m_narrow, count, buffer);
    buffer[count] = u'\0';
    return count;
}

// Writes the low byte of each unit and returns all units ORed together. A result above 0xFF tells
// Build that some unit lost its high bits and the bytes written are useless; a text already 8-bit
// always fits and returns 0.
unsigned CellText::PutNarrow(unsigned char *at) const
{
    if (!m_wide) {
        std::copy(m_narrow, m_narrow + m_length, at);
        return 0;
    }
    unsigned bits = 0;
    for (size_t i = 0; i < m_length; ++i) {
        bits |= m_wide[i];
        at[i] = static_cast<unsigned char>(m_wide[i]);
    }
    return bits;
}

char16_t *CellText::PutWide(char16_t *at) const
{
    return m_wide ? std::copy(m_wide, m_wide + m_length, at)
                  : std::copy(m_narrow, m_narrow + m_length, at);
}

std::u16string CellText::Wide() const
{
    std::u16string text(m_length, u'\0');
    // The extra unit of capacity lets the whole text through; the zero lands on the string's own
    // terminator.
    CopyTo(text.data(), m_length + 1);
    return text;
}

int CellTexts::Count() const
{
    // No allocation stands for a single empty cell, the form Build gives such a row.
    if (!m_bytes)
        return 1;
    size_t first = 0;
    TakeNumber(m_bytes.get(), &first);
    return static_cast<int>(first >> 1);
}

// Any row: its numbers read one by one.
CellText CellTexts::AtLong(int index) const
{
    size_t first = 0;
    const unsigned char *at = TakeNumber(m_bytes.get(), &first);
    size_t count = first >> 1;
    bool narrow = (first & kNarrowBit) != 0;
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
    if (narrow)
        return CellText(at + offset, length);
    // UTF-16 texts start at an even byte of the allocation.
    at += (at - m_bytes.get()) & 1;
    return CellText(reinterpret_cast<const char16_t *>(at) + offset, length);
}

// The size of a row's bytes, from what they say of themselves.
size_t CellTexts::SizeOf(const unsigned char *bytes)
{
    // The common row, as At reads it: the count, one byte for each length,
    // the 8-bit texts.
    if ((bytes[0] & (0x80 | kNarrowBit)) == kNarrowBit && bytes[0] >> 1 <= 4) {
        size_t count = bytes[0] >> 1;
        unsigned lengths = 0;
        size_t units = 0;
        for (size_t i = 0; i < count; ++i) {
            lengths |= bytes[1 + i];
            units += bytes[1 + i];
        }
        if (lengths < 0x80)
            return 1 + count + units;
    }
    size_t first = 0;
    const unsigned char *at = TakeNumber(bytes, &first);
    size_t units = 0;
    for (size_t i = 0, count = first >> 1; i < count; ++i) {
        size_t n = 0;
        at = TakeNumber(at, &n);
        units += n;
    }
    auto header = static_cast<size_t>(at - bytes);
    if (first & kNarrowBit)
        return header + units;
    return header + (header & 1) + 2 * units;
}

void CellTexts::Free::operator()(unsigned char *bytes) const
{
    ThePool().Free(bytes, SizeOf(bytes));
}

bool CellTexts::SetFirst(std::u16string_view text)
{
    if (text.empty()) {
        m_bytes.reset();
        return true;
    }
    if (text.size() >= 0x80)
        return false;
    unsigned char *bytes = ThePool().Allocate(2 + text.size());
    if (PutNarrowText(text, bytes + 2) > 0xFF) {
        ThePool().Free(bytes, 2 + text.size());
        return false;
    }
    bytes[0] = static_cast<unsigned char>((1 << 1) | kNarrowBit);
    bytes[1] = static_cast<unsigned char>(text.size());
    m_bytes.reset(bytes);
    return true;
}

// The count and every length stay one byte each: the new text goes in
// after the others, then the texts move up by a byte for its length.  A
// text that does not fit in 8-bit units leaves the row as it was, at its
// old size, for Build.
bool CellTexts::Append(int index, std::u16string_view text)
{
    const unsigned char *old = m_bytes.get();
    size_t first = old[0];
    size_t count = first >> 1;
    if (first >= 0x80 || !(first & kNarrowBit) || static_cast<size_t>(index) != count ||
        count + 1 >= 0x40 || text.size() >= 0x80)
        return false;
    // The header's size and the texts': a row of one cell (the address
    // arriving after the host name) at once.
    size_t header = 2, units = old[1];
    if (count != 1 || units >= 0x80) {
        const unsigned char *at = old + 1;
        units = 0;
        for (size_t i = 0; i < count; ++i) {
            size_t n = 0;
            at = TakeNumber(at, &n);
            units += n;
        }
        header = static_cast<size_t>(at - old);
    }
    size_t size = header + units, grownSize = size + 1 + text.size();
    CellPool &pool = ThePool();
    unsigned char *grown = pool.Grow(m_bytes.get(), size, grownSize);
    (void)m_bytes.release();
    m_bytes.reset(grown);
    if (PutNarrowText(text, grown + size + 1) > 0xFF) {
        if (grown != old) {
            unsigned char *back = pool.Allocate(size);
            std::memcpy(back, grown, size);
            pool.Free(grown, grownSize);
            (void)m_bytes.release();
            m_bytes.reset(back);
        }
        return false;
    }
    std::copy_backward(grown + header, grown + size, grown + size + 1);
    grown[header] = static_cast<unsigned char>(text.size());
    grown[0] = static_cast<unsigned char>(((count + 1) << 1) | kNarrowBit);
    return true;
}

void CellTexts::Set(int index, std::u16string_view text)
{
    WCE_CHECK(index >= 0);
    if (m_bytes ? Append(index, text) : (index == 0 && SetFirst(text)))
        return;
    int count = std::max(Count(), index + 1);
    Gathered gathered(*this, count);
    gathered.Texts()[index] = CellText(text.data(), text.size());
    Build(gathered.Texts(), count);
}

void CellTexts::Insert(int index)
{
    int count = Count();
    // Cells past the stored ones read as empty anyway, so an insertion there needs no change.
    if (index < 0 || index >= count)
        return;
    Gathered gathered(*this, count + 1);
    CellText *texts = gathered.Texts();
    std::move_backward(texts + index, texts + count, texts + count + 1);
    texts[index] = CellText();
    Build(texts, count + 1);
}

// Made anew at exactly its size; `texts` may point into the old bytes.
// The texts are first taken as 8-bit units, and only when one of them
// does not fit is the row made again in UTF-16.
void CellTexts::Build(const CellText *texts, int count)
{
    if (count == 1 && texts[0].empty()) {
        m_bytes.reset();
        return;
    }
    size_t first = static_cast<size_t>(count) << 1;
    size_t header = NumberSize(first), units = 0;
    for (int i = 0; i < count; ++i) {
        header += NumberSize(texts[i].size());
        units += texts[i].size();
    }
    CellPool &pool = ThePool();
    unsigned char *bytes = pool.Allocate(header + units);
    unsigned bits = 0;
    unsigned char *text = bytes + header;
    for (int i = 0; i < count; ++i) {
        bits |= texts[i].PutNarrow(text);
        text += texts[i].size();
    }
    bool narrow = bits <= 0xFF;
    if (!narrow) {
        pool.Free(bytes, header + units);
        header += header & 1;
        bytes = pool.Allocate(header + 2 * units);
        auto *wide = reinterpret_cast<char16_t *>(bytes + header);
        for (int i = 0; i < count; ++i)
            wide = texts[i].PutWide(wide);
    }
    unsigned char *at = PutNumber(bytes, first | (narrow ? kNarrowBit : 0));
    for (int i = 0; i < count; ++i)
        at = PutNumber(at, texts[i].size());
    // The old bytes (which `texts` may point into) go only now.
    m_bytes.reset(bytes);
}

RowStore::RowStore() = default;

size_t RowStore::Locate(int index, int *first) const
{
    WCE_CHECK(!m_blocks.empty() && index >= 0 && index <= m_count);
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

// `index` must be below m_count, although Locate would accept m_count itself.
Row &RowStore::AtFar(int index)
{
    int first = 0;
    size_t block = Locate(index, &first);
    return m_blocks[block]->rows[static_cast<size_t>(index - first)];
}

Row &RowStore::Insert(int index)
{
    WCE_CHECK(index >= 0 && index <= m_count);
    // A row after the last of a full block starts a block of its own,
    // made with room for a whole block: a list filled in order keeps its
    // blocks full, and no row moves.
    if (m_blocks.empty() ||
        (index == m_count && m_blocks.back()->rows.size() >= static_cast<size_t>(kMaxBlockRows))) {
        auto block = std::make_unique<Block>();
        block->rows.reserve(kMaxBlockRows);
        m_blocks.push_back(std::move(block));
        m_cursorBlock = m_blocks.size() - 1;
        m_cursorFirst = m_count;
    }
    int first = 0;
    size_t block = Locate(index, &first);
    Block &target = *m_blocks[block];
    auto at = static_cast<size_t>(index - first);
    // Made in its place: appending, the common case, moves nothing.
    if (at == target.rows.size())
        target.rows.emplace_back();
    else
        target.rows.emplace(target.rows.begin() + static_cast<long>(at));
    ++m_count;
    if (target.rows.size() <= kMaxBlockRows)
        return target.rows[at];
    SplitBlock(block);
    return At(index);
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
    // Selected rows only move between blocks, so m_selected stays as it is.
    half->selected =
        static_cast<int>(std::count_if(half->rows.begin(), half->rows.end(), IsSelected));
    full.selected -= half->selected;
    m_blocks.insert(m_blocks.begin() + static_cast<long>(block) + 1, std::move(half));
    // The cursor's block keeps its first row, so the cursor stays right.
}

void RowStore::Erase(int index)
{
    WCE_CHECK(index >= 0 && index < m_count);
    int first = m_cursorFirst;
    size_t block = AtCursor(index) ? m_cursorBlock : Locate(index, &first);
    Block &target = *m_blocks[block];
    auto it = target.rows.begin() + (index - first);
    bool selected = IsSelected(*it);
    target.rows.erase(it);
    target.selected -= selected;
    m_selected -= selected;
    --m_count;
    if (!target.rows.empty())
        return;
    // The cursor stays next to the removed block, so a list emptied from
    // its end (LVM_DELETEALLITEMS) never walks back from the first block.
    m_blocks.erase(m_blocks.begin() + static_cast<long>(block));
    if (block < m_blocks.size()) {
        m_cursorBlock = block; // the next block now starts where it started
        m_cursorFirst = first;
    } else if (block > 0) {
        m_cursorBlock = block - 1;
        m_cursorFirst = first - static_cast<int>(m_blocks[block - 1]->rows.size());
    } else {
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

// Found through the cursor like At: the row whose state changes is nearly
// always the one just inserted or looked at.
void RowStore::SetStateCounted(int index, UINT state)
{
    WCE_CHECK(index >= 0 && index < m_count);
    int first = m_cursorFirst;
    size_t block = AtCursor(index) ? m_cursorBlock : Locate(index, &first);
    Block &target = *m_blocks[block];
    Row &row = target.rows[static_cast<size_t>(index - first)];
    int delta = int((state & LVIS_SELECTED) != 0) - int(IsSelected(row));
    row.state = state;
    target.selected += delta;
    m_selected += delta;
}

// Searches strictly after `after`, so -1 starts at the first row, and returns -1 when none is
// left.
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
            // In blocks after the first one searched, from - first is negative and the scan starts
            // at row 0.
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
            // In earlier blocks `from` lies past the end, so the scan starts at the block's last
            // row.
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
