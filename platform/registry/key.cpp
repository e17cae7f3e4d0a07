// key.cpp - a key and its name in one allocation.
#include "registry/key.h"

#include <cstring>
#include <new>

// Keys are carved from blocks of their own, in sizes of eight bytes; a
// destroyed key's room waits on the list of its size for the next key of
// that size.  A hive of many keys then costs no allocator's header per
// key and its load no call into the allocator per key.  The blocks are
// kept for the process's life.  Under AddressSanitizer every key is an
// allocation of its own, so a key used after it was destroyed is caught.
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

size_t KeyBytes(size_t nameBytes)
{
    return sizeof(Key) + nameBytes;
}

#if WCE_KEY_BLOCKS
constexpr size_t kGrain = alignof(Key) > 8 ? alignof(Key) : 8;
constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kLargestKey = sizeof(Key) + 3 * 255;
constexpr size_t kSizes = (kLargestKey + kGrain - 1) / kGrain + 1;

struct FreeRoom {
    FreeRoom *next;
};

struct KeyBlocks {
    FreeRoom *free[kSizes] = {};
    char *next = nullptr;
    char *end = nullptr;
};

KeyBlocks &Blocks()
{
    // Never destroyed: keys may be destroyed by exit handlers.
    static KeyBlocks *blocks = new KeyBlocks;
    return *blocks;
}

size_t SizeOf(size_t bytes)
{
    return (bytes + kGrain - 1) / kGrain;
}

void *Take(size_t bytes)
{
    KeyBlocks &blocks = Blocks();
    size_t size = SizeOf(bytes);
    if (FreeRoom *room = blocks.free[size]) {
        blocks.free[size] = room->next;
        return room;
    }
    size_t length = size * kGrain;
    if (static_cast<size_t>(blocks.end - blocks.next) < length) {
        blocks.next = static_cast<char *>(::operator new(kBlockBytes));
        blocks.end = blocks.next + kBlockBytes;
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
void *Take(size_t bytes)
{
    return ::operator new(bytes);
}

void Give(void *memory, size_t)
{
    ::operator delete(memory);
}
#endif

} // namespace

Key *Key::Make(std::string_view name)
{
    void *memory = Take(KeyBytes(name.size()));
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
