#include "gdi/surface.h"

#include <algorithm>

namespace wce
{

namespace
{

// An item painted over in more places than this is dropped: it is all
// but gone, and the lists stay short.
constexpr size_t MaxHidden = 16;

bool Encloses(const RECT &outer, const RECT &inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// An empty intersection comes back as all zeros, so callers need just one IsRectEmpty test.
RECT Visible(const RECT &rect, const RECT &clip)
{
    RECT out;
    if (!IntersectRect(&out, &rect, &clip))
        return RECT{0, 0, 0, 0};
    return out;
}

// Needs x and right to be equally long. With x {10, 18}, right {18, 26}, top 5 and height 16 the
// box is {10, 5, 26, 21}, before clipping.
RECT RunBox(const TextRun &run)
{
    if (run.x.empty())
        return RECT{0, 0, 0, 0};
    RECT box{run.x.front(), run.top, run.right.back(), run.top + run.height};
    return Visible(box, run.clip);
}

// True when the item is to go.
template <typename Item> bool Cover(Item &item, const RECT &box, const RECT &fill)
{
    // An item clipped to nothing goes at the next fill, wherever that fill is.
    if (IsRectEmpty(&box) || Encloses(fill, box))
        return true;
    RECT overlap;
    if (!IntersectRect(&overlap, &box, &fill))
        return false;
    if (item.hidden.size() >= MaxHidden)
        return true;
    item.hidden.push_back(overlap);
    return false;
}

// Whether what `later` leaves hidden of `box` is hidden in `earlier` too.
bool HiddenWithin(const std::vector<RECT> &later, const RECT &box, const std::vector<RECT> &earlier)
{
    std::vector<RECT> pieces;
    for (const RECT &r : later) {
        RECT part;
        if (IntersectRect(&part, &r, &box))
            pieces.push_back(part);
    }
    for (const RECT &hole : earlier) {
        if (pieces.empty())
            break;
        std::vector<RECT> rest;
        for (const RECT &piece : pieces)
            SubtractRect(piece, hole, &rest);
        pieces = std::move(rest);
    }
    return pieces.empty();
}

// A shape drawn again in the same place (a field's frame at each repaint
// of the field) paints over the one drawn before: every cell that one
// would take, the later one takes after it.  A pressed button reverses
// its cells, which a released one does not undo.
bool PaintsOver(const Shape &later, const Shape &earlier)
{
    if (later.kind != earlier.kind || !EqualRect(&later.rect, &earlier.rect))
        return false;
    if (later.kind == ShapeKind::Frame && (later.sides & earlier.sides) != earlier.sides)
        return false;
    if (later.kind == ShapeKind::Button && earlier.on && !later.on)
        return false;
    // The later one shows wherever the earlier one still does.
    RECT earlierBox = Visible(earlier.rect, earlier.clip);
    return Encloses(Visible(later.rect, later.clip), earlierBox) &&
           HiddenWithin(later.hidden, earlierBox, earlier.hidden);
}

bool SameRects(const std::vector<RECT> &a, const std::vector<RECT> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const RECT &x, const RECT &y) { return EqualRect(&x, &y) != FALSE; });
}

// The same text drawn again at the same pixels, with the same attributes,
// clip and hidden parts: its characters take the very cells the earlier
// ones took, after them.  A run's characters follow one another from the
// first that shows, so a run that shows more of itself may put them in
// other cells; and one drawn on the background of an opaque one would
// take that background in cells.
bool PaintsOver(const TextRun &later, const TextRun &earlier)
{
    return later.top == earlier.top && later.height == earlier.height &&
           (later.opaque || !earlier.opaque) && EqualRect(&later.clip, &earlier.clip) &&
           EqualRect(&later.bounds, &earlier.bounds) && later.text == earlier.text &&
           later.x == earlier.x && later.right == earlier.right &&
           later.attributes == earlier.attributes && SameRects(later.hidden, earlier.hidden);
}

} // namespace

void SubtractRect(const RECT &rect, const RECT &hole, std::vector<RECT> *out)
{
    RECT cut;
    if (!IntersectRect(&cut, &rect, &hole)) {
        out->push_back(rect);
        return;
    }
    if (cut.top > rect.top)
        out->push_back(RECT{rect.left, rect.top, rect.right, cut.top});
    if (cut.bottom < rect.bottom)
        out->push_back(RECT{rect.left, cut.bottom, rect.right, rect.bottom});
    if (cut.left > rect.left)
        out->push_back(RECT{rect.left, cut.top, cut.left, cut.bottom});
    if (cut.right < rect.right)
        out->push_back(RECT{cut.right, cut.top, rect.right, cut.bottom});
}

// A COLORREF has red in its low byte, a pixel has blue there: RGB(255, 128, 0) is 0x000080FF and
// becomes 0x00FF8000.
uint32_t PixelOf(COLORREF colour)
{
    return (static_cast<uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

COLORREF ColourOfPixel(uint32_t pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

Surface::Surface(int width, int height) : m_width(std::max(width, 1)), m_height(std::max(height, 1))
{
    size_t size = static_cast<size_t>(m_width) * m_height;
    m_pixels.assign(size, PixelOf(RGB(255, 255, 255)));
    m_filled.assign(size, RGB(255, 255, 255));
}

void Surface::Resize(int width, int height)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // The new screen takes the fill colour of the old top left pixel.
    COLORREF colour = m_filled.empty() ? RGB(255, 255, 255) : m_filled.front();
    size_t size = static_cast<size_t>(m_width) * m_height;
    m_pixels.assign(size, PixelOf(colour));
    m_filled.assign(size, colour);
    m_runs.clear();
    m_shapes.clear();
    m_inversions.clear();
    ++m_version;
}

void Surface::Fill(const RECT &rect, COLORREF colour)
{
    RECT r = Visible(rect, RECT{0, 0, m_width, m_height});
    if (IsRectEmpty(&r))
        return;
    uint32_t pixel = PixelOf(colour);
    for (LONG y = r.top; y < r.bottom; ++y) {
        std::fill_n(m_pixels.begin() + static_cast<long>(Index(r.left, y)), r.right - r.left,
                    pixel);
        std::fill_n(m_filled.begin() + static_cast<long>(Index(r.left, y)), r.right - r.left,
                    colour);
    }
    std::erase_if(m_runs, [&](TextRun &run) { return Cover(run, RunBox(run), r); });
    std::erase_if(m_shapes, [&](Shape &shape) {
        // A band of lines is where its lines stand, whatever is painted in
        // it: only a fill over all of it takes it away.
        if (shape.kind == ShapeKind::Lines)
            return Encloses(r, Visible(shape.rect, shape.clip));
        // A fill inside a frame leaves its outline alone.
        if (shape.kind == ShapeKind::Frame || shape.kind == ShapeKind::Button) {
            RECT inner = shape.rect;
            InflateRect(&inner, -1, -1);
            if (Encloses(inner, r))
                return false;
        }
        return Cover(shape, Visible(shape.rect, shape.clip), r);
    });
    std::erase_if(m_inversions, [&](Inversion &inversion) {
        RECT box = Visible(inversion.rect, inversion.clip);
        RECT overlap;
        return IsRectEmpty(&box) || IntersectRect(&overlap, &box, &r);
    });
    ++m_version;
}

void Surface::SetPixel(int x, int y, COLORREF colour)
{
    if (!Contains(x, y))
        return;
    m_pixels[Index(x, y)] = PixelOf(colour);
    ++m_version;
}

void Surface::BlendPixel(int x, int y, COLORREF colour, uint8_t coverage)
{
    if (!Contains(x, y) || coverage == 0)
        return;
    uint32_t &pixel = m_pixels[Index(x, y)];
    auto mix = [coverage](uint32_t under, uint32_t over) {
        // Adding 127 rounds to the nearest value: 200 over 100 at coverage 64 gives 32027 / 255 =
        // 125.
        return (over * coverage + under * (255u - coverage) + 127u) / 255u;
    };
    uint32_t r = mix((pixel >> 16) & 0xFF, GetRValue(colour));
    uint32_t g = mix((pixel >> 8) & 0xFF, GetGValue(colour));
    uint32_t b = mix(pixel & 0xFF, GetBValue(colour));
    pixel = (r << 16) | (g << 8) | b;
    ++m_version;
}

void Surface::InvertPixel(int x, int y)
{
    if (!Contains(x, y))
        return;
    m_pixels[Index(x, y)] ^= 0x00FFFFFFu;
    ++m_version;
}

void Surface::AddRun(TextRun run)
{
    if (IsRectEmpty(&run.clip) || run.text.empty())
        return;
    std::erase_if(m_runs, [&](const TextRun &earlier) { return PaintsOver(run, earlier); });
    m_runs.push_back(std::move(run));
    ++m_version;
}

void Surface::AddShape(Shape shape)
{
    if (IsRectEmpty(&shape.clip))
        return;
    std::erase_if(m_shapes, [&](const Shape &earlier) { return PaintsOver(shape, earlier); });
    m_shapes.push_back(std::move(shape));
    ++m_version;
}

void Surface::ToggleInversion(const Inversion &inversion)
{
    // Both rectangles must match; the same rect under another clip is a separate inversion.
    auto same = std::find_if(m_inversions.begin(), m_inversions.end(), [&](const Inversion &i) {
        return EqualRect(&i.rect, &inversion.rect) && EqualRect(&i.clip, &inversion.clip);
    });
    if (same != m_inversions.end())
        m_inversions.erase(same);
    else if (!IsRectEmpty(&inversion.clip))
        m_inversions.push_back(inversion);
    ++m_version;
}

Surface &TheSurface()
{
    static Surface surface = [] {
        Surface empty(640, 480);
        // Fill also sets m_filled, from which Resize takes the desktop colour later.
        empty.Fill(RECT{0, 0, 640, 480}, GetSysColor(COLOR_BACKGROUND));
        return empty;
    }();
    return surface;
}

void Surface::SetCaret(const Caret &caret)
{
    m_caret = caret;
    ++m_version;
}

} // namespace wce
