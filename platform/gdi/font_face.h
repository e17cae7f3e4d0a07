/*
 * font_face.h - the device's fonts: a TrueType face measured and drawn
 * with FreeType at the pixel size a LOGFONT asks for.
 *
 * The device has one family, the free Tahoma-metric face that Debian's
 * fonts-wine package installs (tahoma.ttf and tahomabd.ttf; Wine draws the
 * Win32 build with the same files, so both platforms measure alike).  Every
 * face name maps to it; a weight of FW_BOLD or more takes the bold file.
 * The files are found at run time, once per process.  FERROWYN_FONT_DIR
 * names another folder holding files of those names.
 *
 * Heights follow Windows: a negative lfHeight is the em size in pixels, a
 * positive one the cell height (ascent plus descent of the OS/2 table's
 * Windows metrics), zero the default of 8 points at 96 pixels per inch.
 * A width (lfWidth, of either sign) other than 0 stretches the face across
 * so that its average width, the OS/2 table's, is that width: the glyphs
 * are hinted at the em size, then scaled horizontally; each advance is the
 * hinted one scaled and rounded up to the pixel, the maximum width scaled
 * and rounded.  So a LOGFONT 16 high, bold and 7 wide (desktop Windows'
 * System font) is Tahoma Bold narrowed from its average of 9 to 7.
 * An advance is the glyph's hinted advance in whole pixels, as Windows'
 * rasterizer gives it (and Wine, which hints the same file with FreeType):
 * Tahoma at 8 points, 96 pixels per inch, measures A-Z a-z as 330 pixels
 * and so has dialog base units of 6 by 13.  The glyphs are drawn in
 * black and white, as the device draws text: where the face has a strike
 * of its own bitmaps at the size (fonts-wine's Tahoma has them at most
 * sizes from 8 to 16 pixels per em, 11 among them), from those, as the
 * rasterizer draws them in place of the outline and Wine draws this face
 * too; otherwise (a size without a strike, a character the strike lacks, a
 * face made narrower or wider, which a strike would not fit) from the
 * outline hinted for black and white.  Every glyph, a strike's too, is
 * drawn at the hinted advance above, so a run's ink stands where it is
 * measured (a strike's own advances differ by a pixel here and there;
 * Wine measures by the hinted advances and spaces the ink by the
 * strike's, so a caret placed by the widths stands off its letters
 * there).  With `fontsmoothing=1` in device.conf the glyphs are
 * drawn from their outlines, hinted and anti-aliased instead (a glyph
 * keeps the look it was first drawn with).
 */
#ifndef WCE_GDI_FONT_FACE_H
#define WCE_GDI_FONT_FACE_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace wce::gdi
{

enum class FontSmoothing { Off, On };
// The device's setting: Off unless device.conf says fontsmoothing=1.
FontSmoothing Smoothing();

struct FontMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int averageWidth = 0; // the OS/2 table's average, scaled
    int maxWidth = 0;     // the face's bounding box across, scaled
};

// A rendered glyph: 8-bit coverage, `left` and `top` from the pen position
// on the baseline (top upwards).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

class FontFace
{
  public:
    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    const FontMetrics &Metrics() const { return m_metrics; }
    int PixelSize() const { return m_pixelSize; }
    int Advance(char16_t ch) const { return GlyphOf(ch).advance; }
    const Glyph &GlyphOf(char16_t ch) const;

    // The face of a LOGFONT, made once and kept for the process.
    static const FontFace &For(const LOGFONTW &font);
    // The path of the regular face's file, or empty when there is none.
    static std::string RegularFilePath();

  private:
    FontFace() = default;
    struct Handles;
    std::unique_ptr<Handles> m_handles;
    int m_pixelSize = 0;
    long m_scaleX = 0x10000; // the horizontal scale a LOGFONT's width asks for, 16.16
    FontMetrics m_metrics;
    mutable std::unordered_map<char16_t, Glyph> m_glyphs;
};

} // namespace wce::gdi

#endif
