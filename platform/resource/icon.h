/*
 * icon.h - icons as the layer's drawing code sees them.
 *
 * An HICON from LoadIconW names one decoded image: its size, its pixels
 * as 32-bit 0xAARRGGBB values (top row first, alpha 0 where the icon is
 * transparent, 0xFF elsewhere), and a single character that a display
 * drawing in character cells can show instead of the picture.
 */
#ifndef WCE_RESOURCE_ICON_H
#define WCE_RESOURCE_ICON_H

#include <windows.h>

#include <cstdint>
#include <vector>

namespace wce::resource
{

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height, row by row from the top
    // Stock icons: 'X' error (IDI_HAND), '!' warning (IDI_EXCLAMATION),
    // 'i' information (IDI_ASTERISK), '?' question, 'A' application.
    // A module's icons: the first letter of its version block's product
    // name ('F' for Ferrowyn), else 'A'.
    char16_t glyph = u'A';
    int bitsPerPixel = 0; // of the image the icon was decoded from

    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The icon behind a handle from LoadIconW, or nullptr for anything else.
const Icon *IconFromHandle(HICON icon);

} // namespace wce::resource

#endif
