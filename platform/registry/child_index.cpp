// child_index.cpp - blocks of sorted child entries with a Fenwick tree of their sizes.
#include "registry/child_index.h"

#include "registry/key.h"
#include "registry/key_name.h"

#include <algorithm>

namespace wce::registry
{

namespace
{

constexpr size_t kBlockSize = 512;
constexpr size_t kMergeBelow = kBlockSize / 4;
// New children a lookup without the table of names compares one by one;
// past them the table is filled.
constexpr size_t kSearchedTail = 16;

// Up to 8 upper-cased characters, one byte each, zero-padded.  Upper-cased
// characters beyond ASCII end the prefix with 0xFF, which sorts after every
// ASCII byte, so the prefixes order as the names do wherever they differ.
uint64_t PrefixOf(std::string_view name)
{
    uint64_t prefix = 0;
    if (UpperAsciiPrefix(name, prefix))
        return prefix;
    int shift = 56;
    for (unsigned char c : name) {
        if (shift < 0)
            break;
        if (c >= 0x80) {
            // Non-ASCII text: decode properly, upper-casing may even yield ASCII.
            std::u16string wide = WideFromName(name);
            prefix = 0;
            shift = 56;
            for (char16_t w : wide) {
                if (shift < 0)
                    break;
                char32_t upper = UpperCase(static_cast<char32_t>(w));
                if (upper >= 0x80) {
                    prefix |= uint64_t(0xFF) << shift;
                    break;
                }
                prefix |= uint64_t(upper) << shift;
                shift -= 8;
            }
            return prefix;
        }
        prefix |= uint64_t(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c) << shift;
        shift -= 8;
    }
    return prefix;
}

} // namespace

ChildIndex::ChildIndex() = default;
ChildIndex::~ChildIndex() = default;

ChildIndex::Entry ChildIndex::MakeEntry(Key *key)
{
    return {PrefixOf(key->Name()), key};
}

int ChildIndex::Compare(const Entry &entry, uint64_t prefix, std::string_view name)
{
    if (entry.prefix != prefix)
        return entry.prefix < prefix ? -1 : 1;
    return CompareNames(entry.key->Name(), name);
}

// Entry order, deciding on the prefixes alone wherever they differ, so a
// sort does not reach into the keys for their names.
bool ChildIndex::Before(const Entry &a, const Entry &b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    return CompareNames(a.key->Name(), b.key->Name()) < 0;
}

// Entries that stand in at most kFewRuns ordered runs, merged run by run
// (a hosts file kept in order, as many are, is imported and loaded in that
// order); false, with the entries as they were, when they stand in more.
// A run ends where an entry comes before the one ahead of it, so on
// entries in no order this gives up within the first few.
bool ChildIndex::MergeFewRuns(Entry *entries, size_t n)
{
    constexpr size_t kFewRuns = 64;
    size_t starts[kFewRuns + 1];
    size_t runs = 1;
    starts[0] = 0;
    for (size_t i = 1; i < n; ++i) {
        if (!Before(entries[i], entries[i - 1]))
            continue;
        if (runs == kFewRuns)
            return false;
        starts[runs++] = i;
    }
    // Neighbouring runs merged in pairs, until one is left.
    while (runs > 1) {
        starts[runs] = n;
        size_t merged = 0;
        for (size_t r = 0; r < runs; r += 2) {
            if (r + 1 < runs)
                std::inplace_merge(entries + starts[r], entries + starts[r + 1],
                                   entries + starts[r + 2], Before);
            starts[merged++] = starts[r];
        }
        runs = merged;
    }
    return true;
}

// Entries in the order of Before.  Many are ordered by their prefixes
// eleven bits at a time from the lowest, each pass keeping the order of
// the one before (a digit that all share is passed over), and then each
// run of one prefix by the names; unless they stand in a few ordered runs.
void ChildIndex::Order(Entry *entries, size_t n)
{
    constexpr size_t kByPrefixFrom = 1024;
    constexpr int kBits = 11, kPasses = 6;
    constexpr size_t kDigits = size_t{1} << kBits;
    constexpr uint64_t kMask = kDigits - 1;
    if (n < kByPrefixFrom) {
        std::sort(entries, entries + n, Before);
        return;
    }
    if (MergeFewRuns(entries, n))
        return;
    std::vector<uint32_t> counts(kPasses * kDigits);
    for (size_t i = 0; i < n; ++i) {
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[pass * kDigits + ((entries[i].prefix >> (pass * kBits)) & kMask)];
    }
    std::vector<Entry> other(n);
    Entry *from = entries, *to = other.data();
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = pass * kBits;
        uint32_t *count = &counts[pass * kDigits];
        if (count[(from[0].prefix >> shift) & kMask] == n)
            continue;
        uint32_t start = 0;
        for (size_t digit = 0; digit < kDigits; ++digit) {
            uint32_t here = count[digit];
            count[digit] = start;
            start += here;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i].prefix >> shift) & kMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + n, entries);
    for (size_t i = 0; i < n;) {
        size_t end = i + 1;
        while (end < n && entries[end].prefix == entries[i].prefix)
            ++end;
        if (end - i > 1)
            std::sort(entries + i, entries + end, Before);
        i = end;
    }
}

size_t ChildIndex::Count() const
{
    return m_blocks ? m_blocks->count + m_blocks->tail.size() : 0;
}

// The first block whose last entry is not before the name (or the last block).
size_t ChildIndex::BlockFor(uint64_t prefix, std::string_view name) const
{
    const std::vector<Entry> &lasts = m_blocks->lasts;
    size_t low = 0, high = lasts.size() - 1;
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (Compare(lasts[mid], prefix, name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

Key *ChildIndex::Find(std::string_view name) const
{
    return m_blocks ? Find(name, HashName(name)) : nullptr;
}

Key *ChildIndex::Find(std::string_view name, uint32_t hash) const
{
    if (!m_blocks)
        return nullptr;
    Key *recent = m_blocks->recent;
    if (recent && (!m_blocks->namesFilled || recent->nameHash == hash) &&
        CompareNames(recent->Name(), name) == 0)
        return recent;
    if (!m_blocks->namesFilled && m_blocks->tail.size() <= kSearchedTail)
        return FindInOrder(name);
    FillNames();
    return m_blocks->names.Find(name, hash);
}

// A loaded hive's child found without its table of names: by the order
// of the blocks, O(log n), and among the few new children not yet
// ordered one by one.  An Add or a Remove after the start thereby looks
// its one name up without hashing every child first.
Key *ChildIndex::FindInOrder(std::string_view name) const
{
    for (const Entry &entry : m_blocks->tail) {
        if (CompareNames(entry.key->Name(), name) == 0)
            return entry.key;
    }
    const std::vector<Block> &blocks = m_blocks->blocks;
    if (blocks.empty())
        return nullptr;
    uint64_t prefix = PrefixOf(name);
    const Block &block = blocks[BlockFor(prefix, name)];
    auto it = std::lower_bound(block.begin(), block.end(), 0, [&](const Entry &each, int) {
        return Compare(each, prefix, name) < 0;
    });
    return it != block.end() && Compare(*it, prefix, name) == 0 ? it->key : nullptr;
}

// The table of names of a loaded hive's children, with their hashes.
void ChildIndex::FillNames() const
{
    if (m_blocks->namesFilled)
        return;
    m_blocks->namesFilled = true;
    m_blocks->names.Reserve(Count());
    ForEach([this](Key *key) {
        key->nameHash = HashName(key->Name());
        m_blocks->names.Insert(key);
    });
}

Key *ChildIndex::At(size_t index)
{
    if (!m_blocks || index >= Count())
        return nullptr;
    // A walk mostly finds no children waiting to be ordered in.
    if (!m_blocks->tail.empty())
        Settle();
    Blocks &all = *m_blocks;
    size_t position = 0, rest = index;
    if (index == all.walkNext) {
        // The entry after the last one taken.
        position = all.walkBlock;
        rest = all.walkOffset + 1;
        if (rest == all.blocks[position].size()) {
            ++position;
            rest = 0;
        }
    } else {
        // Descend the Fenwick tree to the block holding the index.
        const std::vector<uint32_t> &tree = all.fenwick;
        size_t step = 1;
        while (step * 2 < tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < tree.size() && tree[position + step] <= rest) {
                position += step;
                rest -= tree[position];
            }
        }
    }
    all.walkNext = index + 1;
    all.walkBlock = position;
    all.walkOffset = rest;
    const Block &block = all.blocks[position];
    // The walk asks for the next child soon: its key (name and values) is
    // fetched meanwhile.
    if (rest + 1 < block.size()) {
        const char *next = reinterpret_cast<const char *>(block[rest + 1].key);
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
    }
    all.recent = block[rest].key;
    return all.recent;
}

void ChildIndex::AddToBlockSize(size_t block, int delta)
{
    m_blocks->walkNext = SIZE_MAX;
    std::vector<uint32_t> &tree = m_blocks->fenwick;
    for (size_t i = block + 1; i < tree.size(); i += i & (~i + 1))
        tree[i] += delta;
}

void ChildIndex::Rebuild()
{
    std::vector<Block> &blocks = m_blocks->blocks;
    std::vector<uint32_t> &tree = m_blocks->fenwick;
    m_blocks->walkNext = SIZE_MAX;
    m_blocks->lasts.clear();
    for (const Block &block : blocks)
        m_blocks->lasts.push_back(block.back());
    tree.assign(blocks.size() + 1, 0);
    for (size_t i = 1; i < tree.size(); ++i) {
        tree[i] += static_cast<uint32_t>(blocks[i - 1].size());
        size_t parent = i + (i & (~i + 1));
        if (parent < tree.size())
            tree[parent] += tree[i];
    }
}

void ChildIndex::Insert(Key *key)
{
    if (!m_blocks)
        m_blocks = std::make_unique<Blocks>();
    // A table not filled yet takes the new child in when it is filled.
    if (m_blocks->namesFilled)
        m_blocks->names.Insert(key);
    m_blocks->tail.push_back(MakeEntry(key));
}

// One entry into its block: O(log n) to find it, at most one block moved.
void ChildIndex::InsertOrdered(const Entry &entry)
{
    std::vector<Block> &blocks = m_blocks->blocks;
    if (blocks.empty()) {
        blocks.emplace_back(1, entry);
        m_blocks->count = 1;
        Rebuild();
        return;
    }
    std::string_view name = entry.key->Name();
    size_t index = BlockFor(entry.prefix, name);
    Block &block = blocks[index];
    auto it = std::lower_bound(block.begin(), block.end(), 0, [&](const Entry &each, int) {
        return Compare(each, entry.prefix, name) < 0;
    });
    if (it == block.end())
        m_blocks->lasts[index] = entry;
    block.insert(it, entry);
    ++m_blocks->count;
    if (block.size() <= kBlockSize) {
        AddToBlockSize(index, 1);
        return;
    }
    Block upper(block.begin() + kBlockSize / 2, block.end());
    block.resize(kBlockSize / 2);
    blocks.insert(blocks.begin() + index + 1, std::move(upper));
    Rebuild();
}

void ChildIndex::Settle()
{
    GrowingArray<Entry> tail = std::move(m_blocks->tail);
    if (tail.empty())
        return;
    auto before = [](const Entry &a, const Entry &b) { return Before(a, b); };
    Order(tail.data(), tail.size());
    // A few new children go in one by one; many are merged in one pass.
    if (tail.size() * 16 < m_blocks->count) {
        for (const Entry &entry : tail)
            InsertOrdered(entry);
        return;
    }
    Block all;
    all.reserve(m_blocks->count + tail.size());
    for (const Block &block : m_blocks->blocks)
        all.insert(all.end(), block.begin(), block.end());
    Block merged(all.size() + tail.size());
    std::merge(all.begin(), all.end(), tail.begin(), tail.end(), merged.begin(), before);
    CutIntoBlocks(merged.data(), merged.size());
}

void ChildIndex::CutIntoBlocks(const Entry *ordered, size_t count)
{
    // Blocks start three quarters full, so the next writes do not split them all.
    constexpr size_t fill = kBlockSize * 3 / 4;
    m_blocks->blocks.clear();
    for (size_t start = 0; start < count; start += fill) {
        size_t end = std::min(count, start + fill);
        m_blocks->blocks.emplace_back(ordered + start, ordered + end);
    }
    m_blocks->count = count;
    Rebuild();
}

void ChildIndex::Remove(Key *key)
{
    if (!m_blocks)
        return;
    Settle();
    if (m_blocks->namesFilled)
        m_blocks->names.Remove(key);
    if (m_blocks->recent == key)
        m_blocks->recent = nullptr;
    uint64_t prefix = PrefixOf(key->Name());
    std::vector<Block> &blocks = m_blocks->blocks;
    size_t index = BlockFor(prefix, key->Name());
    Block &block = blocks[index];
    auto it =
        std::find_if(block.begin(), block.end(), [&](const Entry &e) { return e.key == key; });
    if (it == block.end())
        return;
    bool wasLast = it + 1 == block.end();
    block.erase(it);
    if (wasLast && !block.empty())
        m_blocks->lasts[index] = block.back();
    if (--m_blocks->count == 0) {
        m_blocks.reset();
        return;
    }
    if (block.empty()) {
        blocks.erase(blocks.begin() + index);
        Rebuild();
        return;
    }
    // Small neighbours join, so deleting most of a set does not leave
    // thousands of nearly empty blocks behind.
    if (block.size() < kMergeBelow) {
        size_t first = blocks.size();
        if (index + 1 < blocks.size() && block.size() + blocks[index + 1].size() <= kBlockSize / 2)
            first = index;
        else if (index > 0 && block.size() + blocks[index - 1].size() <= kBlockSize / 2)
            first = index - 1;
        if (first < blocks.size()) {
            blocks[first].insert(blocks[first].end(), blocks[first + 1].begin(),
                                 blocks[first + 1].end());
            blocks.erase(blocks.begin() + first + 1);
            Rebuild();
            return;
        }
    }
    AddToBlockSize(index, -1);
}

void ChildIndex::Stage(Key *key)
{
    if (!m_blocks)
        m_blocks = std::make_unique<Blocks>();
    m_blocks->tail.push_back(MakeEntry(key));
}

bool ChildIndex::FinishStaged()
{
    if (!m_blocks || m_blocks->tail.empty())
        return true;
    GrowingArray<Entry> tail = std::move(m_blocks->tail);
    Order(tail.data(), tail.size());
    for (size_t i = 1; i < tail.size(); ++i) {
        if (!Before(tail[i - 1], tail[i])) {
            m_blocks->tail = std::move(tail);
            return false;
        }
    }
    m_blocks->namesFilled = false;
    CutIntoBlocks(tail.data(), tail.size());
    return true;
}

void ChildIndex::TakeAll(std::vector<Key *> &out)
{
    ForEach([&](Key *key) { out.push_back(key); });
    m_blocks.reset();
}

} // namespace wce::registry
