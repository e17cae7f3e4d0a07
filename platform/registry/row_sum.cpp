// row_sum.cpp - a key row's checksum: a 64-bit mix of its fields, eight
// bytes at a time.
#include "registry/row_sum.h"

#include <cstring>

namespace wce::registry
{

namespace
{

// The eight bytes at `bytes` as a little-endian number, on any machine.
uint64_t Word(const char *bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// The last `count` (1 to 7) bytes the same way, the missing ones 0; each
// length a copy of its own size, which the compiler makes a few loads.
uint64_t Tail(const char *bytes, size_t count)
{
    uint64_t word = 0;
    switch (count) {
    case 1:
        std::memcpy(&word, bytes, 1);
        break;
    case 2:
        std::memcpy(&word, bytes, 2);
        break;
    case 3:
        std::memcpy(&word, bytes, 3);
        break;
    case 4:
        std::memcpy(&word, bytes, 4);
        break;
    case 5:
        std::memcpy(&word, bytes, 5);
        break;
    case 6:
        std::memcpy(&word, bytes, 6);
        break;
    default:
        std::memcpy(&word, bytes, 7);
        break;
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word) >> (8 * (8 - count));
#endif
    return word;
}

// Each step is a bijection of the word for a given state, so a row that
// differs from another in one word always leaves a different state.
uint64_t Mix(uint64_t state, uint64_t word)
{
    word *= 0x9E3779B97F4A7C15u;
    word ^= word >> 32;
    state ^= word;
    state *= 0xBF58476D1CE4E5B9u;
    return state ^ (state >> 29);
}

uint64_t MixBytes(uint64_t state, std::string_view bytes)
{
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8)
        state = Mix(state, Word(bytes.data() + i));
    if (i == bytes.size())
        return state;
    // The last few bytes of a longer text as the text's last eight, the
    // bytes before them shifted out: the same number as Tail makes, read
    // without a branch on their count.
    size_t count = bytes.size() - i;
    uint64_t tail = i > 0 ? Word(bytes.data() + bytes.size() - 8) >> (8 * (8 - count))
                          : Tail(bytes.data(), count);
    return Mix(state, tail);
}

} // namespace

int64_t RowSum(int64_t id, std::optional<int64_t> parent, std::string_view name,
               std::string_view packed)
{
    uint64_t state = 0x243F6A8885A308D3u;
    state = Mix(state, static_cast<uint64_t>(id));
    state = Mix(state, parent ? static_cast<uint64_t>(*parent) : ~uint64_t(0));
    state = Mix(state, uint64_t(name.size()) << 32 | uint64_t(packed.size()));
    state = MixBytes(state, name);
    state = MixBytes(state, packed);
    // Folded to 32 bits, which SQLite stores in 4 bytes (a 64-bit sum took
    // 8, and 17 % more room for a host): a change still goes unseen only
    // once in 4 billion.
    return static_cast<int32_t>(static_cast<uint32_t>(state ^ (state >> 32)));
}

} // namespace wce::registry
