/*
 * string_table.h - one block of a string table (RT_STRING): sixteen
 * counted UTF-16 strings, each a length in characters and that many
 * characters, no terminators.
 */
#ifndef WCE_RESOURCE_STRING_TABLE_H
#define WCE_RESOURCE_STRING_TABLE_H

#include "resource/res_file.h"

#include <optional>
#include <string>

namespace wce::resource
{

constexpr UINT kStringsPerBlock = 16;

// String `index` (0 to 15) of the block, or nothing when the block ends first.
std::optional<std::u16string> StringFromBlock(Bytes block, UINT index);

} // namespace wce::resource

#endif
