#include "gdi/cells.h"
#include "crt/utf8.h"
#include "gdi/dc.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <optional>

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
    if (c < 0x7F)
        return 1;
    if (MB_CUR_MAX > 1) {
        int width = ::wcwidth(ch);
        if (width >= 0)
            return std::min(width, 2);
    }
    if (InRanges(c, std::begin(CombiningRanges), std::end(CombiningRanges)))
        return 0;
    return InRanges(c, std::begin(WideRanges), std::end(WideRanges)) ? 2 : 1;
}

CellGrid::CellGrid(int width, int height, CellBlock block)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_block(block)
{
    m_cells.resize(static_cast<size_t>(m_width) * m_height);
}

void CellGrid::Resize(int width, int height)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    Cell blank;
    blank.background = m_cells.empty() ? blank.background : m_cells.front().background;
    m_cells.assign(static_cast<size_t>(m_width) * m_height, blank);
    m_pixels.clear();
    ++m_version;
}

void CellGrid::BreakWideCharacterAt(int x, int y)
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

int CellGrid::Put(int x, int y, char32_t ch, COLORREF foreground, COLORREF background,
                  uint8_t attributes)
{
    if (!Contains(x, y))
        return 0;
    int width = CellWidth(ch);
    if (width == 0)
        return 0;
    if (width == 2 && x + 1 >= m_width) {
        ch = U' ';
        width = 1;
    }
    BreakWideCharacterAt(x, y);
    if (width == 2)
        BreakWideCharacterAt(x + 1, y);
    m_cells[Index(x, y)] = Cell{ch, foreground, background, attributes, false};
    if (width == 2)
        m_cells[Index(x + 1, y)] = Cell{U' ', foreground, background, attributes, true};
    ++m_version;
    return width;
}

void CellGrid::SetAttributes(int x, int y, uint8_t attributes)
{
    if (!Contains(x, y))
        return;
    m_cells[Index(x, y)].attributes = attributes;
    ++m_version;
}

void CellGrid::Clear(COLORREF background)
{
    Cell blank;
    blank.background = background;
    std::fill(m_cells.begin(), m_cells.end(), blank);
    ++m_version;
}

POINT CellGrid::PixelOf(int x, int y) const
{
    if (Contains(x, y) && !m_pixels.empty())
        return m_pixels[Index(x, y)];
    return PixelOfCell(POINT{x, y}, m_block);
}

void CellGrid::SetPixelOf(int x, int y, POINT pixel)
{
    if (!Contains(x, y))
        return;
    if (m_pixels.empty()) {
        m_pixels.resize(m_cells.size());
        for (int row = 0; row < m_height; ++row)
            for (int column = 0; column < m_width; ++column)
                m_pixels[Index(column, row)] = PixelOfCell(POINT{column, row}, m_block);
    }
    m_pixels[Index(x, y)] = pixel;
}

std::u32string CellGrid::RowText(int y) const
{
    std::u32string text;
    if (y < 0 || y >= m_height)
        return text;
    for (int x = 0; x < m_width; ++x) {
        const Cell &cell = At(x, y);
        if (!cell.continuation)
            text.push_back(cell.ch ? cell.ch : U' ');
    }
    text.erase(text.find_last_not_of(U' ') + 1);
    return text;
}

// How the surface becomes cells.  A cell stands for a block of device
// pixels; a pixel (x, y) lies in cell (x / width, y / height).
//
// - Windows: given the stack of top-level windows, each cell belongs to
//   the topmost window whose rectangle touches its block, frame included;
//   only what that window drew shows in it.
// - Lines: in a band of lines (a list's rows) line k of the band takes the
//   k-th row of cells from the row of the first line's middle on, so the
//   lines follow one another whatever their pitch and the cells' height;
//   a line past the band's last row of cells wholly above its bottom does
//   not show, and the rows below the last line are blank.
// - Background: each cell takes the colour the pixel it stands for was last
//   filled with: the centre of its block (the nearest pixel of its window's
//   client area where the centre lies outside the window), or the middle
//   of its line in a band.
// - Frames and push buttons: box characters on the cells their edge pixels
//   lie in; one lower than two lines (or spanning fewer than three rows) is
//   a pair of brackets on the row of its middle, a button's label on that
//   row too.  A held-down button shows in reverse video,
//   the default one's label bold (for the black line round its face); a
//   button's label that does not fit between its brackets may take their
//   cells.  Check boxes are "[ ]" or "[x]" from the cell of their left
//   edge, on the row of their middle.  A scroll bar takes the cells whose
//   centres lie in it, its arrows and its thumb where the centres lie in
//   them.  An icon's cells take the mean colour of its pixels, with its
//   glyph in the second cell.  These
//   cells (of a frame: its left and right edges) belong to their shape,
//   where it is not painted over.
// - Text: a run stands on the row of its line's middle and starts in the
//   cell of its first shown character's pixel position, or right after
//   the shape cells it would land on (a cell further after a check box);
//   each character takes the next cell (an East Asian wide one two).  A
//   run never overwrites the next control:
//   it stops before a cell that belongs to a shape, before the cell where
//   another run on that row starts, and at the edge of its top-level
//   window's client area.  A text that fits its pixel clip rectangle may
//   use those cells even beyond its rectangle's; a text cut in pixels stays
//   within its rectangle's cells.  Where the characters still do not fit,
//   the run shows what fits and marks the cut with an ellipsis in its last
//   cell, a blank cell before the next run.  A character whose pixels are
//   painted over since is left out.
// - Focus rectangles: the cells whose centres lie in them, in reverse
//   video (the cell of the middle for one thinner than a cell).
// - The caret: the cell of the middle of its line, or right after the
//   shape cells it would land on, as text does.
namespace
{

// A band of lines (ShapeKind::Lines) as it falls on the cells.
struct Band {
    const Shape *shape;
    int left, right;       // the columns whose centres lie in it
    int firstRow, lastRow; // line 0's row and the last row it may use
    int lines;             // lines in it, the last perhaps in part
};

struct Placing {
    const Surface &surface;
    CellBlock block;
    CellGrid &grid;
    std::vector<int> owners; // per cell: 1 + the index of the shape it belongs to
    bool stacked = false;    // windows[] says whose each cell is
    std::vector<HWND> windows = {};
    std::vector<Band> bands = {};
    HWND window = nullptr; // of the item being placed

    int Columns() const { return grid.Width(); }
    const Shape *OwnerOf(int x, int y) const
    {
        if (!grid.Contains(x, y))
            return nullptr;
        int own = owners[static_cast<size_t>(y) * Columns() + x];
        return own ? &surface.Shapes()[static_cast<size_t>(own - 1)] : nullptr;
    }
    int Rows() const { return grid.Height(); }
    int Column(int x) const { return std::clamp(x / block.width, 0, Columns() - 1); }
    int Row(int y) const { return std::clamp(y / block.height, 0, Rows() - 1); }
    int CentreX(int column) const { return column * block.width + block.width / 2; }
    int CentreY(int row) const { return row * block.height + block.height / 2; }
    int owner = 0; // of the cells being claimed
    // Whether a cell of the item's window belongs to a shape other than
    // `self`'s (1 + index); another window's cells belong to none of its.
    bool Claimed(int x, int y, int self = 0) const
    {
        if (!Mine(x, y))
            return false;
        int own = owners[static_cast<size_t>(y) * Columns() + x];
        return own != 0 && own != self;
    }
    // Whether the item being placed may show in a cell: one of its window's.
    bool Mine(int x, int y) const
    {
        return grid.Contains(x, y) &&
               (!stacked || windows[static_cast<size_t>(y) * Columns() + x] == window);
    }
    void Claim(int x, int y)
    {
        if (Mine(x, y))
            owners[static_cast<size_t>(y) * Columns() + x] = owner;
    }
    void Put(int x, int y, char16_t ch, COLORREF foreground, uint8_t attributes)
    {
        if (Mine(x, y))
            grid.Put(x, y, ch, foreground, grid.At(x, y).background, attributes);
    }
    // The band of lines of the item's window that pixel (x, y) lies in.
    const Band *BandAt(int x, int y) const
    {
        for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
            const Shape &s = *band->shape;
            if (s.window == window && x >= s.rect.left && x < s.rect.right && y >= s.lineTop &&
                y < s.rect.bottom)
                return &*band;
        }
        return nullptr;
    }
    // The row of cells of pixel (x, y), of the item's window's bands too;
    // -1 for a line that finds no row.
    int RowAt(int x, int y) const
    {
        const Band *band = BandAt(x, y);
        if (!band)
            return Row(y);
        int row = band->firstRow + (y - band->shape->lineTop) / band->shape->linePitch;
        return row <= band->lastRow ? row : -1;
    }
};

bool Contains(const RECT &outer, const RECT &inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Inside(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Shows(const RECT &clip, const std::vector<RECT> &hidden, int x, int y)
{
    if (!Inside(clip, x, y))
        return false;
    return std::none_of(hidden.begin(), hidden.end(),
                        [x, y](const RECT &r) { return Inside(r, x, y); });
}

// The cells whose centres lie in [from, to) along one axis, or the cell
// of the middle when none does.
std::pair<int, int> CentredSpan(int from, int to, int size, int count)
{
    int first = (from - size / 2 + size - 1) / size;
    if (from - size / 2 < 0)
        first = 0;
    int last = (to - 1 - size / 2) / size;
    if (to - 1 - size / 2 < 0)
        last = -1;
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (last < first) {
        int middle = std::clamp(((from + to) / 2) / size, 0, count - 1);
        return {middle, middle};
    }
    return {first, last};
}

// A frame lower than two lines, or spanning fewer than three rows.
bool ShowsAsBrackets(const Placing &p, const RECT &r)
{
    return p.Row(r.bottom - 1) - p.Row(r.top) < 2 || r.bottom - r.top < 2 * p.block.height;
}

enum class Brackets { Draw, ClaimOnly, OnBlanks };

void PlaceFrame(Placing &p, const Shape &s, Brackets brackets = Brackets::Draw)
{
    const RECT &r = s.rect;
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    int left = p.Column(r.left), right = p.Column(r.right - 1);
    int top = p.Row(r.top), bottom = p.Row(r.bottom - 1);
    auto yOn = [&](int row) { return std::clamp(p.CentreY(row), int(r.top), int(r.bottom) - 1); };
    auto xOn = [&](int column) {
        return std::clamp(p.CentreX(column), int(r.left), int(r.right) - 1);
    };
    uint8_t attributes = (s.kind == ShapeKind::Button && s.on) ? CellReverse : CellPlain;
    if (ShowsAsBrackets(p, r)) {
        int row = p.Row((r.top + r.bottom - 1) / 2);
        auto bracket = [&](int column, int x, char16_t ch) {
            if (!Shows(s.clip, s.hidden, x, yOn(row)))
                return;
            if (brackets == Brackets::ClaimOnly) {
                p.Claim(column, row);
                return;
            }
            if (brackets == Brackets::OnBlanks &&
                (!p.grid.Contains(column, row) || p.grid.At(column, row).ch != u' '))
                return;
            p.Put(column, row, ch, s.colour, attributes);
            p.Claim(column, row);
        };
        bracket(left, r.left, u'[');
        if (right > left)
            bracket(right, r.right - 1, u']');
        top = bottom = row;
    } else if (brackets == Brackets::OnBlanks) {
        return;
    } else {
        for (int column = left; column <= right; ++column) {
            if ((s.sides & BF_TOP) && Shows(s.clip, s.hidden, xOn(column), r.top))
                p.Put(column, top, u'\x2500', s.colour, CellPlain);
            if ((s.sides & BF_BOTTOM) && Shows(s.clip, s.hidden, xOn(column), r.bottom - 1))
                p.Put(column, bottom, u'\x2500', s.colour, CellPlain);
        }
        for (int row = top; row <= bottom; ++row) {
            if ((s.sides & BF_LEFT) && Shows(s.clip, s.hidden, r.left, yOn(row))) {
                p.Put(left, row, u'\x2502', s.colour, CellPlain);
                p.Claim(left, row);
            }
            if ((s.sides & BF_RIGHT) && Shows(s.clip, s.hidden, r.right - 1, yOn(row))) {
                p.Put(right, row, u'\x2502', s.colour, CellPlain);
                p.Claim(right, row);
            }
        }
        auto corner = [&](UINT sides, int column, int row, int x, int y, char16_t ch) {
            if ((s.sides & sides) == sides && Shows(s.clip, s.hidden, x, y))
                p.Put(column, row, ch, s.colour, CellPlain);
        };
        corner(BF_TOP | BF_LEFT, left, top, r.left, r.top, u'\x250C');
        corner(BF_TOP | BF_RIGHT, right, top, r.right - 1, r.top, u'\x2510');
        corner(BF_BOTTOM | BF_LEFT, left, bottom, r.left, r.bottom - 1, u'\x2514');
        corner(BF_BOTTOM | BF_RIGHT, right, bottom, r.right - 1, r.bottom - 1, u'\x2518');
    }
    if (attributes == CellReverse && brackets != Brackets::ClaimOnly)
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                if (p.Mine(column, row))
                    p.grid.SetAttributes(column, row,
                                         p.grid.At(column, row).attributes | CellReverse);
}

void PlaceCheck(Placing &p, const Shape &s)
{
    int row = p.RowAt((s.rect.left + s.rect.right) / 2, (s.rect.top + s.rect.bottom) / 2);
    int column = p.Column(s.rect.left);
    if (row < 0 || !Shows(s.clip, s.hidden, (s.rect.left + s.rect.right) / 2,
                          (s.rect.top + s.rect.bottom) / 2))
        return;
    const char16_t *face = s.on ? u"[x]" : u"[ ]";
    for (int i = 0; i < 3; ++i) {
        p.Put(column + i, row, face[i], s.colour, CellPlain);
        p.Claim(column + i, row);
    }
}

void PlaceScrollBar(Placing &p, const Shape &s)
{
    auto [left, right] = CentredSpan(s.rect.left, s.rect.right, p.block.width, p.Columns());
    auto [top, bottom] = CentredSpan(s.rect.top, s.rect.bottom, p.block.height, p.Rows());
    auto [thumbTop, thumbBottom] = CentredSpan(s.thumbTop, s.thumbBottom, p.block.height, p.Rows());
    thumbTop = std::max(thumbTop, top);
    thumbBottom = std::min(thumbBottom, bottom);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            if (!Shows(s.clip, s.hidden, p.CentreX(column), p.CentreY(row)))
                continue;
            bool thumb = row >= thumbTop && row <= thumbBottom;
            int y = p.CentreY(row);
            char16_t ch = thumb ? u'\x2588' : u'\x2592';
            if (s.arrow > 0 && y < s.rect.top + s.arrow)
                ch = u'\x25B2';
            else if (s.arrow > 0 && y >= s.rect.bottom - s.arrow)
                ch = u'\x25BC';
            p.Put(column, row, ch, s.colour, CellPlain);
            p.Claim(column, row);
        }
}

int Luminance(COLORREF c)
{
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

void PlaceIcon(Placing &p, const Shape &s)
{
    auto [left, right] = CentredSpan(s.rect.left, s.rect.right, p.block.width, p.Columns());
    auto [top, bottom] = CentredSpan(s.rect.top, s.rect.bottom, p.block.height, p.Rows());
    int glyphColumn = std::min(left + 1, right);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (!Shows(s.clip, s.hidden, p.CentreX(column), p.CentreY(row)))
                continue;
            RECT block{column * p.block.width, row * p.block.height, (column + 1) * p.block.width,
                       (row + 1) * p.block.height};
            RECT under;
            IntersectRect(&under, &block, &s.rect);
            long red = 0, green = 0, blue = 0, count = 0;
            for (LONG y = under.top; y < under.bottom; ++y)
                for (LONG x = under.left; x < under.right; ++x) {
                    if (!p.surface.Contains(x, y))
                        continue;
                    uint32_t pixel = p.surface.Pixel(x, y);
                    red += (pixel >> 16) & 0xFF;
                    green += (pixel >> 8) & 0xFF;
                    blue += pixel & 0xFF;
                    ++count;
                }
            if (count == 0)
                continue;
            COLORREF colour = RGB(red / count, green / count, blue / count);
            COLORREF text = Luminance(colour) > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
            bool glyph = row == top && column == glyphColumn;
            if (!p.Mine(column, row))
                continue;
            p.grid.Put(column, row, glyph ? s.glyph : u' ', text, colour,
                       glyph ? CellBold : CellPlain);
            p.Claim(column, row);
        }
    }
}

struct RunPlace {
    HWND window = nullptr;
    int row = -1;
    int column = 0;
    size_t first = 0; // first character shown
    size_t end = 0;   // past the last one shown
};

RunPlace Locate(const Placing &p, const TextRun &run)
{
    RunPlace place;
    int middle = run.top + run.height / 2;
    if (middle < run.clip.top || middle >= run.clip.bottom)
        return place;
    size_t first = 0;
    auto centre = [&run](size_t i) { return (run.x[i] + run.right[i]) / 2; };
    while (first < run.text.size() &&
           (centre(first) < run.clip.left || !Shows(run.clip, run.hidden, centre(first), middle)))
        ++first;
    size_t end = first;
    while (end < run.text.size() && centre(end) < run.clip.right)
        ++end;
    if (first >= end)
        return place;
    place.window = run.window;
    place.row = p.RowAt(centre(first), middle);
    // A button's label stands on the row of its brackets, whichever row
    // the label's own middle falls in.
    for (const Shape &s : p.surface.Shapes())
        if (s.kind == ShapeKind::Button && s.window == run.window &&
            Inside(s.rect, centre(first), middle) && ShowsAsBrackets(p, s.rect))
            place.row = p.Row((s.rect.top + s.rect.bottom - 1) / 2);
    if (place.row < 0)
        return RunPlace{};
    place.column = p.Column(std::max<int>(run.x[first], run.clip.left));
    place.first = first;
    place.end = end;
    return place;
}

// 1 + the index of the push button that holds the run, or 0.
int ButtonOf(const Surface &surface, const TextRun &run)
{
    const auto &shapes = surface.Shapes();
    for (size_t i = shapes.size(); i-- > 0;) {
        const Shape &s = shapes[i];
        if (s.kind == ShapeKind::Button && Contains(s.rect, run.clip))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void PlaceRun(Placing &p, const TextRun &run, RunPlace place, const std::vector<RunPlace> &all)
{
    int row = place.row;
    int column = place.column;
    int self = ButtonOf(p.surface, run);
    // The default push button's black line is a pixel: its text shows bold.
    bool emphasised = self > 0 && p.surface.Shapes()[static_cast<size_t>(self - 1)].emphasis;
    int edge = std::min(p.Columns(), p.Column(std::max<int>(run.bounds.right - 1, 0)) + 1);
    bool cutInPixels = place.end < run.text.size();
    if (cutInPixels)
        edge = std::min(edge, p.Column(run.clip.right - 1) + 1);
    while (column < edge && p.Claimed(column, row, self))
        ++column;
    // A label right after a check box keeps a cell between them.
    if (const Shape *before = p.OwnerOf(column - 1, row);
        before && before->kind == ShapeKind::Check && column < edge)
        ++column;
    int limit = column;
    while (limit < edge && !p.Claimed(limit, row, self))
        ++limit;
    auto alongside = [&](const RunPlace &other) {
        return other.row == row && other.window == place.window;
    };
    for (const RunPlace &other : all)
        if (alongside(other) && other.column > place.column && other.column < limit)
            limit = other.column;
    bool nextRun = false;
    for (const RunPlace &other : all)
        nextRun = nextRun || (alongside(other) && other.column == limit);
    int needed = 0;
    for (size_t i = place.first; i < place.end; ++i)
        needed += CellWidth(run.text[i]);
    bool cut = needed > limit - column;
    // Cut before another run, it keeps a blank cell before that one.
    if (cut && nextRun && limit - column > 2)
        --limit;
    int room = cut ? limit - column - 1 : limit - column;
    int middle = run.top + run.height / 2;
    int start = column;
    size_t i = place.first;
    for (; i < place.end; ++i) {
        char32_t ch = run.text[i];
        // A surrogate pair is one character; a lone half shows as U+FFFD.
        bool pair = ch >= 0xD800 && ch < 0xDC00 && i + 1 < place.end && run.text[i + 1] >= 0xDC00 &&
                    run.text[i + 1] < 0xE000;
        if (pair)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (run.text[i + 1] - 0xDC00);
        else if (ch >= 0xD800 && ch < 0xE000)
            ch = 0xFFFD;
        int width = CellWidth(ch);
        if (width == 0)
            continue;
        if (width > room)
            break;
        int centre = (run.x[i] + run.right[i]) / 2;
        if (Shows(run.clip, run.hidden, centre, middle) && p.Mine(column, row)) {
            COLORREF back = run.opaque ? run.background : p.grid.At(column, row).background;
            p.grid.Put(column, row, ch, run.foreground, back,
                       run.attributes[i] | (emphasised ? CellBold : CellPlain));
        }
        column += width;
        room -= width;
        if (pair)
            ++i;
    }
    // A run cut where it is painted over is not marked: nothing of it is
    // missing there that the screen would show.
    bool hiddenThere =
        i < place.end && !Shows(run.clip, run.hidden, (run.x[i] + run.right[i]) / 2, middle);
    bool shownAny = column > start;
    if (cut && shownAny && !hiddenThere && column < limit && column >= 0 && p.Mine(column, row)) {
        COLORREF back = run.opaque ? run.background : p.grid.At(column, row).background;
        p.grid.Put(column, row, u'\x2026', run.foreground, back, CellPlain);
    }
}

} // namespace

namespace
{

// Each cell's window: the topmost one whose rectangle touches its block.
void StackWindows(Placing &p, const std::vector<CellWindow> &stack)
{
    p.stacked = !stack.empty();
    p.windows.assign(p.owners.size(), nullptr);
    for (auto w = stack.rbegin(); w != stack.rend(); ++w) {
        const RECT &r = w->rect;
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        for (int row = p.Row(r.top); row <= p.Row(r.bottom - 1); ++row)
            for (int column = p.Column(r.left); column <= p.Column(r.right - 1); ++column)
                p.windows[static_cast<size_t>(row) * p.Columns() + column] = w->window;
    }
}

void FindBands(Placing &p)
{
    for (const Shape &s : p.surface.Shapes()) {
        if (s.kind != ShapeKind::Lines || s.linePitch <= 0 || s.rect.bottom <= s.lineTop)
            continue;
        auto [left, right] = CentredSpan(s.rect.left, s.rect.right, p.block.width, p.Columns());
        Band band{&s,
                  left,
                  right,
                  p.Row(s.lineTop + s.linePitch / 2),
                  static_cast<int>(s.rect.bottom) / p.block.height - 1,
                  (static_cast<int>(s.rect.bottom) - s.lineTop + s.linePitch - 1) / s.linePitch};
        p.bands.push_back(band);
    }
}

// The pixel a cell stands for, and the colour of its background.
void StandFor(Placing &p, int column, int row, const std::vector<CellWindow> &stack)
{
    const Surface &surface = p.surface;
    POINT at{std::min(p.CentreX(column), surface.Width() - 1),
             std::min(p.CentreY(row), surface.Height() - 1)};
    HWND window = p.stacked ? p.windows[static_cast<size_t>(row) * p.Columns() + column] : nullptr;
    for (const CellWindow &w : stack)
        if (window && w.window == window && !Inside(w.rect, at.x, at.y) &&
            !IsRectEmpty(&w.client)) {
            at.x = std::clamp<LONG>(at.x, w.client.left, w.client.right - 1);
            at.y = std::clamp<LONG>(at.y, w.client.top, w.client.bottom - 1);
            break;
        }
    std::optional<COLORREF> below;
    for (auto band = p.bands.rbegin(); band != p.bands.rend(); ++band) {
        const Shape &s = *band->shape;
        if ((p.stacked && s.window != window) || column < band->left || column > band->right ||
            row < band->firstRow || row > band->lastRow)
            continue;
        int line = row - band->firstRow;
        if (line < band->lines) {
            at.y =
                std::min<LONG>(s.lineTop + line * s.linePitch + s.linePitch / 2, s.rect.bottom - 1);
        } else {
            at.y = s.rect.bottom - 1;
            below = s.colour;
        }
        break;
    }
    at.x = std::clamp<LONG>(at.x, 0, surface.Width() - 1);
    at.y = std::clamp<LONG>(at.y, 0, surface.Height() - 1);
    p.grid.SetPixelOf(column, row, at);
    p.grid.Put(column, row, u' ', RGB(0, 0, 0), below.value_or(surface.FilledColour(at.x, at.y)),
               CellPlain);
}

void PlaceInversion(Placing &p, const Inversion &inversion)
{
    RECT r;
    if (!IntersectRect(&r, &inversion.rect, &inversion.clip))
        return;
    p.window = inversion.window;
    auto [left, right] = CentredSpan(r.left, r.right, p.block.width, p.Columns());
    auto [top, bottom] = CentredSpan(r.top, r.bottom, p.block.height, p.Rows());
    if (p.BandAt(r.left, r.top)) {
        top = p.RowAt(r.left, r.top);
        bottom = p.RowAt(r.left, r.bottom - 1);
        if (top < 0 || bottom < 0)
            return;
    }
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            if (p.Mine(column, row))
                p.grid.SetAttributes(column, row, p.grid.At(column, row).attributes ^ CellReverse);
}

} // namespace

CellGrid RenderCells(const Surface &surface, CellBlock block, const std::vector<CellWindow> &stack)
{
    block.width = std::max(block.width, 1);
    block.height = std::max(block.height, 1);
    CellGrid grid(std::max(surface.Width() / block.width, 1),
                  std::max(surface.Height() / block.height, 1), block);
    Placing p{surface, block, grid, {}};
    p.owners.assign(static_cast<size_t>(grid.Width()) * grid.Height(), 0);
    StackWindows(p, stack);
    FindBands(p);
    for (int row = 0; row < grid.Height(); ++row)
        for (int column = 0; column < grid.Width(); ++column)
            StandFor(p, column, row, stack);
    const auto &shapes = surface.Shapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape &shape = shapes[i];
        p.owner = static_cast<int>(i) + 1;
        p.window = shape.window;
        switch (shape.kind) {
        case ShapeKind::Frame:
            PlaceFrame(p, shape);
            break;
        case ShapeKind::Button:
            PlaceFrame(p, shape, Brackets::ClaimOnly);
            break;
        case ShapeKind::Check:
            PlaceCheck(p, shape);
            break;
        case ShapeKind::ScrollBar:
            PlaceScrollBar(p, shape);
            break;
        case ShapeKind::Icon:
            PlaceIcon(p, shape);
            break;
        case ShapeKind::Lines:
            break; // placed the lines' runs above
        }
    }
    std::vector<RunPlace> places;
    places.reserve(surface.Runs().size());
    for (const TextRun &run : surface.Runs()) {
        p.window = run.window;
        places.push_back(Locate(p, run));
    }
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].row >= 0) {
            p.window = places[i].window;
            PlaceRun(p, surface.Runs()[i], places[i], places);
        }
    for (size_t i = 0; i < shapes.size(); ++i) {
        p.owner = static_cast<int>(i) + 1;
        p.window = shapes[i].window;
        if (shapes[i].kind == ShapeKind::Button)
            PlaceFrame(p, shapes[i], Brackets::OnBlanks);
    }
    for (const Inversion &inversion : surface.Inversions())
        PlaceInversion(p, inversion);
    const Caret &caret = surface.GetCaret();
    CellCaret cells;
    cells.visible = caret.visible;
    cells.position =
        CellOfPixel(POINT{caret.position.x, caret.position.y + caret.height / 2}, block);
    if (p.stacked && grid.Contains(cells.position.x, cells.position.y))
        p.window =
            p.windows[static_cast<size_t>(cells.position.y) * p.Columns() + cells.position.x];
    while (cells.visible && p.Claimed(cells.position.x, cells.position.y))
        ++cells.position.x;
    grid.SetCaret(cells);
    return grid;
}

POINT CellOfPixel(POINT pixel, CellBlock block)
{
    auto floorDiv = [](LONG a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return POINT{floorDiv(pixel.x, std::max(block.width, 1)),
                 floorDiv(pixel.y, std::max(block.height, 1))};
}

POINT PixelOfCell(POINT cell, CellBlock block)
{
    return POINT{cell.x * block.width + block.width / 2, cell.y * block.height + block.height / 2};
}

CellBlock DialogCellBlock()
{
    CellBlock block;
    // A DC of the whole screen: no window to place.
    HDC dc = gdi::OpenWindowDC(nullptr, gdi::DcArea::Window, nullptr, nullptr);
    if (!dc)
        return block;
    LOGFONTW font{};
    font.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    CopyUnits(font.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    static const char16_t Letters[] = u"abcdefghijklmnopqrstuvwxyz ";
    SIZE size{};
    TEXTMETRICW metrics{};
    if (GetTextExtentPoint32W(dc, Letters, 27, &size) && GetTextMetricsW(dc, &metrics)) {
        block.width = std::max<int>(size.cx / 27, 1);
        block.height = std::max<int>(metrics.tmHeight, 1);
    }
    SelectObject(dc, old);
    DeleteObject(made);
    gdi::CloseWindowDC(dc);
    return block;
}

} // namespace wce
