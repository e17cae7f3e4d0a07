/*
 * res_file.h - reader of compiled resource files (.res), the format the
 * resource compiler writes: a sequence of entries, each a header (data
 * size, header size, type and name as ordinal or UTF-16 string, data
 * version, memory flags, language, version, characteristics) followed by
 * the data, every header starting on a DWORD boundary.
 *
 * The bytes come from outside the layer, so every length is checked
 * against the buffer before it is used; a file with any entry out of
 * bounds is refused as a whole rather than read in part.
 *
 * Not done: the 16-bit .res format (no leading empty entry, ANSI names)
 * and the memory flags, which Windows ignores as well.
 */
#ifndef WCE_RESOURCE_RES_FILE_H
#define WCE_RESOURCE_RES_FILE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wce::resource
{

using Bytes = std::span<const uint8_t>;

// A resource type or name: a 16-bit ordinal or a string.
struct ResourceId {
    enum class Kind { Ordinal, Name };
    Kind kind = Kind::Ordinal;
    uint16_t ordinal = 0;
    std::u16string name;

    static ResourceId FromOrdinal(uint16_t value);
    // Takes MAKEINTRESOURCE values, "#123" and plain names.
    static std::optional<ResourceId> FromApi(LPCWSTR id);

    // Names compare without regard to case, as Windows upper-cases them.
    bool operator==(const ResourceId &other) const;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    Bytes data;
};

enum class ParseError {
    None,
    NoMarker,       // does not start with the empty entry of a 32-bit file
    Truncated,      // a header or its data runs past the end of the buffer
    BadHeaderSize,  // header size too small for its own fields
    UnterminatedId, // a type or name string without its terminator inside the header
};

struct ParseResult {
    std::vector<ResourceEntry> entries;
    ParseError error = ParseError::None;
    size_t errorOffset = 0;
};

class ResFile
{
  public:
    // The entries point into `bytes`, which must outlive them.  The
    // leading empty entry that marks a 32-bit file is not returned.
    static ParseResult Parse(Bytes bytes);
};

// Little-endian reads that fail instead of reading past the end.
std::optional<uint16_t> ReadWord(Bytes bytes, size_t offset);
std::optional<uint32_t> ReadDword(Bytes bytes, size_t offset);

// UTF-16 of a resource as the API's text: the same units.
std::u16string WideFromUtf16(std::span<const char16_t> text);
std::u16string WideFromUtf16Bytes(Bytes bytes);

} // namespace wce::resource

#endif
