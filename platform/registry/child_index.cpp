// child_index.cpp - an order-statistic treap over a key's subkeys.
#include "registry/child_index.h"

#include "registry/key.h"
#include "registry/key_name.h"

namespace wce::registry
{

namespace
{

uint32_t Size(const Key *node)
{
    return node ? node->links.size : 0;
}

void Update(Key *node)
{
    node->links.size = 1 + Size(node->links.left) + Size(node->links.right);
}

// Priorities only need to look random to the insertion order; a fixed
// generator keeps the shape of a hive the same from run to run.
uint32_t NextPriority()
{
    static uint64_t state = 0x9E3779B97F4A7C15ull;
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

// Splits `node` into the keys ordered before `name` and the rest.
void Split(Key *node, std::string_view name, Key *&before, Key *&rest)
{
    if (!node) {
        before = rest = nullptr;
        return;
    }
    if (CompareNames(node->name, name) < 0) {
        Split(node->links.right, name, node->links.right, rest);
        before = node;
    } else {
        Split(node->links.left, name, before, node->links.left);
        rest = node;
    }
    Update(node);
}

Key *Merge(Key *left, Key *right)
{
    if (!left)
        return right;
    if (!right)
        return left;
    if (left->links.priority > right->links.priority) {
        left->links.right = Merge(left->links.right, right);
        Update(left);
        return left;
    }
    right->links.left = Merge(left, right->links.left);
    Update(right);
    return right;
}

Key *Erase(Key *node, const Key *key)
{
    if (!node)
        return nullptr;
    if (node == key)
        return Merge(node->links.left, node->links.right);
    if (CompareNames(key->name, node->name) < 0)
        node->links.left = Erase(node->links.left, key);
    else
        node->links.right = Erase(node->links.right, key);
    Update(node);
    return node;
}

} // namespace

size_t ChildIndex::Count() const
{
    return Size(root_);
}

Key *ChildIndex::Find(std::string_view name) const
{
    Key *node = root_;
    while (node) {
        int order = CompareNames(name, node->name);
        if (order == 0)
            return node;
        node = order < 0 ? node->links.left : node->links.right;
    }
    return nullptr;
}

Key *ChildIndex::At(size_t index) const
{
    Key *node = root_;
    while (node) {
        size_t left = Size(node->links.left);
        if (index == left)
            return node;
        if (index < left) {
            node = node->links.left;
        } else {
            index -= left + 1;
            node = node->links.right;
        }
    }
    return nullptr;
}

void ChildIndex::Insert(Key *key)
{
    key->links = ChildLinks{};
    key->links.priority = NextPriority();
    Key *before = nullptr, *rest = nullptr;
    Split(root_, key->name, before, rest);
    root_ = Merge(Merge(before, key), rest);
}

void ChildIndex::Remove(Key *key)
{
    root_ = Erase(root_, key);
    key->links = ChildLinks{};
}

} // namespace wce::registry

namespace wce::registry
{

void ChildIndex::TakeAll(std::vector<Key *> &out)
{
    size_t first = out.size();
    if (root_)
        out.push_back(root_);
    // The vector itself is the work list, so deep indexes need no recursion.
    for (size_t i = first; i < out.size(); ++i) {
        Key *node = out[i];
        if (node->links.left)
            out.push_back(node->links.left);
        if (node->links.right)
            out.push_back(node->links.right);
        node->links = ChildLinks{};
    }
    root_ = nullptr;
}

} // namespace wce::registry
