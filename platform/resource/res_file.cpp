/*
 * Turns a .res buffer into a list of entries whose data are views into that buffer, with nothing
 * copied but the names. Parse checks an entry's two sizes against what is left, then lets ReadId
 * take the type and the name in turn, and steps to the next DWORD boundary after the data.
 * ReadWord and ReadDword carry the bounds checks for the fixed fields. ResourceId gives file ids
 * and API ids one form, so that operator== can match them.
 */
#include "resource/res_file.h"

#include <cwctype>

namespace wce::resource
{

namespace
{

constexpr size_t kSizesLength = 8;    // DataSize, HeaderSize
constexpr size_t kSuffixLength = 16;  // DataVersion .. Characteristics
constexpr size_t kLanguageOffset = 6; // within the suffix

size_t AlignDword(size_t offset)
{
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    return (offset + 3) & ~size_t{3};
}

char16_t FoldCase(char16_t c)
{
    // Half of a surrogate pair has no upper case of its own, so these units must match exactly.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
}

// Reads a type or name field starting at `offset` and ending before `end`;
// advances `offset` past it.
std::optional<ResourceId> ReadId(Bytes bytes, size_t &offset, size_t end)
{
    // ReadWord guards only the end of the buffer; the second test keeps the field inside the
    // header. `offset` moves only on success.
    auto first = ReadWord(bytes, offset);
    if (!first || offset + 2 > end)
        return std::nullopt;
    // 0xFFFF announces an ordinal in the next word: FF FF 05 00 is ordinal 5, four bytes in all.
    if (*first == 0xFFFF) {
        auto ordinal = ReadWord(bytes, offset + 2);
        if (!ordinal || offset + 4 > end)
            return std::nullopt;
        offset += 4;
        return ResourceId::FromOrdinal(*ordinal);
    }
    ResourceId id;
    id.kind = ResourceId::Kind::Name;
    for (size_t at = offset; at + 2 <= end; at += 2) {
        uint16_t c = *ReadWord(bytes, at);
        if (c == 0) {
            offset = at + 2;
            return id;
        }
        id.name.push_back(static_cast<char16_t>(c));
    }
    return std::nullopt;
}

} // namespace

std::optional<uint16_t> ReadWord(Bytes bytes, size_t offset)
{
    // Testing the offset first keeps the subtraction from wrapping, where offset + 2 could
    // overflow.
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return std::nullopt;
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::optional<uint32_t> ReadDword(Bytes bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    // Each byte is widened before the shift, as a promoted int could overflow when shifted by 24.
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

std::u16string WideFromUtf16(std::span<const char16_t> text)
{
    // The API's text is UTF-16 too: the units stand as they are.
    return std::u16string(text.begin(), text.end());
}

std::u16string WideFromUtf16Bytes(Bytes bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte is dropped.
    for (size_t at = 0; at + 2 <= bytes.size(); at += 2)
        units.push_back(static_cast<char16_t>(*ReadWord(bytes, at)));
    return WideFromUtf16(units);
}

ResourceId ResourceId::FromOrdinal(uint16_t value)
{
    ResourceId id;
    id.ordinal = value;
    return id;
}

std::optional<ResourceId> ResourceId::FromApi(LPCWSTR id)
{
    // A value that fits in 16 bits is an ordinal and no pointer, so NULL comes out as ordinal 0
    // and is never dereferenced.
    if (IS_INTRESOURCE(id))
        return FromOrdinal(static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(id)));
    if (id[0] == u'#') {
        unsigned long value = 0;
        const char16_t *digit = id + 1;
        for (; *digit >= u'0' && *digit <= u'9'; ++digit) {
            value = value * 10 + static_cast<unsigned long>(*digit - u'0');
            // Checked at each digit, so value cannot overflow however long the text: "#65535"
            // passes, "#65536" gives nothing.
            if (value > 0xFFFF)
                return std::nullopt;
        }
        // "#" alone and "#12a" give nothing; they are not taken as names.
        if (digit == id + 1 || *digit != 0)
            return std::nullopt;
        return FromOrdinal(static_cast<uint16_t>(value));
    }
    ResourceId named;
    named.kind = Kind::Name;
    for (const char16_t *c = id; *c; ++c)
        named.name.push_back(*c);
    return named;
}

bool ResourceId::operator==(const ResourceId &other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::Ordinal)
        return ordinal == other.ordinal;
    if (name.size() != other.name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (FoldCase(name[i]) != FoldCase(other.name[i]))
            return false;
    }
    return true;
}

ParseResult ResFile::Parse(Bytes bytes)
{
    ParseResult result;
    auto fail = [&](ParseError error, size_t offset) {
        result.entries.clear();
        result.error = error;
        result.errorOffset = offset;
        return result;
    };
    if (bytes.empty())
        return fail(ParseError::NoMarker, 0);
    size_t offset = 0;
    while (offset < bytes.size()) {
        auto dataSize = ReadDword(bytes, offset);
        auto headerSize = ReadDword(bytes, offset + 4);
        if (!dataSize || !headerSize)
            return fail(ParseError::Truncated, offset);
        // The least header is 8 + 4 + 16 = 28 bytes, the 4 being two empty names of one terminator
        // each.
        if (*headerSize < kSizesLength + 4 + kSuffixLength)
            return fail(ParseError::BadHeaderSize, offset);
        // Must come before headerEnd is used: it keeps the subtraction in the data check from
        // wrapping.
        if (*headerSize > bytes.size() - offset)
            return fail(ParseError::Truncated, offset);
        size_t headerEnd = offset + *headerSize;
        if (*dataSize > bytes.size() - headerEnd)
            return fail(ParseError::Truncated, offset);

        // `at` is shared by both reads: the name starts where the type ended.
        size_t at = offset + kSizesLength;
        auto type = ReadId(bytes, at, headerEnd);
        auto name = type ? ReadId(bytes, at, headerEnd) : std::nullopt;
        if (!type || !name)
            return fail(ParseError::UnterminatedId, offset);
        // With two ordinals the ids end 16 bytes into the entry, so the suffix starts there and
        // the language is at 22.
        at = AlignDword(at);
        if (at > headerEnd || headerEnd - at < kSuffixLength)
            return fail(ParseError::BadHeaderSize, offset);

        ResourceEntry entry;
        entry.type = std::move(*type);
        entry.name = std::move(*name);
        entry.language = *ReadWord(bytes, at + kLanguageOffset);
        entry.data = bytes.subspan(headerEnd, *dataSize);
        // Required at offset 0; a later entry of the same form is skipped without error.
        bool marker = entry.type == ResourceId::FromOrdinal(0) &&
                      entry.name == ResourceId::FromOrdinal(0) && entry.data.empty();
        if (offset == 0 && !marker)
            return fail(ParseError::NoMarker, offset);
        if (!marker)
            result.entries.push_back(std::move(entry));
        // The padding after the last entry may be missing.
        offset = AlignDword(headerEnd + *dataSize);
    }
    return result;
}

} // namespace wce::resource
