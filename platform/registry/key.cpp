// key.cpp - a key and its name in one piece of memory.
#include "registry/key.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

// Keys are carved from blocks of their own, in sizes of eight bytes; a
// destroyed key's room waits on the list of its size for the next key of
// that size.  A hive of many keys then costs no allocator's header per
// key and its load no call into the allocator per key.  Past the first
// 4 MiB of keys, a block a hive's load asks for is one huge page of 2 MiB
// where the system hands them out on request (transparent huge pages,
// "madvise"), mapped at one fault instead of 512 and filled at once.  The
// blocks are kept for the process's life.  Under AddressSanitizer every
// key is an allocation of its own, so a key used after it was destroyed
// is caught.
#if defined(__SANITIZE_ADDRESS__)
#define WCE_KEY_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WCE_KEY_BLOCKS 0
#endif
#endif
#ifndef WCE_KEY_BLOCKS
#define WCE_KEY_BLOCKS 1
#endif

namespace wce::registry
{

namespace
{

constexpr size_t kLongestName = 3 * 255;

size_t KeyBytes(size_t nameBytes)
{
    return sizeof(Key) + nameBytes;
}

#if WCE_KEY_BLOCKS
constexpr size_t kGrain = alignof(Key) > 8 ? alignof(Key) : 8;
constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kLargestKey = sizeof(Key) + kLongestName;
constexpr size_t kSizes = (kLargestKey + kGrain - 1) / kGrain + 1;

struct FreeRoom {
    FreeRoom *next;
};

constexpr size_t kHugeBlockBytes = 2 << 20;
constexpr size_t kHugeFrom = 4 << 20;

struct KeyBlocks {
    FreeRoom *free[kSizes] = {};
    char *next = nullptr;
    char *end = nullptr;
    size_t carved = 0; // bytes of all blocks so far
};

KeyBlocks &Blocks()
{
    // Never destroyed: keys may be destroyed by exit handlers.
    static KeyBlocks *blocks = new KeyBlocks;
    return *blocks;
}

// The size class of a key of that many bytes: an index into the free
// lists, checked in every build, since a key larger than any class would
// take or give room on a list past their end.
size_t SizeOf(size_t bytes)
{
    size_t size = (bytes + kGrain - 1) / kGrain;
    if (size >= kSizes) {
        std::fprintf(stderr, "ferrowyn: a registry key of %zu bytes is larger than any key\n",
                     bytes);
        std::abort();
    }
    return size;
}

void *Take(size_t bytes, KeyOrigin origin)
{
    KeyBlocks &blocks = Blocks();
    size_t size = SizeOf(bytes);
    if (FreeRoom *room = blocks.free[size]) {
        blocks.free[size] = room->next;
        return room;
    }
    size_t length = size * kGrain;
    if (static_cast<size_t>(blocks.end - blocks.next) < length) {
        // A large hive's keys go into blocks of a huge page each, which
        // the system maps at one fault instead of one per 4 KiB.
        size_t blockBytes = kBlockBytes;
        void *block = nullptr;
        if (origin == KeyOrigin::HiveLoad && blocks.carved >= kHugeFrom &&
            (block = std::aligned_alloc(kHugeBlockBytes, kHugeBlockBytes)) != nullptr) {
            madvise(block, kHugeBlockBytes, MADV_HUGEPAGE);
            blockBytes = kHugeBlockBytes;
        } else {
            block = ::operator new(kBlockBytes);
        }
        blocks.next = static_cast<char *>(block);
        blocks.end = blocks.next + blockBytes;
        blocks.carved += blockBytes;
    }
    void *memory = blocks.next;
    blocks.next += length;
    return memory;
}

void Give(void *memory, size_t bytes)
{
    KeyBlocks &blocks = Blocks();
    size_t size = SizeOf(bytes);
    FreeRoom *room = static_cast<FreeRoom *>(memory);
    room->next = blocks.free[size];
    blocks.free[size] = room;
}
#else
void *Take(size_t bytes, KeyOrigin)
{
    return ::operator new(bytes);
}

void Give(void *memory, size_t)
{
    ::operator delete(memory);
}
#endif

} // namespace

Key *Key::Make(std::string_view name, KeyOrigin origin)
{
    // Callers refuse longer names; one past them would not fit nameBytes.
    if (name.size() > kLongestName) {
        std::fprintf(stderr,
                     "ferrowyn: a registry key name of %zu bytes is longer than any key's\n",
                     name.size());
        std::abort();
    }
    void *memory = Take(KeyBytes(name.size()), origin);
    Key *key = new (memory) Key;
    if (!name.empty())
        std::memcpy(reinterpret_cast<char *>(key + 1), name.data(), name.size());
    key->nameBytes = static_cast<uint16_t>(name.size());
    return key;
}

void Key::Destroy(Key *key)
{
    size_t bytes = KeyBytes(key->nameBytes);
    key->~Key();
    Give(key, bytes);
}

} // namespace wce::registry
