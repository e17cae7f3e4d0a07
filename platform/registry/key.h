/*
 * key.h - one key of the hive: its name, values and subkeys, and what the
 * storage needs to know about it.
 */
#ifndef WCE_REGISTRY_KEY_H
#define WCE_REGISTRY_KEY_H

#include "registry/child_index.h"
#include "registry/value_list.h"

#include <cstdint>
#include <string_view>

namespace wce::registry
{

// Who asks for a key: one made on its own (RegCreateKeyEx, an import), or
// one of the many a hive's load makes at once.
enum class KeyOrigin { Single, HiveLoad };

struct Key {
    Key *parent = nullptr;
    ChildIndex children; // subkeys
    ValueList values;
    int64_t id = 0; // row of the key in the database
    uint32_t openHandles = 0;
    uint32_t nameHash = 0; // HashName of the name, set by the parent's table of names
    uint16_t nameBytes = 0;
    bool stored = false;  // the database holds a row for this key
    bool pending = false; // on the hive's list of changes since the last commit
    bool deleted = false;

    // UTF-8, case preserved; its bytes follow the key in the key's own
    // room (key.cpp), so a host entry is one piece of memory with its name.
    std::string_view Name() const { return {reinterpret_cast<const char *>(this + 1), nameBytes}; }

    // A key of that name (at most 765 bytes: 255 units of three), freed
    // with Destroy.
    static Key *Make(std::string_view name, KeyOrigin origin = KeyOrigin::Single);
    static void Destroy(Key *key);
};

} // namespace wce::registry

#endif
