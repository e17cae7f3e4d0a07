/*
 * cells.h - the screen as a character display shows it: a grid of cells,
 * each standing for a block of device pixels, drawn from what the surface
 * keeps (surface.h).  RenderCells says how, rule by rule.
 *
 * A character that takes two columns (East Asian wide) occupies its cell
 * and the next one; the second cell is marked as its continuation so a
 * display writes the character once.  The caret of the focused edit field
 * is kept here too, since a terminal shows it as its cursor.
 */
#ifndef WCE_GDI_CELLS_H
#define WCE_GDI_CELLS_H

#include <windows.h>

#include "gdi/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wce
{

struct Cell {
    char32_t ch = U' ';
    COLORREF foreground = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    uint8_t attributes = CellPlain;
    bool continuation = false; // right half of a wide character

    bool operator==(const Cell &) const = default;
};

struct CellCaret {
    bool visible = false;
    POINT position{0, 0}; // cells
};

// How many device pixels one cell stands for.
struct CellBlock {
    int width = 6;
    int height = 13;
};

// A top-level window on the screen (its rectangle and client area in
// screen pixels), as a character display stacks them: every cell the
// rectangle touches is the window's, frame included, over the windows
// below it.
struct CellWindow {
    HWND window = nullptr;
    RECT rect{};
    RECT client{};
};

class CellGrid
{
  public:
    CellGrid(int width, int height, CellBlock block = CellBlock{});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Resize(int width, int height);

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    const Cell &At(int x, int y) const { return m_cells[Index(x, y)]; }

    // Writes one character; returns the number of columns it took (0 when
    // it lies outside the screen).  A wide character that does not fit
    // in the last column becomes a blank.
    int Put(int x, int y, char32_t ch, COLORREF foreground, COLORREF background,
            uint8_t attributes);
    // Changes only the colours and attributes of a cell (reverse video of
    // a focus rectangle, an underline), keeping its character.
    void SetAttributes(int x, int y, uint8_t attributes);
    void Clear(COLORREF background = RGB(255, 255, 255));

    const CellCaret &GetCaret() const { return m_caret; }
    void SetCaret(const CellCaret &caret) { m_caret = caret; }

    // Counts changes, so a display can skip presenting an unchanged screen.
    uint64_t Version() const { return m_version; }

    // The characters of one row, trailing blanks removed, wide characters once.
    std::u32string RowText(int y) const;

    // The pixel a cell stands for: its background is that pixel's, and a
    // click on the cell is a click there.  The centre of the cell's block
    // unless RenderCells says otherwise.
    POINT PixelOf(int x, int y) const;
    void SetPixelOf(int x, int y, POINT pixel);

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
    void BreakWideCharacterAt(int x, int y);

    int m_width;
    int m_height;
    std::vector<Cell> m_cells;
    std::vector<POINT> m_pixels; // empty: every cell stands for its centre
    CellBlock m_block;
    CellCaret m_caret;
    uint64_t m_version = 0;
};

// The number of columns a character takes on the screen: 2 for East Asian
// wide characters, 0 for combining marks, 1 otherwise (control characters too).
int CellWidth(char32_t ch);

// The block a character display gives a cell: the average advance of the
// lower-case letters a-z and the space, what most text is made of, in
// whole pixels (rounded down), and the line height of the dialog font
// (Tahoma at 8 points) at the device's resolution: 5 by 13 at 96 pixels
// per inch.  So a dialog takes about the same cells at any resolution
// (the main dialog some 75 to 79 columns), and its texts and the labels
// of its buttons find the cells they need.
CellBlock DialogCellBlock();

// The surface drawn in cells of `block`; the grid covers the whole surface.
// `stack` lists the top-level windows shown, the topmost first; without it
// every item may take any cell.
CellGrid RenderCells(const Surface &surface, CellBlock block,
                     const std::vector<CellWindow> &stack = {});
// The cell that a pixel lies in, and the pixel at the centre of a cell.
POINT CellOfPixel(POINT pixel, CellBlock block);
POINT PixelOfCell(POINT cell, CellBlock block);

} // namespace wce

#endif
