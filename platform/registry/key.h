/*
 * key.h - one key of the hive: its name, values and subkeys, and what the
 * storage needs to know about it.
 */
#ifndef WCE_REGISTRY_KEY_H
#define WCE_REGISTRY_KEY_H

#include "registry/child_index.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wce::registry
{

struct Value {
    std::string name; // UTF-8, case preserved
    uint32_t type;
    std::string data; // raw bytes
};

struct Key {
    std::string name; // UTF-8, case preserved
    Key *parent = nullptr;
    ChildLinks links;          // as a node of parent's children
    ChildIndex children;       // subkeys
    std::vector<Value> values; // in the order they were first set
    int64_t id = 0;            // row of the key in the database
    uint32_t openHandles = 0;
    bool stored = false;  // the database holds a row for this key
    bool pending = false; // on the hive's list of changes since the last commit
    bool deleted = false;
};

template <typename Visit> void ChildIndex::Walk(Key *node, Visit &visit)
{
    if (!node)
        return;
    Walk(node->links.left, visit);
    visit(node);
    Walk(node->links.right, visit);
}

} // namespace wce::registry

#endif
