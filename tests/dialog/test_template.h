/*
 * test_template.h - dialog templates written word by word in tests, so a
 * test can say exactly which bytes the dialog manager gets (and damage
 * them on purpose).
 */
#ifndef FERROWYN_TESTS_TEST_TEMPLATE_H
#define FERROWYN_TESTS_TEST_TEMPLATE_H

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dialog_test
{

// Builds a template as a growing run of bytes. Each writer returns the object itself, so calls
// chain in the order the fields lie in memory.
class Words
{
  public:
    Words &W(uint16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    Words &D(uint32_t value)
    {
        // The low word goes first, so 0x00010002 is stored as 02 00 01 00.
        return W(static_cast<uint16_t>(value)).W(static_cast<uint16_t>(value >> 16));
    }
    Words &B(uint8_t value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    // A NUL-terminated UTF-16 string.
    Words &S(std::basic_string_view<WCHAR> text)
    {
        for (WCHAR ch : text)
            W(static_cast<uint16_t>(ch));
        return W(0);
    }
    Words &Ord(uint16_t ordinal) { return W(0xFFFF).W(ordinal); }
    // Pads with zeros to a multiple of four, counted from the start of the buffer: 30 bytes become
    // 32, while 32 stay as they are.
    Words &Align()
    {
        while (m_bytes.size() % 4) {
            m_bytes.push_back(0);
        }
        return *this;
    }
    const std::vector<uint8_t> &Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

  private:
    std::vector<uint8_t> m_bytes;
};

// A name as a template writes it: an ordinal or a string.
using Name = std::variant<uint16_t, std::basic_string<WCHAR>>;

inline void PutName(Words &w, const Name &name)
{
    if (auto *ordinal = std::get_if<uint16_t>(&name)) {
        w.Ord(*ordinal);
    } else {
        w.S(std::get<std::basic_string<WCHAR>>(name));
    }
}

constexpr uint16_t kButton = 0x0080;
constexpr uint16_t kEdit = 0x0081;
constexpr uint16_t kStatic = 0x0082;

struct Item {
    Name cls;
    Name text;
    WORD id;
    DWORD style;
    short x, y, cx, cy;
};

struct Dialog {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    short x = 0, y = 0, cx = 160, cy = 80;
    std::basic_string<WCHAR> title = TEXT("Test");
    std::basic_string<WCHAR> face; // empty: no DS_SETFONT
    WORD pointSize = 8;
    std::vector<Item> items;
};

inline Words Write(const Dialog &d)
{
    Words w;
    // The flag tells the reader that a point size and face name follow the title, so it hangs on
    // the same test as the writing of them below.
    DWORD style = d.face.empty() ? d.style : d.style | DS_SETFONT;
    w.D(style).D(0).W(static_cast<uint16_t>(d.items.size()));
    // Coordinates go through a 16-bit cast, so -1 is written as 0xFFFF.
    w.W(static_cast<uint16_t>(d.x)).W(static_cast<uint16_t>(d.y));
    w.W(static_cast<uint16_t>(d.cx)).W(static_cast<uint16_t>(d.cy));
    // The two zero words stand for no menu and the default dialog class.
    w.W(0).W(0).S(d.title);
    if (!d.face.empty()) {
        w.W(d.pointSize).S(d.face);
    }
    for (const auto &item : d.items) {
        // Items must start on a 4-byte boundary. With the default title the header takes 22 + 10 =
        // 32 bytes and needs no padding; an item with an ordinal class and the text "OK" takes 30,
        // so two zeros precede the next.
        w.Align();
        w.D(item.style).D(0);
        w.W(static_cast<uint16_t>(item.x)).W(static_cast<uint16_t>(item.y));
        w.W(static_cast<uint16_t>(item.cx)).W(static_cast<uint16_t>(item.cy));
        w.W(item.id);
        PutName(w, item.cls);
        PutName(w, item.text);
        // A zero count: the item carries no creation data.
        w.W(0);
    }
    return w;
}

// Template bytes in storage aligned as the API wants them.
class TemplateBuffer
{
  public:
    // Rounds up to whole 32-bit elements, so 30 bytes take 8 of them and the spare tail stays
    // zero. The bytes are copied, so the source may be a temporary.
    explicit TemplateBuffer(const Words &w) : m_storage((w.Size() + 3) / 4)
    {
        std::memcpy(m_storage.data(), w.Bytes().data(), w.Size());
    }
    explicit TemplateBuffer(const Dialog &d) : TemplateBuffer(Write(d)) {}
    // The pointer leads into this object's storage and is good only while the buffer lives.
    const DLGTEMPLATE *Get() const
    {
        return reinterpret_cast<const DLGTEMPLATE *>(m_storage.data());
    }

  private:
    std::vector<uint32_t> m_storage;
};

} // namespace dialog_test

#endif
