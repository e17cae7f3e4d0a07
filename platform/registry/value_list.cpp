// value_list.cpp - a key's values in their packed form.
#include "registry/value_list.h"

#include "registry/key_name.h"

#include <algorithm>

namespace wce::registry
{

namespace
{

// Numbers as LEB128: seven bits a byte, low bits first, the high bit set
// on every byte but the last.  A host entry's "ipaddr" then packs into 13
// bytes, which a string holds without an allocation of its own.
size_t NumberBytes(uint32_t n)
{
    size_t bytes = 1;
    for (; n >= 0x80; n >>= 7)
        ++bytes;
    return bytes;
}

char *PutNumber(char *out, uint32_t n)
{
    for (; n >= 0x80; n >>= 7)
        *out++ = static_cast<char>(0x80 | (n & 0x7F));
    *out++ = static_cast<char>(n);
    return out;
}

// A number of more than one byte; false past the end or beyond 32 bits.
[[gnu::noinline]] bool TakeLongNumber(std::string_view packed, size_t &offset, uint32_t &n)
{
    n = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (offset >= packed.size())
            return false;
        unsigned char byte = static_cast<unsigned char>(packed[offset++]);
        if (shift == 28 && byte > 0x0F)
            return false; // more than 32 bits
        n |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

inline bool TakeNumber(std::string_view packed, size_t &offset, uint32_t &n)
{
    // Mostly one byte.
    if (offset < packed.size() && static_cast<unsigned char>(packed[offset]) < 0x80) [[likely]] {
        n = static_cast<unsigned char>(packed[offset++]);
        return true;
    }
    return TakeLongNumber(packed, offset, n);
}

inline bool TakeBytes(std::string_view packed, size_t &offset, uint32_t length,
                      std::string_view &out)
{
    if (packed.size() - offset < length)
        return false;
    out = packed.substr(offset, length);
    offset += length;
    return true;
}

// Reads the value at `offset` into `value`, advancing the offset; false
// at the end or on bad bytes.  Every call of the walk's reads and of the
// load's check goes through here, so it is taken in line.
[[gnu::always_inline]] inline bool TakeValue(std::string_view packed, size_t &offset,
                                             ValueView &value)
{
    uint32_t nameLength = 0, dataLength = 0;
    return offset < packed.size() && TakeNumber(packed, offset, nameLength) &&
           TakeBytes(packed, offset, nameLength, value.name) &&
           TakeNumber(packed, offset, value.type) && TakeNumber(packed, offset, dataLength) &&
           TakeBytes(packed, offset, dataLength, value.data);
}

// Whether every byte is ASCII and none is zero.
bool IsPlainAscii(std::string_view name)
{
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::optional<ValueView> ValueList::Next(std::string_view packed, size_t &offset)
{
    ValueView value{};
    if (!TakeValue(packed, offset, value))
        return std::nullopt;
    return value;
}

// The packing grows once by the value's whole size, which is then written in place.
void ValueList::Append(std::string &out, std::string_view name, uint32_t type,
                       std::string_view data)
{
    const auto nameSize = static_cast<uint32_t>(name.size());
    const auto dataSize = static_cast<uint32_t>(data.size());
    size_t start = out.size();
    out.resize(start + NumberBytes(nameSize) + name.size() + NumberBytes(type) +
               NumberBytes(dataSize) + data.size());
    char *at = PutNumber(out.data() + start, nameSize);
    at = std::copy(name.begin(), name.end(), at);
    at = PutNumber(at, type);
    at = PutNumber(at, dataSize);
    std::copy(data.begin(), data.end(), at);
}

std::optional<ValueView> ValueList::Find(std::string_view name) const
{
    size_t offset = 0;
    while (auto value = Next(m_packed, offset)) {
        // The same bytes are the same name: a caller mostly spells a value
        // as it was set.
        if (value->name == name || CompareNames(value->name, name) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<ValueView> ValueList::FindSpelt(const char16_t *wide) const
{
    size_t offset = 0;
    for (ValueView value; TakeValue(m_packed, offset, value);) {
        std::string_view name = value.name;
        size_t i = 0;
        for (; i < name.size(); ++i) {
            unsigned char byte = static_cast<unsigned char>(name[i]);
            if (byte >= 0x80 || wide[i] != byte)
                break;
        }
        if (i == name.size() && wide[i] == u'\0')
            return value;
    }
    return std::nullopt;
}

std::optional<ValueView> ValueList::At(size_t index) const
{
    size_t offset = 0;
    for (auto value = Next(m_packed, offset); value; value = Next(m_packed, offset)) {
        if (index-- == 0)
            return value;
    }
    return std::nullopt;
}

void ValueList::Set(std::string_view name, uint32_t type, std::string_view data)
{
    // A key's first value (a new host's) has none to replace.
    if (m_packed.empty() || !Find(name)) {
        Append(m_packed, name, type, data);
        return;
    }
    std::string rebuilt;
    size_t offset = 0;
    while (auto value = Next(m_packed, offset)) {
        if (CompareNames(value->name, name) == 0)
            Append(rebuilt, value->name, type, data);
        else
            Append(rebuilt, value->name, value->type, value->data);
    }
    m_packed = std::move(rebuilt);
}

bool ValueList::Remove(std::string_view name)
{
    if (!Find(name))
        return false;
    std::string rebuilt;
    size_t offset = 0;
    while (auto value = Next(m_packed, offset)) {
        if (CompareNames(value->name, name) != 0)
            Append(rebuilt, value->name, value->type, value->data);
    }
    m_packed = std::move(rebuilt);
    return true;
}

bool ValueList::IsPacking(std::string_view bytes)
{
    size_t offset = 0, count = 0;
    while (offset < bytes.size()) {
        ValueView value;
        if (!TakeValue(bytes, offset, value))
            return false;
        // A name of plain ASCII has as many characters as bytes.
        if (IsPlainAscii(value.name)) {
            if (value.name.size() > kMaxValueNameLength)
                return false;
        } else if (auto length = CheckedNameLength(value.name);
                   !length || *length > kMaxValueNameLength) {
            return false;
        }
        // Two values of the same name: the packing was not made by Set.
        size_t earlier = 0;
        for (size_t i = 0; i < count; ++i) {
            ValueView other;
            TakeValue(bytes, earlier, other);
            if (CompareNames(other.name, value.name) == 0)
                return false;
        }
        ++count;
    }
    return true;
}

} // namespace wce::registry
