// byte_words.h - eight bytes of text at once: a text's bytes read as one
// 64-bit word, the first in the lowest byte, and the masks that test all
// eight at once (a byte of 0x80 and above; a byte equal to another).
#ifndef WCE_CRT_BYTE_WORDS_H
#define WCE_CRT_BYTE_WORDS_H

#include <bit>
#include <cstdint>
#include <cstring>

namespace wce::crt
{

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes at `bytes`, which must all lie in the text.
inline uint64_t LoadWord(const char *bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

} // namespace wce::crt

#endif
