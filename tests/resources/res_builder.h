/*
 * res_builder.h - writes small .res files for the reader's tests, in
 * the layout the resource compiler uses.
 */
#ifndef TESTS_RESOURCES_RES_BUILDER_H
#define TESTS_RESOURCES_RES_BUILDER_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace restest
{

// A resource type or name, given as a number or as text; isOrdinal decides which of the two fields
// PutId writes.
struct SpecId {
    bool isOrdinal;
    uint16_t ordinal;
    std::u16string name;
};
inline SpecId Id(uint16_t ordinal)
{
    return {true, ordinal, {}};
}
inline SpecId Id(std::u16string name)
{
    return {false, 0, std::move(name)};
}

struct SpecEntry {
    SpecId type;
    SpecId name;
    uint16_t language;
    std::vector<uint8_t> data;
};

// Omit leaves out the empty entry that normally opens a .res file.
enum class Marker { Write, Omit };

// Stores the low byte first, as .res files and bitmaps do.
inline void PutWord(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutDword(std::vector<uint8_t> &out, uint32_t v)
{
    PutWord(out, static_cast<uint16_t>(v & 0xFFFF));
    PutWord(out, static_cast<uint16_t>(v >> 16));
}
// Overwrites four bytes in place and does not grow the vector, so at + 4 must not exceed its size.
inline void PutDword(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// A leading 0xFFFF marks an ordinal; text is written as UTF-16 with a closing zero.
inline void PutId(std::vector<uint8_t> &out, const SpecId &id)
{
    if (id.isOrdinal) {
        PutWord(out, 0xFFFF);
        PutWord(out, id.ordinal);
        return;
    }
    for (char16_t c : id.name)
        PutWord(out, c);
    PutWord(out, 0);
}
// Aligns to the start of the vector, so a part built separately must later be placed at a multiple
// of 4.
inline void PadDword(std::vector<uint8_t> &out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// The head is built first because its size is written ahead of it. With two ordinals it has 8 + 16
// = 24 bytes, and the 8 bytes of the two size fields make the header size 32.
inline void PutEntry(std::vector<uint8_t> &out, const SpecEntry &e)
{
    std::vector<uint8_t> head;
    PutId(head, e.type);
    PutId(head, e.name);
    PadDword(head);
    PutDword(head, 0u);    // data version
    PutWord(head, 0x1030); // memory flags
    PutWord(head, e.language);
    PutDword(head, 0u); // version
    PutDword(head, 0u); // characteristics
    // The data size leaves out the padding that follows the data.
    PutDword(out, static_cast<uint32_t>(e.data.size()));
    PutDword(out, static_cast<uint32_t>(8 + head.size()));
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), e.data.begin(), e.data.end());
    PadDword(out);
}

inline std::vector<uint8_t> BuildRes(const std::vector<SpecEntry> &entries,
                                     Marker marker = Marker::Write)
{
    std::vector<uint8_t> out;
    if (marker == Marker::Write)
        PutEntry(out, {Id(0), Id(0), 0, {}});
    for (const auto &e : entries)
        PutEntry(out, e);
    return out;
}

// A string table block: counted UTF-16 strings, the rest of the 16 empty.
inline std::vector<uint8_t> Utf16Block(std::initializer_list<std::u16string> strings)
{
    std::vector<uint8_t> out;
    size_t n = 0;
    for (const auto &s : strings) {
        // The count replaces a closing zero, so an empty string is just a zero word.
        PutWord(out, static_cast<uint16_t>(s.size()));
        for (char16_t c : s)
            PutWord(out, c);
        ++n;
    }
    for (; n < 16; ++n)
        PutWord(out, 0);
    return out;
}

} // namespace restest

#endif
