/*
 * Turns the raw bytes of icon resources into pixels in three steps that a caller chains.
 * ParseIconGroup lists the images a group names, RankForSize orders them by fit, and
 * DecodeIconImage decodes the bytes of one chosen image. Decoding validates the header and the
 * extent of palette, colour rows and mask before it touches a pixel, then fills the colours and,
 * where alpha does not settle transparency, applies the mask. No state is kept between calls, and
 * malformed input yields an empty optional.
 */
#include "resource/icon_image.h"

#include <algorithm>
#include <cstdlib>

namespace wce::resource
{

namespace
{

constexpr size_t kGroupHeader = 6;
constexpr size_t kGroupEntry = 14;
constexpr uint32_t kInfoHeader = 40; // BITMAPINFOHEADER
constexpr int kMaxSide = 256;
constexpr uint32_t kOpaque = 0xFF000000u;

struct BitmapHeader {
    uint32_t headerSize = 0;
    int width = 0;
    int height = 0; // of the image: half of what the header says
    int bitCount = 0;
    uint32_t paletteSize = 0;
};

// Bytes per row, with rows padded to whole 32-bit units. A row of 10 pixels at 24 bits is 240
// bits, (240 + 31) / 32 = 8 units, so 32 bytes rather than 30.
size_t Stride(int width, int bitCount)
{
    return (static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32 * 4;
}

std::optional<BitmapHeader> ReadBitmapHeader(Bytes bytes)
{
    BitmapHeader h;
    auto size = ReadDword(bytes, 0);
    auto width = ReadDword(bytes, 4);
    auto height = ReadDword(bytes, 8);
    auto planes = ReadWord(bytes, 12);
    auto bitCount = ReadWord(bytes, 14);
    auto compression = ReadDword(bytes, 16);
    auto coloursUsed = ReadDword(bytes, 32);
    if (!size || !width || !height || !planes || !bitCount || !compression || !coloursUsed)
        return std::nullopt;
    // With at least 40 header bytes, all inside the input, the palette offset taken from this size
    // later cannot start past the end.
    if (*size < kInfoHeader || *size > bytes.size() || *planes != 1 || *compression != 0)
        return std::nullopt;
    auto signedWidth = static_cast<int32_t>(*width);
    auto signedHeight = static_cast<int32_t>(*height);
    // The stored height covers colour rows and mask rows together, so it must be even and may
    // reach 512; a stored 64 means a 32-row image. Zero and negative heights are refused, which
    // leaves only the bottom-up row order the decoder assumes.
    if (signedWidth <= 0 || signedWidth > kMaxSide || signedHeight <= 0 ||
        signedHeight > 2 * kMaxSide || signedHeight % 2 != 0)
        return std::nullopt;
    switch (*bitCount) {
    case 1:
    case 4:
    case 8:
        // Zero colours used means the full palette for the depth, such as 16 entries at 4 bits. A
        // larger count than the depth can index is refused.
        h.paletteSize = *coloursUsed ? *coloursUsed : (1u << *bitCount);
        if (h.paletteSize > (1u << *bitCount))
            return std::nullopt;
        break;
    case 24:
    case 32:
        h.paletteSize = 0; // a palette given for these is only a hint
        break;
    default:
        return std::nullopt;
    }
    h.headerSize = *size;
    h.width = signedWidth;
    h.height = signedHeight / 2;
    h.bitCount = *bitCount;
    return h;
}

// Palette entries are four bytes in the order blue, green, red and an ignored fourth, so alpha is
// always forced to opaque here.
uint32_t PaletteColour(Bytes palette, uint32_t index)
{
    size_t at = size_t{index} * 4;
    if (at + 4 > palette.size())
        return kOpaque; // an index past the palette draws black
    return kOpaque | (uint32_t{palette[at + 2]} << 16) | (uint32_t{palette[at + 1]} << 8) |
           palette[at];
}

// Reads pixel x of one stored row as 0xAARRGGBB. Only the 32-bit case can carry alpha, and it sets
// hasAlpha on the first nonzero alpha byte but never clears it, so one flag gathers the answer for
// the whole image.
uint32_t ColourAt(const BitmapHeader &h, Bytes row, Bytes palette, int x, bool &hasAlpha)
{
    size_t bit = static_cast<size_t>(x) * static_cast<size_t>(h.bitCount);
    switch (h.bitCount) {
    case 1:
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
        return PaletteColour(palette, (row[bit / 8] >> (7 - bit % 8)) & 1);
    case 4:
        // The even pixel of each pair is the high nibble: x = 2 starts at bit 8 and takes the high
        // half of byte 1, x = 3 the low half.
        return PaletteColour(palette, (row[bit / 8] >> (bit % 8 == 0 ? 4 : 0)) & 0xF);
    case 8:
        return PaletteColour(palette, row[bit / 8]);
    case 24: {
        const uint8_t *p = &row[bit / 8];
        return kOpaque | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    default: {
        const uint8_t *p = &row[bit / 8];
        if (p[3] != 0)
            hasAlpha = true;
        return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    }
}

} // namespace

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(Bytes bytes)
{
    auto reserved = ReadWord(bytes, 0);
    auto type = ReadWord(bytes, 2);
    auto count = ReadWord(bytes, 4);
    if (!reserved || !type || !count || *reserved != 0 || *type != 1)
        return std::nullopt;
    // The count was read from bytes 4 and 5, so at least the 6 header bytes exist and the
    // subtraction cannot wrap. Once this passes, every 14-byte entry lies inside the input and the
    // unchecked dereferences below hold.
    if (size_t{*count} * kGroupEntry > bytes.size() - kGroupHeader)
        return std::nullopt;
    std::vector<IconGroupEntry> entries;
    for (size_t i = 0; i < *count; ++i) {
        Bytes e = bytes.subspan(kGroupHeader + i * kGroupEntry, kGroupEntry);
        IconGroupEntry entry;
        entry.width = e[0] ? e[0] : 256;
        entry.height = e[1] ? e[1] : 256;
        entry.colourCount = e[2];
        entry.planes = *ReadWord(e, 4);
        entry.bitCount = *ReadWord(e, 6);
        entry.bytesInRes = *ReadDword(e, 8);
        entry.imageId = *ReadWord(e, 12);
        entries.push_back(entry);
    }
    return entries;
}

std::vector<IconGroupEntry> RankForSize(std::vector<IconGroupEntry> entries, int width, int height)
{
    auto distance = [&](const IconGroupEntry &e) {
        // Sum of the width and height differences. For 32 by 32, both 48 by 48 and 16 by 16 score
        // 32, and the width rule below then puts 48 first.
        return std::abs(e.width - width) + std::abs(e.height - height);
    };
    // The stable sort keeps directory order among entries that tie on distance, width and bit
    // depth.
    std::stable_sort(entries.begin(), entries.end(), [&](const auto &a, const auto &b) {
        if (distance(a) != distance(b))
            return distance(a) < distance(b);
        if (a.width != b.width)
            return a.width > b.width;
        return a.bitCount > b.bitCount;
    });
    return entries;
}

std::optional<Icon> DecodeIconImage(Bytes bytes)
{
    auto header = ReadBitmapHeader(bytes);
    if (!header)
        return std::nullopt;
    const BitmapHeader &h = *header;
    size_t paletteBytes = size_t{h.paletteSize} * 4;
    size_t colourStride = Stride(h.width, h.bitCount);
    size_t maskStride = Stride(h.width, 1);
    size_t rows = static_cast<size_t>(h.height);
    size_t colourAt = h.headerSize + paletteBytes;
    // The first test must come before the second, whose subtraction would wrap if the palette ran
    // past the end.
    if (colourAt > bytes.size() || colourStride * rows > bytes.size() - colourAt)
        return std::nullopt;
    size_t maskAt = colourAt + colourStride * rows;
    // A 32-bit image may come without a mask and rely on its alpha channel.
    bool hasMask = maskStride * rows <= bytes.size() - maskAt;
    if (!hasMask && h.bitCount != 32)
        return std::nullopt;

    Icon icon;
    icon.width = h.width;
    icon.height = h.height;
    icon.bitsPerPixel = h.bitCount;
    icon.pixels.resize(static_cast<size_t>(h.width) * rows);
    Bytes palette = bytes.subspan(h.headerSize, paletteBytes);
    bool hasAlpha = false;
    for (size_t y = 0; y < rows; ++y) {
        size_t stored = rows - 1 - y; // bottom-up
        Bytes row = bytes.subspan(colourAt + stored * colourStride, colourStride);
        for (int x = 0; x < h.width; ++x)
            icon.pixels[y * h.width + x] = ColourAt(h, row, palette, x, hasAlpha);
    }
    // Real alpha decides transparency by itself, so any mask is ignored. A 32-bit image whose
    // alpha bytes are all zero goes on to the mask pass, as it would otherwise be wholly
    // invisible.
    if (h.bitCount == 32 && hasAlpha)
        return icon;
    for (size_t y = 0; y < rows; ++y) {
        size_t stored = rows - 1 - y;
        for (int x = 0; x < h.width; ++x) {
            uint32_t &pixel = icon.pixels[y * h.width + x];
            bool transparent = false;
            if (hasMask) {
                uint8_t bits = bytes[maskAt + stored * maskStride + static_cast<size_t>(x) / 8];
                transparent = (bits >> (7 - x % 8)) & 1;
            }
            // Masked pixels lose their colour as well as their alpha. The others are forced
            // opaque, which also makes a 32-bit image with neither alpha nor mask fully opaque.
            pixel = transparent ? 0 : (pixel | kOpaque);
        }
    }
    return icon;
}

} // namespace wce::resource
