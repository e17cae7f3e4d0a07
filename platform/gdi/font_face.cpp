#include "gdi/font_face.h"

#include "device/device.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <tuple>

namespace wce::gdi
{

// Owns the FreeType face and closes it on destruction; a face that was never opened stays null and
// is skipped.
struct FontFace::Handles {
    FT_Face face = nullptr;
    ~Handles()
    {
        if (face)
            FT_Done_Face(face);
    }
};

namespace
{

constexpr const char *RegularFile = "tahoma.ttf";
constexpr const char *BoldFile = "tahomabd.ttf";
// Where Debian's fonts-wine puts them.
constexpr const char *FontDirs[] = {"/usr/share/wine/fonts", "/usr/lib/wine/fonts"};
// 8 * 96 / 72 is 10.67, rounded to 11.
constexpr int DefaultEm = 11; // 8 points at 96 pixels per inch

FT_Library Library()
{
    // FreeType starts once, on first use. Callers get no null to check for, since a failed start
    // aborts.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            std::fprintf(stderr, "ferrowyn: FreeType does not start\n");
            std::abort();
        }
        return made;
    }();
    return library;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindFile(const char *name)
{
    // The environment's directory goes first, but a file missing there is still looked for in the
    // fixed ones. An empty result means it was found nowhere.
    if (const char *dir = std::getenv("FERROWYN_FONT_DIR"); dir && *dir) {
        std::string path = std::string(dir) + "/" + name;
        if (Exists(path))
            return path;
    }
    for (const char *dir : FontDirs) {
        std::string path = std::string(dir) + "/" + name;
        if (Exists(path))
            return path;
    }
    return {};
}

// Rounds to the nearest pixel by adding half the divisor: 1100 units at 11 pixels and 2048 units
// per em give (12100 + 1024) / 2048 = 6.
int Scale(long units, int pixels, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    long long product = static_cast<long long>(units) * pixels;
    return static_cast<int>((product + unitsPerEm / 2) / unitsPerEm);
}

} // namespace

FontSmoothing Smoothing()
{
    return device::NumberSetting("fontsmoothing", 0, 1, 0) == 1 ? FontSmoothing::On
                                                                : FontSmoothing::Off;
}

// Defaulted here because destroying the handles needs their complete type.
FontFace::~FontFace() = default;

std::string FontFace::RegularFilePath()
{
    static const std::string path = FindFile(RegularFile);
    return path;
}

const FontFace &FontFace::For(const LOGFONTW &font)
{
    bool bold = font.lfWeight >= FW_BOLD;
    static std::map<std::tuple<bool, LONG, LONG>, std::unique_ptr<FontFace>> faces;
    LONG height = font.lfHeight;
    LONG width = font.lfWidth < 0 ? -font.lfWidth : font.lfWidth;
    auto key = std::make_tuple(bold, height, width);
    if (auto found = faces.find(key); found != faces.end())
        return *found->second;

    std::string path = FindFile(bold ? BoldFile : RegularFile);
    if (path.empty())
        path = RegularFilePath();
    std::unique_ptr<FontFace> made(new FontFace);
    made->m_handles = std::make_unique<Handles>();
    // Nothing can be drawn or measured without it: the start cannot go on.
    if (path.empty()) {
        std::fprintf(stderr,
                     "ferrowyn: the device's font %s is missing: install Debian's fonts-wine "
                     "package (exit code 3)\n",
                     bold ? BoldFile : RegularFile);
        std::exit(3);
    }
    if (FT_New_Face(Library(), path.c_str(), 0, &made->m_handles->face) != 0) {
        std::fprintf(stderr,
                     "ferrowyn: the device's font %s cannot be read: install Debian's fonts-wine "
                     "package again, or name a folder holding a sound one with FERROWYN_FONT_DIR "
                     "(exit code 3)\n",
                     path.c_str());
        std::exit(3);
    }
    FT_Face face = made->m_handles->face;
    int unitsPerEm = face->units_per_EM;
    long winAscent = face->ascender;
    long winDescent = -face->descender;
    long averageUnits = 0;
    if (auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
        averageUnits = os2->xAvgCharWidth;
    }
    int em = DefaultEm;
    if (height < 0)
        em = static_cast<int>(-height);
    else if (height > 0 && winAscent + winDescent > 0)
        em = static_cast<int>((height * unitsPerEm + (winAscent + winDescent) / 2) /
                              (winAscent + winDescent));
    if (em < 1)
        em = 1;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    made->m_pixelSize = em;
    FontMetrics &m = made->m_metrics;
    m.ascent = Scale(winAscent, em, unitsPerEm);
    m.descent = Scale(winDescent, em, unitsPerEm);
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - em;
    m.averageWidth = Scale(averageUnits, em, unitsPerEm);
    // The widest glyph's box: the face's bounding box across.
    m.maxWidth = Scale(face->bbox.xMax - face->bbox.xMin, em, unitsPerEm);
    // A width scales the face horizontally so that its average comes out
    // as that width; one more than a hundred times the height is ignored.
    if (width > 0 && m.averageWidth > 0 && m.height > 0 &&
        (width + m.height - 1) / m.height <= 100 && width != m.averageWidth) {
        double ratio = static_cast<double>(width) / m.averageWidth;
        // In 16.16 as the rasterizer takes it: the whole part, then the
        // fraction in 65,535ths.
        auto whole = static_cast<long>(ratio);
        auto fraction = static_cast<unsigned long>((ratio - whole) * 0xFFFF);
        made->m_scaleX = static_cast<long>((static_cast<unsigned long>(whole) << 16) | fraction);
        FT_Matrix matrix{made->m_scaleX, 0, 0, 0x10000};
        FT_Set_Transform(face, &matrix, nullptr);
        m.averageWidth = static_cast<int>(width);
        m.maxWidth = static_cast<int>(std::floor(m.maxWidth * ratio + 0.5));
    }
    const FontFace &kept = *made;
    faces.emplace(key, std::move(made));
    return kept;
}

const Glyph &FontFace::GlyphOf(char16_t ch) const
{
    if (auto found = m_glyphs.find(ch); found != m_glyphs.end())
        return found->second;
    Glyph glyph;
    FT_Face face = m_handles->face;
    // The hinted advance, in whole pixels: what the rasterizer of Windows
    // lays text out with (and Wine, measuring this face with FreeType as
    // here), not the design advance scaled.  A face made narrower or wider
    // scales that advance, then rounds it up to the pixel.
    if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP) !=
        0)
        return m_glyphs.emplace(ch, std::move(glyph)).first->second;
    FT_Pos advance = face->glyph->metrics.horiAdvance;
    if (m_scaleX != 0x10000)
        advance = FT_MulFix(advance, m_scaleX);
    glyph.advance = static_cast<int>((advance + 63) >> 6);
    // The ink, in black and white as the device draws text: from the
    // face's own bitmaps where it has a strike of them at this size (the
    // rasterizer draws those in place of the outline, as Wine does), else
    // from the outline hinted for black and white.  A smoothed face is
    // drawn from its outlines, anti-aliased; so is a face made narrower or
    // wider, whose strike would not fit it.
    bool smooth = Smoothing() == FontSmoothing::On;
    FT_Int32 load = smooth ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (smooth || m_scaleX != 0x10000)
        load |= FT_LOAD_NO_BITMAP;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Char(face, static_cast<FT_ULong>(ch), load) != 0)
        return m_glyphs.emplace(ch, std::move(glyph)).first->second;
    // A strike's glyph carries an advance of its own, which may differ by
    // a pixel from the hinted one; it is drawn at the hinted advance all
    // the same, so that the ink stands where the text is measured (a
    // caret or a selection placed by the widths stands at its letters).
    bool strike = slot->format == FT_GLYPH_FORMAT_BITMAP;
    if (strike ||
        FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        for (int y = 0; y < glyph.rows; ++y) {
            const unsigned char *row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x)
                glyph.coverage[static_cast<size_t>(y) * glyph.width + x] =
                    mono ? ((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0) : row[x];
        }
    }
    return m_glyphs.emplace(ch, std::move(glyph)).first->second;
}

} // namespace wce::gdi
