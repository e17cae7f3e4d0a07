/*
 * child_index.h - the subkeys of one key: found by name in O(1) through a
 * hash table, and enumerated in the order of their upper-cased names.
 *
 * The order is a sorted sequence cut into blocks of at most kBlockSize
 * entries with a Fenwick tree over the block sizes, so taking the i-th
 * child costs O(log n).  New children wait in an unordered tail until the
 * order is next needed; then the tail is sorted (a long one by its
 * prefixes first, in passes of a radix sort) and merged in, O(k log k)
 * for k new children plus, for a large tail, one pass over the blocks.  A
 * run of writes (an import) thus costs O(1) each, and a walk by index
 * after it O(log n) per step, or O(1) for the index after the last one
 * taken (a walk in order).  Each entry carries the first upper-cased
 * characters of its name, so most comparisons stay in the block's own
 * memory.  A key without subkeys pays one pointer.
 */
#ifndef WCE_REGISTRY_CHILD_INDEX_H
#define WCE_REGISTRY_CHILD_INDEX_H

#include <cstddef>
#include <cstdint>
#include "registry/growing_array.h"
#include "registry/name_table.h"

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
    // The same with the name's HashName already at hand.
    Key *Find(std::string_view name, uint32_t hash) const;
    // Not const: the order may first have to take in new children.
    Key *At(size_t index);
    // The child At() gave last, while it is still a child.
    Key *Recent() const { return m_blocks ? m_blocks->recent : nullptr; }
    // The key's name must not be present yet and its nameHash be set.
    void Insert(Key *key);
    void Remove(Key *key);
    // Loading a hive: children are staged in any order, then sorted at
    // once; false when two staged names are the same.
    void Stage(Key *key);
    bool FinishStaged();
    // Empties the index, handing every child to `out`, in order.
    void TakeAll(std::vector<Key *> &out);
    // Every child, in no particular order.
    template <typename Visit> void ForEach(Visit &&visit) const
    {
        if (!m_blocks)
            return;
        for (const Block &block : m_blocks->blocks) {
            for (const Entry &entry : block)
                visit(entry.key);
        }
        for (const Entry &entry : m_blocks->tail)
            visit(entry.key);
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
        size_t count = 0;              // in the blocks
        GrowingArray<Entry> tail;      // not yet ordered
        NameTable names;
        // A loaded hive fills the table of names on its first use: a
        // start that only walks its keys by index never needs it.
        bool namesFilled = true;
        // The child At() gave last: a walk by index opens each subkey by
        // name right after enumerating it, and then finds it here.
        Key *recent = nullptr;
        // Where that child stands, so the index after it (walkNext) is the
        // next entry; any change to the blocks forgets it.
        size_t walkNext = SIZE_MAX, walkBlock = 0, walkOffset = 0;
    };

    static Entry MakeEntry(Key *key);
    static int Compare(const Entry &entry, uint64_t prefix, std::string_view name);
    static bool Before(const Entry &a, const Entry &b);
    static void Order(Entry *entries, size_t count);
    static bool MergeFewRuns(Entry *entries, size_t count);
    size_t BlockFor(uint64_t prefix, std::string_view name) const;
    void Rebuild();
    void AddToBlockSize(size_t block, int delta);
    void Settle();
    void CutIntoBlocks(const Entry *ordered, size_t count);
    void InsertOrdered(const Entry &entry);
    void FillNames() const;
    Key *FindInOrder(std::string_view name) const;

    std::unique_ptr<Blocks> m_blocks;
};

} // namespace wce::registry

#endif
