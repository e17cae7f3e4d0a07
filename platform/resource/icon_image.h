/*
 * icon_image.h - decoding of the icon resources: the group directory
 * (RT_GROUP_ICON) that lists the images of one icon, and one image
 * (RT_ICON), a device-independent bitmap of colour bits followed by the
 * AND mask, stored bottom-up, with its height doubled.
 *
 * Decoded: uncompressed bitmaps of 1, 4, 8, 24 and 32 bits per pixel;
 * a 32-bit image uses its alpha channel when it has one.  Not decoded:
 * PNG-compressed images, bitfields, images wider or taller than 256.
 * The bytes are checked before every read; what does not fit is refused.
 */
#ifndef WCE_RESOURCE_ICON_IMAGE_H
#define WCE_RESOURCE_ICON_IMAGE_H

#include "resource/icon.h"
#include "resource/res_file.h"

#include <optional>
#include <vector>

namespace wce::resource
{

struct IconGroupEntry {
    int width = 0; // 256 where the directory says 0
    int height = 0;
    int colourCount = 0;
    int planes = 0;
    int bitCount = 0;
    uint32_t bytesInRes = 0;
    uint16_t imageId = 0; // name of the RT_ICON resource
};

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(Bytes bytes);

// The group's entries ordered from the best fit for a width x height
// display downwards: nearest size first, a larger image before a smaller
// one at the same distance, then more colours first.
std::vector<IconGroupEntry> RankForSize(std::vector<IconGroupEntry> entries, int width, int height);

std::optional<Icon> DecodeIconImage(Bytes bytes);

} // namespace wce::resource

#endif
