/*
 * surface.h - the screen surface that GDI draws into and displays read: a
 * plain buffer of device pixels (0x00RRGGBB, row by row), which a window
 * display can show as it stands.
 *
 * Beside the pixels it keeps what a character display needs to draw the
 * same screen in cells (cells.h): the text runs drawn, each with the pixel
 * position of every character, its font's attributes and its clip
 * rectangle; the shapes that box characters stand for (frames, push
 * buttons, check boxes, scroll bars, icons) and the bands of lines a list
 * draws its rows in; the focus rectangles; and the colour each pixel was
 * last filled with, text left out.  Each item remembers the top-level
 * window it was drawn in, so a display can give each window the cells it
 * covers.  Whatever a later
 * fill paints over is taken away or hidden where it is covered, and what
 * is drawn again in its place takes its place, so the lists hold only
 * what can still be seen.
 *
 * The caret of the focused edit field is kept here too, since a terminal
 * shows it as its cursor.
 */
#ifndef WCE_GDI_SURFACE_H
#define WCE_GDI_SURFACE_H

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

struct TextRun {
    std::u16string text;
    std::vector<int> x;              // left pixel of each character
    std::vector<int> right;          // and the pixel after its advance
    std::vector<uint8_t> attributes; // CellAttribute of each character
    int top = 0;                     // the line's top pixel
    int height = 0;                  // and its height
    COLORREF foreground = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    bool opaque = false;
    RECT clip{};              // where it may show
    RECT bounds{};            // the client area of its top-level window
    HWND window = nullptr;    // that top-level window (none: the screen's DC)
    std::vector<RECT> hidden; // painted over since
};

// Lines: the band `rect` in which lines of text stand `linePitch` pixels
// apart from `lineTop` down, as a list draws its rows (a character display
// gives each line a row of cells, one under the other).
enum class ShapeKind { Frame, Button, Check, ScrollBar, Icon, Lines };

struct Shape {
    ShapeKind kind = ShapeKind::Frame;
    RECT rect{};
    RECT clip{};
    UINT sides = BF_RECT;  // Frame: the sides drawn
    bool on = false;       // Check: ticked; Button: held down
    bool emphasis = false; // Button: the default push button, its text bold in cells
    int thumbTop = 0;      // ScrollBar: the thumb's pixels
    int thumbBottom = 0;
    int arrow = 0;                  // ScrollBar: the height of each arrow button
    char16_t glyph = u' ';          // Icon: the character it stands as
    int lineTop = 0;                // Lines: the first line's top pixel
    int linePitch = 0;              // and the pixels from one line to the next
    COLORREF colour = RGB(0, 0, 0); // Lines: the colour below the lines
    HWND window = nullptr;
    std::vector<RECT> hidden;
};

struct Inversion {
    RECT rect{};
    RECT clip{};
    HWND window = nullptr;
};

struct Caret {
    bool visible = false;
    POINT position{0, 0}; // screen pixels
    int height = 0;
};

class Surface
{
  public:
    Surface(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Resize(int width, int height);
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    uint32_t Pixel(int x, int y) const { return m_pixels[Index(x, y)]; }
    const uint32_t *Pixels() const { return m_pixels.data(); }
    COLORREF FilledColour(int x, int y) const { return m_filled[Index(x, y)]; }

    // `rect` must lie inside the surface.  Whatever it covers completely
    // is dropped from the lists; what it covers in part is hidden there.
    void Fill(const RECT &rect, COLORREF colour);
    void SetPixel(int x, int y, COLORREF colour);
    void BlendPixel(int x, int y, COLORREF colour, uint8_t coverage);
    void InvertPixel(int x, int y);

    // A run or shape drawn again where an earlier one lies, showing
    // wherever that one still shows (the same text at the same pixels,
    // the same kind of shape in the same rectangle, a frame with at least
    // its sides), takes its place: repainting the same screen keeps the
    // lists as long as they were.
    void AddRun(TextRun run);
    void AddShape(Shape shape);
    // Like the XOR of a focus rectangle: the same one again takes it away.
    void ToggleInversion(const Inversion &inversion);

    const std::vector<TextRun> &Runs() const { return m_runs; }
    const std::vector<Shape> &Shapes() const { return m_shapes; }
    const std::vector<Inversion> &Inversions() const { return m_inversions; }

    const Caret &GetCaret() const { return m_caret; }
    void SetCaret(const Caret &caret);

    // Counts changes, so a display can skip presenting an unchanged screen.
    uint64_t Version() const { return m_version; }

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }

    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    std::vector<COLORREF> m_filled;
    std::vector<TextRun> m_runs;
    std::vector<Shape> m_shapes;
    std::vector<Inversion> m_inversions;
    Caret m_caret;
    uint64_t m_version = 0;
};

uint32_t PixelOf(COLORREF colour);
COLORREF ColourOfPixel(uint32_t pixel);

// `rect` less `hole`, as up to four rectangles appended to `out`.
void SubtractRect(const RECT &rect, const RECT &hole, std::vector<RECT> *out);

// The screen every window paints into.  Until a display gives it its size
// it is 640 by 480 pixels, in the desktop's colour.
Surface &TheSurface();

} // namespace wce

#endif
