// value_blob.cpp - packing a key's values for the database.
#include "registry/value_blob.h"

#include "registry/key_name.h"

namespace wce::registry
{

namespace
{

void PutNumber(std::string &out, uint32_t n)
{
    // Shifting, not copying memory, fixes the byte order on any host: 0x0102 is stored as 02 01 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((n >> shift) & 0xFF);
}

bool TakeNumber(std::string_view &in, uint32_t &n)
{
    if (in.size() < 4)
        return false;
    n = 0;
    // The cast through unsigned char keeps a byte of 0x80 or more from sign-extending into the
    // higher bits.
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(4);
    return true;
}

// `out` is a view into the caller's bytes, not a copy.
bool TakeBytes(std::string_view &in, uint32_t length, std::string_view &out)
{
    // This must come first: substr would quietly shorten the result, and remove_prefix past the
    // end is undefined.
    if (in.size() < length)
        return false;
    out = in.substr(0, length);
    in.remove_prefix(length);
    return true;
}

} // namespace

// The field order must match UnpackValues. A value named "a" with four data bytes takes 4+1+4+4+4
// = 17 bytes; no values give an empty string.
std::string PackValues(const std::vector<Value> &values)
{
    std::string out;
    for (const Value &value : values) {
        PutNumber(out, static_cast<uint32_t>(value.name.size()));
        out += value.name;
        PutNumber(out, value.type);
        PutNumber(out, static_cast<uint32_t>(value.data.size()));
        out += value.data;
    }
    return out;
}

std::optional<std::vector<Value>> UnpackValues(std::string_view in)
{
    std::vector<Value> values;
    // Leftover bytes too short for a whole value fail the next read, so the entire input is
    // refused.
    while (!in.empty()) {
        uint32_t nameLength = 0, type = 0, dataLength = 0;
        std::string_view name, data;
        if (!TakeNumber(in, nameLength) || !TakeBytes(in, nameLength, name) ||
            !TakeNumber(in, type) || !TakeNumber(in, dataLength) ||
            !TakeBytes(in, dataLength, data))
            return std::nullopt;
        if (!IsWellFormedName(name) || NameLength(name) > kMaxValueNameLength)
            return std::nullopt;
        for (const Value &earlier : values) {
            if (CompareNames(earlier.name, name) == 0)
                return std::nullopt;
        }
        values.push_back({std::string(name), type, std::string(data)});
    }
    return values;
}

} // namespace wce::registry
