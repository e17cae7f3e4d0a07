/*
 * version_info.h - reads one string of a version block (RT_VERSION):
 * the tree of VS_VERSIONINFO nodes, each a length, a value length, a
 * type, a UTF-16 key, then its value and its children, DWORD aligned.
 * Every node is checked to lie inside its parent.
 */
#ifndef WCE_RESOURCE_VERSION_INFO_H
#define WCE_RESOURCE_VERSION_INFO_H

#include "resource/res_file.h"

#include <optional>
#include <string>

namespace wce::resource
{

// The value of `key` in the first string table of StringFileInfo.
std::optional<std::u16string> VersionString(Bytes block, std::u16string_view key);

} // namespace wce::resource

#endif
