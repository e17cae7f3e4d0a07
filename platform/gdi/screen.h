/*
 * screen.h - the screen surface: a grid of character cells that GDI draws
 * into and that displays read.  One pixel of the API is one cell.
 *
 * A character that takes two columns (East Asian wide) occupies its cell
 * and the next one; the second cell is marked as its continuation so a
 * display writes the character once.  The caret of the focused edit field
 * is kept here too, since a terminal shows it as its cursor.
 */
#ifndef WCE_GDI_SCREEN_H
#define WCE_GDI_SCREEN_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wce
{

enum CellAttribute : uint8_t {
    CellPlain = 0,
    CellUnderline = 1,
    CellBold = 2,
    CellReverse = 4,
};

struct Cell {
    char32_t ch = U' ';
    COLORREF foreground = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    uint8_t attributes = CellPlain;
    bool continuation = false; // right half of a wide character

    bool operator==(const Cell &) const = default;
};

struct Caret {
    bool visible = false;
    POINT position{0, 0}; // screen cells
};

class Screen
{
  public:
    Screen(int width, int height);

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

    const Caret &GetCaret() const { return m_caret; }
    void SetCaret(const Caret &caret) { m_caret = caret; }

    // Counts changes, so a display can skip presenting an unchanged screen.
    uint64_t Version() const { return m_version; }

    // The characters of one row, trailing blanks removed, wide characters once.
    std::u32string RowText(int y) const;

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
    void BreakWideCharacterAt(int x, int y);

    int m_width;
    int m_height;
    std::vector<Cell> m_cells;
    Caret m_caret;
    uint64_t m_version = 0;
};

// The number of columns a character takes on the screen: 2 for East Asian
// wide characters, 0 for combining marks, 1 otherwise (control characters too).
int CellWidth(char32_t ch);

// The screen every window paints into: 80 by 25 cells until a display
// attached to the window system gives it its own size.
Screen &TheScreen();

} // namespace wce

#endif
