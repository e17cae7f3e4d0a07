/*
 * template_reader.h - reads the compiled forms the tests check: dialog
 * templates (DLGTEMPLATE and its items) and version blocks
 * (VS_VERSIONINFO), straight from the bytes, without the layer's help.
 */
#ifndef TESTS_RESOURCES_TEMPLATE_READER_H
#define TESTS_RESOURCES_TEMPLATE_READER_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace restest
{

// A field that is either a 16-bit ordinal or a string; an empty string
// with no ordinal is how templates say "none".
struct SzOrOrd {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;

    static SzOrOrd Ord(uint16_t value) { return {true, value, {}}; }
    static SzOrOrd Str(std::u16string value) { return {false, 0, std::move(value)}; }
    // All three fields take part, so Ord(0) and Str(u"") differ although both have ordinal 0 and
    // empty text.
    bool operator==(const SzOrOrd &) const = default;
};

// A forward cursor over bytes it does not own, so the buffer must outlive it. Reads that go
// through Need throw std::out_of_range instead of running past the end.
class ByteReader
{
  public:
    ByteReader(const void *data, size_t size)
        : m_data(static_cast<const uint8_t *>(data)), m_size(size)
    {
    }

    uint16_t Word()
    {
        Need(2);
        // Low byte first whatever the host's order: 34 12 reads as 0x1234.
        uint16_t v = static_cast<uint16_t>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return v;
    }
    uint32_t Dword()
    {
        // The low half needs its own statement: the operands of | have no fixed order of
        // evaluation, so two Word() calls in one expression could swap the halves.
        uint32_t lo = Word();
        return lo | (static_cast<uint32_t>(Word()) << 16);
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    std::u16string Sz()
    {
        std::u16string s;
        // Without a terminator the loop still ends, because Word() throws at the end of the data.
        for (uint16_t c = Word(); c != 0; c = Word())
            s.push_back(static_cast<char16_t>(c));
        return s;
    }
    SzOrOrd SzOrOrdinal()
    {
        uint16_t first = Word();
        // FF FF 80 00 gives ordinal 0x80. A first word of 0 gives the empty string, and other
        // values are already the first character.
        if (first == 0xFFFF)
            return SzOrOrd::Ord(Word());
        std::u16string s;
        for (uint16_t c = first; c != 0; c = Word())
            s.push_back(static_cast<char16_t>(c));
        return SzOrOrd::Str(s);
    }
    std::vector<uint8_t> Take(size_t n)
    {
        Need(n);
        std::vector<uint8_t> out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }
    // Rounds the offset from the start of the data, not the address: 5 becomes 8, 8 stays. The
    // result may lie past the end, which the next checked read reports.
    void AlignDword() { m_at = (m_at + 3) & ~size_t{3}; }
    void Skip(size_t n)
    {
        Need(n);
        m_at += n;
    }
    size_t Offset() const { return m_at; }
    void Seek(size_t at) { m_at = at; }

  private:
    void Need(size_t n) const
    {
        // The first test keeps the subtraction from wrapping after AlignDword or Seek has moved
        // past the end. Comparing with the remainder avoids m_at + n, which a huge n could
        // overflow.
        if (m_at > m_size || m_size - m_at < n)
            throw std::out_of_range("read past the end of the resource");
    }
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct DialogItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    SzOrOrd windowClass;
    SzOrOrd text;
    uint16_t extraBytes = 0;
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    SzOrOrd menu;
    SzOrOrd windowClass;
    std::u16string title;
    // Stays 0, and face empty, when the style lacks DS_SETFONT.
    uint16_t pointSize = 0;
    std::u16string face;
    std::vector<DialogItem> items;
};

// Plain DLGTEMPLATE only; DS_SETFONT adds the point size and face name.
inline DialogTemplate ReadDialog(const void *data, size_t size)
{
    ByteReader r(data, size);
    DialogTemplate d;
    d.style = r.Dword();
    d.exStyle = r.Dword();
    uint16_t count = r.Word();
    d.x = r.Short();
    d.y = r.Short();
    d.cx = r.Short();
    d.cy = r.Short();
    d.menu = r.SzOrOrdinal();
    d.windowClass = r.SzOrOrdinal();
    d.title = r.Sz();
    if (d.style & 0x40) {
        d.pointSize = r.Word();
        d.face = r.Sz();
    }
    for (uint16_t i = 0; i < count; ++i) {
        // Strings and extra bytes leave the offset anywhere, while items start on a DWORD
        // boundary. Aligning before each item means the last needs no padding after it.
        r.AlignDword();
        DialogItem item;
        item.style = r.Dword();
        item.exStyle = r.Dword();
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = r.Word();
        item.windowClass = r.SzOrOrdinal();
        item.text = r.SzOrOrdinal();
        item.extraBytes = r.Word();
        r.Skip(item.extraBytes);
        d.items.push_back(item);
    }
    return d;
}

// One node of a version block: key, value bytes (as stored), children.
struct VersionNode {
    std::u16string key;
    uint16_t valueLength = 0; // as stored: characters for text, bytes for binary
    uint16_t type = 0;        // 1 text, 0 binary
    std::vector<uint8_t> value;
    std::vector<VersionNode> children;

    // Looks at direct children only, matches case exactly and returns the first match. The pointer
    // goes into children, so it lasts only while this node and that vector stay unchanged.
    const VersionNode *Child(const std::u16string &name) const
    {
        for (const auto &c : children) {
            if (c.key == name)
                return &c;
        }
        return nullptr;
    }
    // The text of a text value without its terminator.
    std::u16string Text() const
    {
        std::u16string s;
        // An odd last byte is ignored.
        for (size_t i = 0; i + 1 < value.size(); i += 2) {
            char16_t c = static_cast<char16_t>(value[i] | (value[i + 1] << 8));
            if (c == 0)
                break;
            s.push_back(c);
        }
        return s;
    }
};

// Reads a node and, by recursion, its children; limit is the offset where the parent ends.
inline VersionNode ReadVersionNode(ByteReader &r, size_t limit)
{
    size_t start = r.Offset();
    VersionNode node;
    uint16_t length = r.Word();
    node.valueLength = r.Word();
    node.type = r.Word();
    node.key = r.Sz();
    r.AlignDword();
    size_t end = start + length;
    // Six bytes are the three leading words. The minimum also makes each child advance the reader,
    // so the loop over children ends.
    if (length < 6 || end > limit)
        throw std::out_of_range("version node longer than its parent");
    // A valueLength of 5 means 10 bytes for text but 5 for binary.
    size_t valueBytes = node.type == 1 ? size_t{node.valueLength} * 2 : node.valueLength;
    // Also catches a key that ran past the node's end, since the offset is then already beyond it.
    if (r.Offset() + valueBytes > end)
        throw std::out_of_range("version value longer than its node");
    node.value = r.Take(valueBytes);
    r.AlignDword();
    while (r.Offset() < end) {
        node.children.push_back(ReadVersionNode(r, end));
        r.AlignDword();
    }
    // Alignment may have gone up to three bytes past the end: a node ending at 46 leaves the
    // reader at 48. Going back to 46 lets the caller do its own aligning.
    r.Seek(end);
    return node;
}

inline VersionNode ReadVersion(const void *data, size_t size)
{
    ByteReader r(data, size);
    return ReadVersionNode(r, size);
}

} // namespace restest

#endif
