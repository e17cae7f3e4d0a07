/*
 * child_index.h - the subkeys of one key, ordered by upper-cased name.
 *
 * A sorted sequence cut into blocks of at most kBlockSize entries, with a
 * Fenwick tree over the block sizes: finding a name and taking the i-th
 * child cost O(log n); inserting and removing cost O(log n) plus moving at
 * most one block's entries (splitting or merging blocks rebuilds the tree,
 * O(n / kBlockSize), once every many writes).  Each entry carries the first
 * upper-cased characters of its name, so most comparisons never leave the
 * block's own memory.  A key without subkeys pays one pointer.
 */
#ifndef WCE_REGISTRY_CHILD_INDEX_H
#define WCE_REGISTRY_CHILD_INDEX_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace wce::registry
{

struct Key;

class ChildIndex
{
  public:
    ChildIndex();
    ~ChildIndex();
    ChildIndex(const ChildIndex &) = delete;
    ChildIndex &operator=(const ChildIndex &) = delete;

    size_t Count() const;
    Key *Find(std::string_view name) const;
    Key *At(size_t index) const;
    // The key's name must not be present yet.
    void Insert(Key *key);
    void Remove(Key *key);
    // Loading a hive: children are staged in any order, then sorted at
    // once; false when two staged names are the same.
    void Stage(Key *key);
    bool FinishStaged();
    // Empties the index, handing every child to `out`, in order.
    void TakeAll(std::vector<Key *> &out);
    template <typename Visit> void ForEach(Visit &&visit) const
    {
        if (!blocks_)
            return;
        for (const Block &block : blocks_->blocks) {
            for (const Entry &entry : block)
                visit(entry.key);
        }
    }

  private:
    struct Entry {
        uint64_t prefix; // ordered like the upper-cased names, ties decided by the names
        Key *key;
    };
    using Block = std::vector<Entry>;
    struct Blocks {
        std::vector<Block> blocks;
        std::vector<Entry> lasts;      // the last entry of each block, searched first
        std::vector<uint32_t> fenwick; // sizes of the blocks, 1-based
        size_t count = 0;
        Block staged;
    };

    static Entry MakeEntry(Key *key);
    static int Compare(const Entry &entry, uint64_t prefix, std::string_view name);
    size_t BlockFor(uint64_t prefix, std::string_view name) const;
    void Rebuild();
    void AddToBlockSize(size_t block, int delta);

    std::unique_ptr<Blocks> blocks_;
};

} // namespace wce::registry

#endif
