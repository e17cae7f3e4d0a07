/*
 * registry_listing.h - the transcript's view of the registry: every key
 * below the two host sets with its values, one line each.  Both scenario
 * drivers (this layer's and the Win32 one) print it from the same code,
 * through the registry API alone.
 */
#ifndef SCENARIO_REGISTRY_LISTING_H
#define SCENARIO_REGISTRY_LISTING_H

#include <string>
#include <vector>

namespace wce::driver
{

// "SET\NAME VALUE TYPE DATA" for every value, "SET\NAME" for a key
// without values, set by set (active first), keys in enumeration order.
std::vector<std::string> DescribeHostSets();

} // namespace wce::driver

#endif
