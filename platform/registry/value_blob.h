/*
 * value_blob.h - a key's values packed into one database field: for each
 * value its name length, name (UTF-8), type, data length and data, the
 * numbers as 32-bit little-endian.
 */
#ifndef WCE_REGISTRY_VALUE_BLOB_H
#define WCE_REGISTRY_VALUE_BLOB_H

#include "registry/key.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wce::registry
{

std::string PackValues(const std::vector<Value> &values);
// Nothing when the bytes are not a well-formed packing.
std::optional<std::vector<Value>> UnpackValues(std::string_view bytes);

} // namespace wce::registry

#endif
