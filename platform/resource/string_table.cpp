/*
 * Finds a string by stepping over the counted strings before it; an index past 15 gives nothing.
 */
#include "resource/string_table.h"

namespace wce::resource
{

std::optional<std::u16string> StringFromBlock(Bytes block, UINT index)
{
    size_t offset = 0;
    for (UINT i = 0; i < kStringsPerBlock; ++i) {
        auto length = ReadWord(block, offset);
        if (!length)
            return std::nullopt;
        offset += 2;
        size_t bytes = size_t{*length} * 2;
        // The length read succeeded, so offset is within the block and this cannot wrap.
        if (bytes > block.size() - offset)
            return std::nullopt;
        if (i == index)
            return WideFromUtf16Bytes(block.subspan(offset, bytes));
        offset += bytes;
    }
    return std::nullopt;
}

} // namespace wce::resource
