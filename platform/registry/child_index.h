/*
 * child_index.h - the subkeys of one key, ordered by upper-cased name.
 *
 * A treap whose nodes are the child keys themselves: finding a name,
 * inserting, removing and taking the i-th child all cost O(log n) expected,
 * so walking a set of 150,000 hosts by index stays linear overall.
 */
#ifndef WCE_REGISTRY_CHILD_INDEX_H
#define WCE_REGISTRY_CHILD_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wce::registry
{

struct Key;

class ChildIndex
{
  public:
    size_t Count() const;
    Key *Find(std::string_view name) const;
    Key *At(size_t index) const;
    // The key's name must not be present yet.
    void Insert(Key *key);
    void Remove(Key *key);
    // Empties the index, handing every child to `out` (in no particular order).
    void TakeAll(std::vector<Key *> &out);
    // Calls `visit` for every child, in order; the children may not change meanwhile.
    template <typename Visit> void ForEach(Visit &&visit) const { Walk(root_, visit); }

  private:
    template <typename Visit> static void Walk(Key *node, Visit &visit);

    Key *root_ = nullptr;
};

// The links a key needs as a node of its parent's index.
struct ChildLinks {
    Key *left = nullptr;
    Key *right = nullptr;
    uint32_t size = 1;     // keys in this subtree of the index
    uint32_t priority = 0; // heap order of the treap
};

} // namespace wce::registry

#endif
