/*
 * row_sum.h - the checksum of a key's row in the hive's database: its id,
 * its parent's id, its name and its packed values.  Written with the row
 * and checked when the hive loads, so a byte changed on the medium (or by
 * hand) is met at the start as damage, naming the key, instead of a host
 * with another name or address.  Not a defence against a deliberate
 * change: anyone who can write the file can write a matching sum.
 */
#ifndef WCE_REGISTRY_ROW_SUM_H
#define WCE_REGISTRY_ROW_SUM_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace wce::registry
{

// `parent` is nothing for the root key.  A signed 32-bit number.
int64_t RowSum(int64_t id, std::optional<int64_t> parent, std::string_view name,
               std::string_view packed);

} // namespace wce::registry

#endif
