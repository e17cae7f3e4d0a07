// text_decoder.cpp - text mode's decoding of file bytes, piece by piece.
#include "crt/text_decoder.h"

#include "crt/byte_words.h"

#include <cstdint>
#include <cstring>

namespace wce::crt
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// A file without a byte-order mark is UTF-16 when its first kSniffBytes
// (all of it, if shorter, but at least kSniffLeast) hold a NUL in every
// pair, always the same byte of the pair, and the other byte is never NUL:
// text of the Latin letters, digits and signs saved as UTF-16.  No UTF-8
// text has a NUL in every second byte.
constexpr size_t kSniffBytes = 64;
constexpr size_t kSniffLeast = 4;

unsigned char Byte(std::string_view bytes, size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// The length a UTF-8 sequence starting with `lead` has, or 0 if no
// sequence starts with it.
size_t Utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// Whether byte `i` (1 to 3) of a sequence led by `lead` can stand there:
// overlong forms, surrogates and values past U+10FFFF are not UTF-8.
bool FitsAt(unsigned char lead, size_t i, unsigned char byte)
{
    if ((byte & 0xC0) != 0x80)
        return false;
    if (i != 1)
        return true;
    return !((lead == 0xE0 && byte < 0xA0) || (lead == 0xED && byte >= 0xA0) ||
             (lead == 0xF0 && byte < 0x90) || (lead == 0xF4 && byte >= 0x90));
}

// Which UTF-16 the bytes so far can still be without a mark: bit 0 little
// endian (a NUL at every odd offset and at no even one), bit 1 big endian
// (the other way round).
unsigned UnmarkedUtf16Fits(std::string_view bytes)
{
    unsigned fits = 3;
    for (size_t i = 0; i < bytes.size() && i < kSniffBytes && fits; ++i) {
        bool nul = bytes[i] == '\0';
        bool odd = i % 2 == 1;
        if (nul != odd)
            fits &= ~1u;
        if (nul == odd)
            fits &= ~2u;
    }
    return fits;
}

// Where the run of ASCII bytes without a CR that goes on at `pos` ends:
// eight bytes at a time while a whole word is such bytes (a byte above
// 0x7F sets its high bit; a CR is a zero byte of the word xor CRs), then
// byte by byte.  Only bytes of the piece are read.
size_t AsciiRunEnd(std::string_view bytes, size_t pos)
{
    for (; pos + 8 <= bytes.size(); pos += 8) {
        uint64_t word = LoadWord(bytes.data() + pos);
        uint64_t crs = word ^ ('\r' * kOnes);
        if ((word & kHighBits) || ((crs - kOnes) & ~crs & kHighBits))
            break;
    }
    while (pos < bytes.size() && Byte(bytes, pos) < 0x80 && bytes[pos] != '\r')
        ++pos;
    return pos;
}

// Each of `count` ASCII bytes as its unit, eight at once where a whole
// eight are left.
void WidenAscii(const char *bytes, size_t count, WCHAR *out)
{
    size_t i = 0;
    if constexpr (sizeof(WCHAR) == 2) {
        typedef unsigned char Bytes8 __attribute__((vector_size(8)));
        typedef char16_t Units8 __attribute__((vector_size(16)));
        for (; i + 8 <= count; i += 8) {
            Bytes8 eight;
            std::memcpy(&eight, bytes + i, sizeof eight);
            Units8 units = __builtin_convertvector(eight, Units8);
            std::memcpy(out + i, &units, sizeof units);
        }
    }
    for (; i < count; ++i)
        out[i] = static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]));
}

} // namespace

void TextDecoder::Decode(std::string_view bytes, Piece piece, TextUnits &out)
{
    std::string joined;
    if (!m_held.empty()) {
        joined = m_held;
        joined.append(bytes);
        bytes = joined;
        m_held.clear();
    }
    size_t used = 0;
    if (m_encoding == Encoding::Undecided)
        used = DecideEncoding(bytes, piece);
    if (m_encoding != Encoding::Undecided) {
        std::string_view rest = bytes.substr(used);
        used += m_encoding == Encoding::Utf8 ? DecodeUtf8(rest, piece, out)
                                             : DecodeUtf16(rest, piece, out);
    }
    m_held.assign(bytes.substr(used));
    if (piece == Piece::Last && m_heldCr) {
        EmitUnits(U'\r', out);
        m_heldCr = false;
    }
}

// Returns the bytes of a byte-order mark; leaves the encoding undecided
// while too few bytes are known to tell (a mark's first bytes, or fewer
// than kSniffBytes that can still be UTF-16 without a mark).
size_t TextDecoder::DecideEncoding(std::string_view bytes, Piece piece)
{
    if (m_lineEnds == LineEnds::Binary) {
        m_encoding = Encoding::Utf8;
        return 0;
    }
    if (bytes.size() >= 2 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xFE) {
        m_encoding = Encoding::Utf16Le;
        return 2;
    }
    if (bytes.size() >= 2 && Byte(bytes, 0) == 0xFE && Byte(bytes, 1) == 0xFF) {
        m_encoding = Encoding::Utf16Be;
        return 2;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        m_encoding = Encoding::Utf8;
        return 3;
    }
    // A mark's first bytes so far: wait for the rest before deciding.
    std::string_view marks[] = {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"};
    for (std::string_view mark : marks) {
        if (piece != Piece::Last && bytes.size() < mark.size() &&
            mark.substr(0, bytes.size()) == bytes)
            return 0;
    }
    unsigned fits = UnmarkedUtf16Fits(bytes);
    if (fits && bytes.size() < kSniffBytes && piece != Piece::Last)
        return 0;
    if (fits && bytes.size() >= kSniffLeast)
        m_encoding = (fits & 1) ? Encoding::Utf16Le : Encoding::Utf16Be;
    else
        m_encoding = Encoding::Utf8;
    return 0;
}

size_t TextDecoder::DecodeUtf8(std::string_view bytes, Piece piece, TextUnits &out)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        unsigned char lead = Byte(bytes, pos);
        // A run of ASCII without a CR, most of any hosts file, is its units.
        if (lead < 0x80 && lead != '\r' && !m_heldCr) {
            size_t end = AsciiRunEnd(bytes, pos + 1);
            size_t at = out.size();
            out.resize(at + (end - pos));
            WidenAscii(bytes.data() + pos, end - pos, out.data() + at);
            pos = end;
            continue;
        }
        size_t length = Utf8Length(lead);
        size_t have = 1;
        while (length > 1 && have < length && pos + have < bytes.size() &&
               FitsAt(lead, have, Byte(bytes, pos + have)))
            ++have;
        if (length != 0 && have < length && pos + have == bytes.size() && piece != Piece::Last)
            break; // so far a good start: the rest comes with the next piece
        if (length == 0 || have < length) {
            Emit(kReplacement, out);
            ++pos;
            continue;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i)
            c = c << 6 | (Byte(bytes, pos + i) & 0x3F);
        Emit(c, out);
        pos += length;
    }
    return pos;
}

size_t TextDecoder::DecodeUtf16(std::string_view bytes, Piece piece, TextUnits &out)
{
    bool big = m_encoding == Encoding::Utf16Be;
    auto unit = [&](size_t i) -> char32_t {
        unsigned char a = Byte(bytes, i), b = Byte(bytes, i + 1);
        return big ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    size_t pos = 0;
    while (pos + 1 < bytes.size()) {
        char32_t c = unit(pos);
        if (c >= 0xD800 && c < 0xDC00) {
            if (pos + 3 >= bytes.size() && piece != Piece::Last)
                break; // its partner may come with the next piece
            if (pos + 3 < bytes.size()) {
                char32_t low = unit(pos + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    Emit(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), out);
                    pos += 4;
                    continue;
                }
            }
        }
        Emit((c >= 0xD800 && c < 0xE000) ? kReplacement : c, out);
        pos += 2;
    }
    if (piece == Piece::Last && pos < bytes.size()) {
        Emit(kReplacement, out); // an odd byte at the end
        pos = bytes.size();
    }
    return pos;
}

void TextDecoder::Emit(char32_t c, TextUnits &out)
{
    if (m_lineEnds == LineEnds::Binary) {
        EmitUnits(c, out);
        return;
    }
    if (m_heldCr) {
        m_heldCr = false;
        if (c == U'\n') {
            EmitUnits(U'\n', out);
            return;
        }
        EmitUnits(U'\r', out);
    }
    if (c == U'\r') {
        m_heldCr = true;
        return;
    }
    EmitUnits(c, out);
}

void TextDecoder::EmitUnits(char32_t c, TextUnits &out)
{
    if constexpr (sizeof(WCHAR) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<WCHAR>(0xD800 + (c >> 10));
            out += static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<WCHAR>(c);
}

} // namespace wce::crt
