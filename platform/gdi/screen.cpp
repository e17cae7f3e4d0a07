/*
 * Keeps a grid of character cells, stored row by row in one vector and never smaller than 1 by 1.
 * Put asks CellWidth how many columns a character takes, breaks up wide characters it would half
 * overwrite, then writes the cell and, for a wide one, a continuation cell beside it. RowText
 * skips continuations, so a wide character is read once. Changes to the cells raise a version
 * number that readers can compare.
 */
#include "gdi/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>

namespace wce
{

namespace
{

struct Range {
    uint32_t first, last;
};

// East Asian wide and full-width characters, for when the C library
// cannot say (no UTF-8 locale).
constexpr Range WideRanges[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

constexpr Range CombiningRanges[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

bool InRanges(uint32_t c, const Range *begin, const Range *end)
{
    return std::any_of(begin, end, [c](const Range &r) { return c >= r.first && c <= r.last; });
}

} // namespace

// The terminal measures characters with the C library, so the screen does
// the same whenever the locale lets it.
int CellWidth(char32_t ch)
{
    auto c = static_cast<uint32_t>(ch);
    // Control characters get their one column here; wcwidth would answer -1 for them.
    if (c < 0x7F)
        return 1;
    if (MB_CUR_MAX > 1) {
        int width = ::wcwidth(ch);
        // A negative width means the C library does not know the character as printable, so the
        // tables below decide.
        if (width >= 0)
            return std::min(width, 2);
    }
    if (InRanges(c, std::begin(CombiningRanges), std::end(CombiningRanges)))
        return 0;
    return InRanges(c, std::begin(WideRanges), std::end(WideRanges)) ? 2 : 1;
}

Screen::Screen(int width, int height) : m_width(std::max(width, 1)), m_height(std::max(height, 1))
{
    m_cells.resize(static_cast<size_t>(m_width) * m_height);
}

void Screen::Resize(int width, int height)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    Cell blank;
    // The old contents are dropped, but the colour of the top left cell carries over as the new
    // background.
    blank.background = m_cells.empty() ? blank.background : m_cells.front().background;
    m_cells.assign(static_cast<size_t>(m_width) * m_height, blank);
    ++m_version;
}

// Clears the other half of a wide character before this cell is overwritten. From the right half
// it blanks the lead; from the lead it turns the right half into an ordinary blank.
void Screen::BreakWideCharacterAt(int x, int y)
{
    Cell &cell = m_cells[Index(x, y)];
    if (cell.continuation && x > 0) {
        Cell &lead = m_cells[Index(x - 1, y)];
        lead.ch = U' ';
    }
    if (!cell.continuation && x + 1 < m_width && CellWidth(cell.ch) == 2) {
        Cell &tail = m_cells[Index(x + 1, y)];
        tail.ch = U' ';
        tail.continuation = false;
    }
    cell.continuation = false;
}

int Screen::Put(int x, int y, char32_t ch, COLORREF foreground, COLORREF background,
                uint8_t attributes)
{
    if (!Contains(x, y))
        return 0;
    int width = CellWidth(ch);
    if (width == 0)
        return 0;
    // At width 80 a wide character at x = 79 has no second column, so a blank takes its place.
    if (width == 2 && x + 1 >= m_width) {
        ch = U' ';
        width = 1;
    }
    // Both calls must precede the writes, since they read the old cells to find the halves.
    BreakWideCharacterAt(x, y);
    if (width == 2)
        BreakWideCharacterAt(x + 1, y);
    m_cells[Index(x, y)] = Cell{ch, foreground, background, attributes, false};
    if (width == 2)
        m_cells[Index(x + 1, y)] = Cell{U' ', foreground, background, attributes, true};
    ++m_version;
    return width;
}

void Screen::SetAttributes(int x, int y, uint8_t attributes)
{
    if (!Contains(x, y))
        return;
    m_cells[Index(x, y)].attributes = attributes;
    ++m_version;
}

void Screen::Clear(COLORREF background)
{
    Cell blank;
    blank.background = background;
    std::fill(m_cells.begin(), m_cells.end(), blank);
    ++m_version;
}

std::u32string Screen::RowText(int y) const
{
    std::u32string text;
    if (y < 0 || y >= m_height)
        return text;
    for (int x = 0; x < m_width; ++x) {
        const Cell &cell = At(x, y);
        if (!cell.continuation)
            text.push_back(cell.ch ? cell.ch : U' ');
    }
    // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(U' ') + 1);
    return text;
}

Screen &TheScreen()
{
    static Screen screen = [] {
        Screen empty(80, 25);
        empty.Clear(GetSysColor(COLOR_BACKGROUND));
        return empty;
    }();
    return screen;
}

} // namespace wce
