/*
 * Icons through LoadIconW, DestroyIcon and IconFromHandle: the program's
 * own icon, the stock icons, the choice of image from a group, the
 * bitmap depths, and icon resources that are broken.
 */
#include <windows.h>

#include "res/resource.h"
#include "res_builder.h"
#include "resource/icon.h"
#include "resource/module.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

// The program's compiled resources, linked in as bytes. The size needs its own symbol because the
// array is declared without a bound.
extern "C" const unsigned char wce_module_resources[];
extern "C" const unsigned int wce_module_resources_size;

using wce::resource::Icon;
using wce::resource::IconFromHandle;
using namespace restest;

namespace
{

// Pixels are 0xAARRGGBB: the opaque colours start with FF, and a transparent pixel is zero in all
// four bytes.
constexpr uint32_t kTransparent = 0;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kNavy = 0xFF000080;
constexpr uint32_t kAqua = 0xFF00FFFF;
constexpr uint32_t kYellow = 0xFFFFFF00;

// Registers the same bytes on each call. ProgramIconIsShared calls it three times and expects one
// icon handle, so a repeated registration must lead to the same icons.
HINSTANCE ProgramInstance()
{
    return wce::resource::RegisterModule(wce_module_resources, wce_module_resources_size);
}

TEST(Icons, ProgramIconIsTheLargeImageOfItsGroup)
{
    HICON handle = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(IDI_APP));
    ASSERT_NE(handle, nullptr);
    const Icon *icon = IconFromHandle(handle);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    EXPECT_EQ(icon->bitsPerPixel, 4);
    EXPECT_EQ(icon->glyph, u'F') << "initial of the product name";
    // An assertion and not an expectation, so that a short pixel buffer ends the test before the
    // probes index into it.
    ASSERT_EQ(icon->pixels.size(), 32u * 32u);

    // The emblem: a navy disc in an aqua ring, a white F, a yellow spark.
    // The F is not symmetric, so a picture upside down or with its half-bytes
    // swapped does not pass.
    struct Probe {
        // Row 9 of a flipped picture is row 31 - 9 = 22, so upside down the white probe at (16,9)
        // and the navy one at (16,22) would both fail.
        int x, y;
        uint32_t colour;
    } probes[] = {
        {0, 0, kTransparent}, {31, 0, kTransparent}, {0, 31, kTransparent}, {31, 31, kTransparent},
        {0, 16, kAqua},       {16, 0, kAqua},        {5, 16, kNavy},        {16, 9, kWhite},
        {16, 22, kNavy},      {9, 12, kNavy},        {10, 12, kWhite},      {11, 20, kWhite},
        {22, 16, kYellow},    {20, 16, kNavy},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(icon->Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Every pixel is either transparent or an opaque colour.
    for (uint32_t pixel : icon->pixels)
        EXPECT_TRUE(pixel == kTransparent || (pixel >> 24) == 0xFF) << std::hex << pixel;
}

// LoadIconW hands out one handle per icon. DestroyIcon reports success on it but must leave both
// the handle and the next load unchanged.
TEST(Icons, ProgramIconIsShared)
{
    HICON first = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(IDI_APP));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(IDI_APP)), first);
    EXPECT_TRUE(DestroyIcon(first));
    // A shared icon survives DestroyIcon.
    ASSERT_NE(IconFromHandle(first), nullptr);
    EXPECT_EQ(IconFromHandle(first)->width, 32);
    EXPECT_EQ(LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(IDI_APP)), first);
}

TEST(Icons, MissingIcons)
{
    EXPECT_EQ(LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(LoadIconW(ProgramInstance(), u"NoSuchIcon"), nullptr);
    // A null name is the same value as ordinal 0, which names no icon here.
    EXPECT_EQ(LoadIconW(ProgramInstance(), nullptr), nullptr);
    // A module's icon is not a stock icon.
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APP)), nullptr);
    // The stock names are ordinals made by MAKEINTRESOURCE, so the spelled-out macro name must not
    // match.
    EXPECT_EQ(LoadIconW(nullptr, u"IDI_HAND"), nullptr);
    // The address of a live variable that LoadIconW did not return. Both IconFromHandle and
    // DestroyIcon must turn it down, as they do null.
    int notAnIcon = 0;
    EXPECT_EQ(IconFromHandle(reinterpret_cast<HICON>(&notAnIcon)), nullptr);
    EXPECT_EQ(IconFromHandle(nullptr), nullptr);
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(&notAnIcon)));
    EXPECT_FALSE(DestroyIcon(nullptr));
}

// A null instance selects the stock icons. Each is loaded by name and by alias, and both must give
// the same handle; where an icon has no second name, the table repeats the first.
TEST(Icons, StockIcons)
{
    struct StockCase {
        LPCWSTR name;
        LPCWSTR alias;
        char16_t glyph;
    } cases[] = {
        {IDI_HAND, IDI_ERROR, u'X'},
        {IDI_EXCLAMATION, IDI_WARNING, u'!'},
        {IDI_ASTERISK, IDI_INFORMATION, u'i'},
        {IDI_QUESTION, IDI_QUESTION, u'?'},
        {IDI_APPLICATION, IDI_APPLICATION, u'A'},
    };
    // Collects one handle per case. Its final size must equal the number of cases, which fails if
    // two different stock icons share a handle.
    std::set<HICON> distinct;
    for (const StockCase &c : cases) {
        SCOPED_TRACE(static_cast<char>(c.glyph));
        HICON handle = LoadIconW(nullptr, c.name);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(LoadIconW(nullptr, c.name), handle) << "one shared handle";
        EXPECT_EQ(LoadIconW(nullptr, c.alias), handle);
        distinct.insert(handle);
        const Icon *icon = IconFromHandle(handle);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->height, 32);
        EXPECT_EQ(icon->glyph, c.glyph);
        EXPECT_EQ(icon->Pixel(0, 0), kTransparent);
        // Shifting right by 24 leaves the alpha byte, so any opaque colour passes.
        EXPECT_EQ(icon->Pixel(16, 20) >> 24, 0xFFu) << "opaque inside";
        EXPECT_TRUE(DestroyIcon(handle));
        // Compares the Icon pointer itself, so a rebuilt copy at another address would not pass.
        EXPECT_EQ(IconFromHandle(handle), icon) << "stock icons are never destroyed";
    }
    EXPECT_EQ(distinct.size(), std::size(cases));
    // The error icon is red and the information icon blue, where no mark is drawn.
    const Icon *error = IconFromHandle(LoadIconW(nullptr, IDI_HAND));
    const Icon *info = IconFromHandle(LoadIconW(nullptr, IDI_ASTERISK));
    // Red sits in bits 16 to 23 and blue in bits 0 to 7. The limits below leave room for the exact
    // shade to change.
    auto red = [](uint32_t p) { return (p >> 16) & 0xFF; };
    auto blue = [](uint32_t p) { return p & 0xFF; };
    EXPECT_GT(red(error->Pixel(5, 16)), 0xA0u);
    EXPECT_LT(blue(error->Pixel(5, 16)), 0x40u);
    EXPECT_GT(blue(info->Pixel(5, 16)), 0xA0u);
    EXPECT_LT(red(info->Pixel(5, 16)), 0x40u);
}

// --- Icons built here, to reach the decoder's other paths ---------------

// A pixel's colour for the builder: a palette index below 2^bpp, or 0xAARRGGBB.
using Painter = std::function<uint32_t(int x, int y)>;
using Masker = std::function<bool(int x, int y)>; // true: transparent

// Builds an icon image: a 40-byte bitmap header, the palette, the colour rows and, unless withMask
// is false, the one-bit mask rows. Below 8 bits per pixel, paint must return a value under 2^bpp,
// because its bits are ORed into the row without being trimmed and would spill into neighbouring
// pixels.
std::vector<uint8_t> MakeDib(int width, int height, int bpp, const std::vector<uint32_t> &palette,
                             const Painter &paint, const Masker &mask, bool withMask = true)
{
    std::vector<uint8_t> out;
    // Rows are padded to whole DWORDs. 16 pixels at 4 bits are 64 bits, and (64 + 31) / 32 * 4
    // gives 8 bytes; the mask row of the same image takes 16 bits and still fills 4 bytes.
    size_t colourStride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    PutDword(out, 40u);
    PutDword(out, static_cast<uint32_t>(width));
    // An icon's header counts the colour rows and the mask rows together, so the height is
    // doubled. It stays doubled when the mask is left out.
    PutDword(out, static_cast<uint32_t>(height * 2));
    PutWord(out, 1);
    PutWord(out, static_cast<uint16_t>(bpp));
    PutDword(out, 0u); // BI_RGB
    PutDword(out, 0u);
    PutDword(out, 0u);
    PutDword(out, 0u);
    // The palette count lands at byte 32 of the header, where the broken-icon cases overwrite it.
    PutDword(out, static_cast<uint32_t>(palette.size()));
    PutDword(out, 0u);
    // Each palette entry is stored as blue, green, red and a zero byte: 0x102030 becomes 30 20 10
    // 00.
    for (uint32_t c : palette)
        PutDword(out, c & 0xFFFFFF);
    // Bitmap rows are stored bottom up, so the last row of the picture is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourStride);
        for (int x = 0; x < width; ++x) {
            uint32_t v = paint(x, y);
            size_t bit = static_cast<size_t>(x) * bpp;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is shifted
            // by 4 into the upper half and x = 1 by 0 into the lower. From 8 bits up a pixel fills
            // whole bytes, lowest first, which puts blue ahead of green and red.
            if (bpp < 8)
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
            else
                for (int b = 0; b < bpp / 8; ++b)
                    row[bit / 8 + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    if (!withMask)
        return out;
    // The mask is also bottom up, one bit per pixel with the leftmost in 0x80. A set bit means
    // transparent.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride);
        for (int x = 0; x < width; ++x)
            if (mask(x, y))
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// One image for the builders below: side is both width and height, and imageId ties the group's
// record to the image resource of that number.
struct GroupImage {
    int side;
    int bpp;
    uint16_t imageId;
    std::vector<uint8_t> dib;
};

// Writes a 6-byte group header and 14 bytes per image. In a group of one image the type is at byte
// 2, the count at 4 and the image id at 18, the offsets that BrokenIconResourcesLoadNothing
// garbles.
std::vector<uint8_t> MakeGroup(const std::vector<GroupImage> &images)
{
    std::vector<uint8_t> out;
    PutWord(out, 0);
    PutWord(out, 1);
    PutWord(out, static_cast<uint16_t>(images.size()));
    for (const GroupImage &g : images) {
        // Width and height have one byte each, so 256 does not fit and is written as 0.
        out.push_back(static_cast<uint8_t>(g.side == 256 ? 0 : g.side));
        out.push_back(static_cast<uint8_t>(g.side == 256 ? 0 : g.side));
        // The colour count also has one byte: 4 bits give 16, while 8 bits or more are written as
        // 0 because 256 would overflow.
        out.push_back(static_cast<uint8_t>(g.bpp < 8 ? 1 << g.bpp : 0));
        out.push_back(0);
        PutWord(out, 1);
        PutWord(out, static_cast<uint16_t>(g.bpp));
        PutDword(out, static_cast<uint32_t>(g.dib.size()));
        PutWord(out, g.imageId);
    }
    return out;
}

// A module holding the group as icon 1 and its images.
HINSTANCE ModuleWithGroup(const std::vector<GroupImage> &images, std::vector<uint8_t> group = {})
{
    std::vector<SpecEntry> entries;
    for (const GroupImage &g : images)
        entries.push_back({Id(3), Id(g.imageId), 0x0409, g.dib});
    // Type 14 is an icon group and type 3 above a single image. An empty group argument means
    // "build it from the images", so a zero-byte group cannot be made this way.
    entries.push_back({Id(14), Id(1), 0x0409, group.empty() ? MakeGroup(images) : group});
    auto bytes = BuildRes(entries);
    return wce::resource::RegisterModule(bytes.data(), bytes.size());
}

// A null module must not reach LoadIconW, where it would ask for a stock icon instead. A failed
// load comes back as null through IconFromHandle.
const Icon *LoadFirst(HINSTANCE module)
{
    return module ? IconFromHandle(LoadIconW(module, MAKEINTRESOURCEW(1))) : nullptr;
}

const std::vector<uint32_t> kTwoColours = {0x000000, 0xFFFFFF};
// Marks no pixel as transparent; MakeDib still writes the mask rows, all zero.
bool NoMask(int, int)
{
    return false;
}

// A square of one colour. Up to 8 bits the ink is palette index 1, above that the colour itself,
// so both kinds show green.
std::vector<uint8_t> SolidDib(int side, int bpp)
{
    std::vector<uint32_t> palette;
    if (bpp <= 8)
        palette = {0x000000, 0x00FF00};
    uint32_t ink = bpp <= 8 ? 1 : 0x00FF00;
    return MakeDib(
        side, side, bpp, palette, [=](int, int) { return ink; }, NoMask);
}

// The target is 32 by 32. In the tie, 16 and 48 are both 16 away and the larger wins; in the
// nearest case 24 is 8 away and 64 is 32 away. At equal size the greater depth wins, wherever it
// is listed.
TEST(Icons, ChoosesTheImageNearestTheSystemSize)
{
    struct ChoiceCase {
        const char *what;
        std::vector<std::pair<int, int>> images; // side, bits per pixel
        int side;
        int bpp;
    } cases[] = {
        {"exact size among others", {{16, 4}, {32, 4}, {48, 4}}, 32, 4},
        {"exact size listed last", {{48, 8}, {16, 8}, {32, 8}}, 32, 8},
        {"larger wins a tie", {{16, 4}, {48, 4}}, 48, 4},
        {"nearest", {{16, 4}, {24, 4}, {64, 4}}, 24, 4},
        {"more colours at the same size", {{32, 4}, {32, 8}, {32, 1}}, 32, 8},
        {"only a small one", {{16, 4}}, 16, 4},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GroupImage> images;
        // Ids follow the order of the list, so each group record points at its own image.
        uint16_t id = 1;
        for (auto [side, bpp] : c.images)
            images.push_back({side, bpp, id++, SolidDib(side, bpp)});
        const Icon *icon = LoadFirst(ModuleWithGroup(images));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, c.side);
        EXPECT_EQ(icon->bitsPerPixel, c.bpp);
        EXPECT_EQ(icon->glyph, u'A') << "no version block: no product initial";
    }
}

TEST(Icons, DecodesEveryBitmapDepth)
{
    const int side = 16;
    // A diagonal-free pattern that tells rows, columns and bit order apart.
    auto index = [](int x, int y) { return static_cast<uint32_t>((x + 3 * y) % 2); };
    // The transparent edge covers the top row and the right column only, so a mask that is flipped
    // or mirrored gives wrong pixels.
    auto mask = [](int x, int y) { return x == 15 || y == 0; };
    std::vector<uint32_t> palette = {0x102030, 0xA0B0C0};
    for (int bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        // Up to 8 bits the painter returns a palette index, above that the colour. Those colours
        // have a zero top byte, so the 32-bit image has no alpha at all, and the test expects the
        // decoder to take its transparency from the mask.
        Painter paint = [&](int x, int y) {
            uint32_t i = index(x, y);
            return bpp <= 8 ? i : palette[i];
        };
        auto dib =
            MakeDib(side, side, bpp, bpp <= 8 ? palette : std::vector<uint32_t>{}, paint, mask);
        const Icon *icon = LoadFirst(ModuleWithGroup({{side, bpp, 7, dib}}));
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->width, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // At (0,1) the index is (0 + 3) % 2 = 1, giving 0xFFA0B0C0; at (1,1) it is 4 % 2 =
                // 0, giving 0xFF102030. Masked pixels must be zero, with no colour left under
                // them.
                uint32_t want = mask(x, y) ? 0 : (0xFF000000 | palette[index(x, y)]);
                ASSERT_EQ(icon->Pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

// The image ends after its colour rows although the header height still counts mask rows. With
// alpha present it must load anyway, and the half-transparent red must come back unscaled.
TEST(Icons, ThirtyTwoBitAlphaNeedsNoMask)
{
    auto dib = MakeDib(
        8, 8, 32, {}, [](int x, int) { return x < 4 ? 0x80FF0000u : 0x00000000u; }, NoMask, false);
    const Icon *icon = LoadFirst(ModuleWithGroup({{8, 32, 2, dib}}));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Pixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(icon->Pixel(7, 7), 0u);
}

// One kind of damage. The function gets a sound image and a sound group and may change either in
// place.
struct BrokenIconCase {
    const char *what;
    std::function<void(std::vector<uint8_t> &dib, std::vector<uint8_t> &group)> garble;
};

TEST(Icons, BrokenIconResourcesLoadNothing)
{
    // The sound image has 296 bytes: 40 of header, 64 of palette, 128 of colour rows and 64 of
    // mask. The colour cut therefore leaves 100 of 128 bytes, and the mask cut loses a single
    // padding byte, which must already be refused. In the header, width is at byte 4, height at 8,
    // depth at 14, compression at 16 and palette count at 32.
    const BrokenIconCase cases[] = {
        {"group counts more images than it holds", [](auto &, auto &g) { g[4] = 9; }},
        {"group of cursors", [](auto &, auto &g) { g[2] = 2; }},
        {"group cut short", [](auto &, auto &g) { g.resize(10); }},
        {"group names a missing image", [](auto &, auto &g) { g[18] = 99; }},
        {"no images in the group", [](auto &, auto &g) { g[4] = 0; }},
        {"PNG image",
         [](auto &d, auto &) {
             // Just the eight-byte PNG signature, with no picture after it.
             d.assign({0x89, 'P', 'N', 'G', 13, 10, 26, 10});
         }},
        {"five bits per pixel", [](auto &d, auto &) { d[14] = 5; }},
        {"compressed", [](auto &d, auto &) { d[16] = 2; }},
        {"zero width", [](auto &d, auto &) { PutDword(d, 4, 0u); }},
        {"negative width", [](auto &d, auto &) { PutDword(d, 4, 0xFFFFFFF0u); }},
        {"odd height", [](auto &d, auto &) { PutDword(d, 8, 31u); }},
        {"width beyond 256", [](auto &d, auto &) { PutDword(d, 4, 4096u); }},
        {"header size past the end", [](auto &d, auto &) { PutDword(d, 0, 0x7FFFFFFFu); }},
        {"header size too small", [](auto &d, auto &) { PutDword(d, 0, 12u); }},
        {"palette larger than the depth allows", [](auto &d, auto &) { PutDword(d, 32, 17u); }},
        {"palette size near 4 G", [](auto &d, auto &) { PutDword(d, 32, 0xFFFFFFFFu); }},
        {"colour bits cut short", [](auto &d, auto &) { d.resize(40 + 64 + 100); }},
        {"mask cut short", [](auto &d, auto &) { d.pop_back(); }},
        {"header only", [](auto &d, auto &) { d.resize(40); }},
        {"nothing", [](auto &d, auto &) { d.clear(); }},
    };
    for (const BrokenIconCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> palette(16, 0x808080);
        auto dib = MakeDib(
            16, 16, 4, palette, [](int, int) { return 3u; }, NoMask);
        std::vector<GroupImage> images = {{16, 4, 5, dib}};
        auto group = MakeGroup(images);
        // The group is built before the damage, so its record keeps the size of the sound image
        // even where the image is cut or emptied.
        c.garble(images[0].dib, group);
        HINSTANCE module = ModuleWithGroup(images, group);
        // The damage stays inside the entries' data and the .res container around them is well
        // formed, so the module must register and only the icon load may fail.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(1)), nullptr);
    }
}

// A version node: length, value length, type, key, value, children, DWORD aligned.
std::vector<uint8_t> VersionNode(const std::u16string &key, const std::u16string *text,
                                 const std::vector<std::vector<uint8_t>> &children)
{
    // The node is built at offset 0 of its own buffer. Its padding stays right inside a parent
    // because the parent is DWORD aligned wherever a child is appended.
    std::vector<uint8_t> out;
    PutWord(out, 0); // length, filled in below
    // For text the value length counts characters, including the closing zero, and not bytes:
    // "Zeta" gives 5. A node without a value has 0.
    PutWord(out, static_cast<uint16_t>(text ? text->size() + 1 : 0));
    PutWord(out, 1);
    for (char16_t c : key)
        PutWord(out, c);
    PutWord(out, 0);
    PadDword(out);
    if (text) {
        for (char16_t c : *text)
            PutWord(out, c);
        PutWord(out, 0);
        PadDword(out);
    }
    for (const auto &child : children) {
        out.insert(out.end(), child.begin(), child.end());
        PadDword(out);
    }
    // The length is known only now and covers the key, value, children and padding. It has 16
    // bits, so a node must stay below 65536 bytes.
    out[0] = static_cast<uint8_t>(out.size() & 0xFF);
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    return out;
}

// Built from the inside out, since each parent copies its finished children. The table key is
// language 0409 and code page 04b0 (Unicode) in hexadecimal.
std::vector<uint8_t> VersionWithProduct(const std::u16string &product)
{
    auto value = VersionNode(u"ProductName", &product, {});
    auto table = VersionNode(u"040904b0", nullptr, {value});
    auto strings = VersionNode(u"StringFileInfo", nullptr, {table});
    return VersionNode(u"VS_VERSION_INFO", nullptr, {strings});
}

// The glyph is the product name's first character in upper case. A blank, a missing name or a
// damaged version block gives 'A', and the icon itself must still load.
TEST(Icons, GlyphIsTheInitialOfTheProductName)
{
    struct GlyphCase {
        const char *what;
        std::function<std::vector<uint8_t>()> version;
        char16_t glyph;
    } cases[] = {
        {"lower-case name", [] { return VersionWithProduct(u"zeta tool"); }, u'Z'},
        {"name starting with a blank", [] { return VersionWithProduct(u" x"); }, u'A'},
        {"empty name", [] { return VersionWithProduct(u""); }, u'A'},
        {"block cut short",
         [] {
             // The whole block is 144 bytes, so 72 remain while the root's length still says 144.
             auto v = VersionWithProduct(u"Zeta");
             v.resize(v.size() / 2);
             return v;
         },
         u'A'},
        {"root ending before its children",
         [] {
             auto v = VersionWithProduct(u"Zeta");
             // The root's header takes 6 bytes and its 15-character key with the closing zero 32;
             // 38 is padded to 40. The high length byte is already 0, as the block is 144 bytes,
             // so changing the low byte is enough.
             v[0] = 40; // the root now ends right after its key
             return v;
         },
         u'A'},
    };
    std::vector<uint32_t> palette(16, 0x808080);
    auto dib = MakeDib(
        16, 16, 4, palette, [](int, int) { return 1u; }, NoMask);
    for (const GlyphCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Type 16 is the version resource, from which the glyph is taken.
        auto bytes = BuildRes({{Id(3), Id(1), 0x0409, dib},
                               {Id(14), Id(1), 0x0409, MakeGroup({{16, 4, 1, dib}})},
                               {Id(16), Id(1), 0x0409, c.version()}});
        HINSTANCE module = wce::resource::RegisterModule(bytes.data(), bytes.size());
        const Icon *icon = LoadFirst(module);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->glyph, c.glyph);
    }
}

TEST(Icons, ABrokenBestImageFallsBackToTheNextOne)
{
    std::vector<uint32_t> palette(16, 0x808080);
    auto good = MakeDib(
        16, 16, 4, palette, [](int, int) { return 1u; }, NoMask);
    auto broken = MakeDib(
        32, 32, 4, palette, [](int, int) { return 1u; }, NoMask);
    // Keeps the header and 10 bytes of the palette. The group still lists a 32 by 32 image, the
    // best match, so the failure comes when it is decoded and a width of 16 proves the fallback.
    broken.resize(50);
    const Icon *icon = LoadFirst(ModuleWithGroup({{32, 4, 1, broken}, {16, 4, 2, good}}));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 16);
}

} // namespace
