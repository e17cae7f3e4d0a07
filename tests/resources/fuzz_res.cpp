/*
 * Runs each entry's bytes through the parser and then the readers, and drops what they return: a
 * run fails by crashing or tripping a sanitizer, not by a wrong value.
 */
#include "fuzz_res.h"

#include "resource/icon_image.h"
#include "resource/res_file.h"
#include "resource/string_table.h"
#include "resource/version_info.h"

using namespace wce::resource;

void ReadAllResources(const uint8_t *data, size_t size)
{
    ParseResult parsed = ResFile::Parse(Bytes(data, size));
    for (const ResourceEntry &entry : parsed.entries) {
        // Every reader on every entry, whatever its type claims to be.
        for (UINT i = 0; i < kStringsPerBlock; ++i)
            (void)StringFromBlock(entry.data, i);
        if (auto group = ParseIconGroup(entry.data))
            (void)RankForSize(*group, 32, 32);
        if (auto icon = DecodeIconImage(entry.data)) {
            // Volatile keeps the compiler from dropping the pixel reads, which are the point here.
            volatile uint32_t sum = 0;
            for (uint32_t pixel : icon->pixels)
                sum = sum + pixel;
        }
        (void)VersionString(entry.data, u"ProductName");
    }
}
