/*
 * Keeps a grid of character cells in which a wide character takes two: the lead cell holds the
 * character, the one to its right is marked as continuation. Put first breaks up whatever it
 * partly covers, so that no half of a wide character stays behind. Changes raise m_version without
 * comparing old and new contents. RowText and DumpText read the grid back as text without the
 * continuation cells.
 */
#include "display/screen.h"

#include <algorithm>
#include <cwchar>

namespace wce
{

int CellWidth(wchar_t ch)
{
    int width = ::wcwidth(ch);
    // wcwidth gives -1 for what it cannot print, and that still takes one cell; 0, as for a
    // combining mark, makes Put write nothing.
    if (width < 0)
        return 1;
    return std::min(width, 2);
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
    blank.background = m_cells.empty() ? blank.background : m_cells.front().background;
    m_cells.assign(static_cast<size_t>(m_width) * m_height, blank);
    ++m_version;
}

// Blanks the other half of a wide character that covers (x, y); the cell itself is left for the
// caller to overwrite. With one in columns 4 and 5, breaking at 5 blanks 4.
void Screen::BreakWideCharacterAt(int x, int y)
{
    Cell &cell = m_cells[Index(x, y)];
    if (cell.continuation && x > 0) {
        Cell &lead = m_cells[Index(x - 1, y)];
        lead.ch = L' ';
    }
    if (!cell.continuation && x + 1 < m_width && CellWidth(cell.ch) == 2) {
        Cell &tail = m_cells[Index(x + 1, y)];
        tail.ch = L' ';
        tail.continuation = false;
    }
    cell.continuation = false;
}

int Screen::Put(int x, int y, wchar_t ch, COLORREF foreground, COLORREF background,
                uint8_t attributes)
{
    if (!Contains(x, y))
        return 0;
    int width = CellWidth(ch);
    if (width == 0)
        return 0;
    // The right half would fall off the row, so a blank takes the last column instead.
    if (width == 2 && x + 1 >= m_width) {
        ch = L' ';
        width = 1;
    }
    // Both cells are broken up before either is written; afterwards, the second call would find
    // the new continuation mark and blank the new lead.
    BreakWideCharacterAt(x, y);
    if (width == 2)
        BreakWideCharacterAt(x + 1, y);
    m_cells[Index(x, y)] = Cell{ch, foreground, background, attributes, false};
    if (width == 2)
        m_cells[Index(x + 1, y)] = Cell{L' ', foreground, background, attributes, true};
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

void Screen::SetBackground(int x, int y, COLORREF background)
{
    if (!Contains(x, y))
        return;
    m_cells[Index(x, y)].background = background;
    ++m_version;
}

void Screen::Clear(COLORREF background)
{
    Cell blank;
    blank.background = background;
    std::fill(m_cells.begin(), m_cells.end(), blank);
    ++m_version;
}

std::wstring Screen::RowText(int y) const
{
    std::wstring text;
    if (y < 0 || y >= m_height)
        return text;
    for (int x = 0; x < m_width; ++x) {
        const Cell &cell = At(x, y);
        if (!cell.continuation)
            text.push_back(cell.ch ? cell.ch : L' ');
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text goes.
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
}

namespace
{

// Surrogates and values above U+10FFFF have no UTF-8 form and turn into U+FFFD. U+20AC takes three
// bytes: E2 82 AC.
void AppendUtf8(std::string &out, wchar_t wc)
{
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string Screen::DumpText() const
{
    std::string out;
    for (int y = 0; y < m_height; ++y) {
        for (wchar_t ch : RowText(y))
            AppendUtf8(out, ch);
        out.push_back('\n');
    }
    return out;
}

} // namespace wce
