/*
 * key.h - one key of the hive: its name, values and subkeys, and what the
 * storage needs to know about it.
 */
#ifndef WCE_REGISTRY_KEY_H
#define WCE_REGISTRY_KEY_H

#include "registry/child_index.h"
#include "registry/value_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wce::registry
{

struct Key {
    std::string name; // UTF-8, case preserved
    Key *parent = nullptr;
    ChildIndex children; // subkeys
    ValueList values;
    int64_t id = 0; // row of the key in the database
    uint32_t openHandles = 0;
    uint32_t nameHash = 0; // HashName(name), kept by the parent's index
    bool stored = false;   // the database holds a row for this key
    bool pending = false;  // on the hive's list of changes since the last commit
    bool deleted = false;
};

} // namespace wce::registry

#endif
