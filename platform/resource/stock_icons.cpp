/*
 * Draws a fixed table of icons in memory and hands them out by ordinal. The first StockIcon call
 * runs Draw on each table row: ShapeColour gives the ground colour of a pixel, and a 5 by 7
 * pattern is laid over it in ink. Later calls only search the table. The icons belong to a static
 * array, so callers must not free them.
 */
#include "resource/stock_icons.h"

#include <array>
#include <cmath>
#include <memory>

namespace wce::resource
{

namespace
{

constexpr int kSide = 32;
constexpr int kScale = 3; // glyph pattern cells per pixel block

// The top byte is FF in each colour, so even black differs from 0, which means outside the shape.
constexpr uint32_t kRed = 0xFFD01010;
constexpr uint32_t kYellow = 0xFFF0C800;
constexpr uint32_t kBlue = 0xFF1040C0;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr uint32_t kNavy = 0xFF000080;

enum class Shape { Disc, Triangle, Window };

// 5 x 7 patterns of the marks drawn on the icons.
using Pattern = std::array<const char *, 7>;
constexpr Pattern kCross = {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"};
constexpr Pattern kBang = {"..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X.."};
constexpr Pattern kInfo = {"..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."};
constexpr Pattern kQuery = {".XXX.", "X...X", "....X", "...X.", "..X..", ".....", "..X.."};
constexpr Pattern kNone = {".....", ".....", ".....", ".....", ".....", ".....", "....."};

struct StockDrawing {
    uint16_t ordinal;
    Shape shape;
    uint32_t fill;
    const Pattern *mark;
    uint32_t ink;
    char16_t glyph;
};

constexpr StockDrawing kDrawings[] = {
    {32512, Shape::Window, kWhite, &kNone, kBlack, u'A'},    // IDI_APPLICATION
    {32513, Shape::Disc, kRed, &kCross, kWhite, u'X'},       // IDI_HAND
    {32514, Shape::Disc, kBlue, &kQuery, kWhite, u'?'},      // IDI_QUESTION
    {32515, Shape::Triangle, kYellow, &kBang, kBlack, u'!'}, // IDI_EXCLAMATION
    {32516, Shape::Disc, kBlue, &kInfo, kWhite, u'i'},       // IDI_ASTERISK
};

uint32_t ShapeColour(Shape shape, uint32_t fill, int x, int y)
{
    // Measuring from pixel centres makes the shape symmetrical about 16.
    double u = x + 0.5;
    double v = y + 0.5;
    switch (shape) {
    case Shape::Disc: {
        double r = std::hypot(u - kSide / 2.0, v - kSide / 2.0);
        // The disc has radius 15.5, and its outer 1.5 is the black rim.
        if (r > kSide / 2.0 - 0.5)
            return 0;
        return r > kSide / 2.0 - 2.0 ? kBlack : fill;
    }
    case Shape::Triangle: {
        // Apex at the top centre, base along the bottom row.
        double half = (v - 1.0) / (kSide - 2.0) * (kSide / 2.0);
        // `half` is the half-width at this height: at y 15 it is 14.5 / 30 * 16, about 7.7. Rows 0
        // and 31 stay empty.
        double off = std::abs(u - kSide / 2.0);
        if (v < 1.0 || v > kSide - 1.0 || off > half)
            return 0;
        return (off > half - 1.5 || v > kSide - 2.5) ? kBlack : fill;
    }
    case Shape::Window:
        // The window spans columns 2 to 29 and rows 3 to 28, edges in black; rows 4 to 8 are the
        // navy bar and row 9 the grey line.
        if (x < 2 || x >= kSide - 2 || y < 3 || y >= kSide - 3)
            return 0;
        if (x == 2 || x == kSide - 3 || y == 3 || y == kSide - 4)
            return kBlack;
        return y < 9 ? kNavy : (y < 10 ? kGrey : fill);
    }
    return 0;
}

std::unique_ptr<Icon> Draw(const StockDrawing &d)
{
    auto icon = std::make_unique<Icon>();
    icon->width = kSide;
    icon->height = kSide;
    icon->glyph = d.glyph;
    icon->bitsPerPixel = 32;
    icon->pixels.resize(kSide * kSide);
    // Each pattern cell covers 3 by 3 pixels, so the mark is 15 by 21, from column 9 and row 5, or
    // row 8 in the triangle, which is wider lower down.
    int left = (kSide - 5 * kScale + 1) / 2;
    int top = (kSide - 7 * kScale) / 2 + (d.shape == Shape::Triangle ? 3 : 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint32_t colour = ShapeColour(d.shape, d.fill, x, y);
            int px = (x - left) / kScale;
            int py = (y - top) / kScale;
            // The tests against left and top are needed because division rounds toward zero: x 8
            // would give column 0 as well.
            bool inMark = x >= left && y >= top && px < 5 && py < 7 && (*d.mark)[py][px] == 'X';
            if (colour != 0 && inMark)
                colour = d.ink;
            icon->pixels[y * kSide + x] = colour;
        }
    }
    return icon;
}

} // namespace

const Icon *StockIcon(uint16_t ordinal)
{
    // Index i here matches row i of kDrawings; the lookup below relies on it.
    static const auto icons = [] {
        std::array<std::unique_ptr<Icon>, std::size(kDrawings)> drawn;
        for (size_t i = 0; i < drawn.size(); ++i)
            drawn[i] = Draw(kDrawings[i]);
        return drawn;
    }();
    for (size_t i = 0; i < std::size(kDrawings); ++i) {
        if (kDrawings[i].ordinal == ordinal)
            return icons[i].get();
    }
    return nullptr;
}

} // namespace wce::resource
