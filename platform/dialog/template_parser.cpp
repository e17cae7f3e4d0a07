/*
 * template_parser.cpp - reads dialog templates from outside bytes.
 */
#include "dialog/template_parser.h"

#include <cstring>

namespace wce::dialog
{
namespace
{

// Turns the raw bytes of a dialog template into a DialogTemplate, or into nothing when the bytes
// run out early or the item count is too high. ParseDialogTemplate tells the plain form from the
// extended one by the first two words, then reads the header and each item in the order they are
// stored. Every read goes through one TemplateReader, whose position and failure flag carry the
// state from step to step. Once a read fails, later reads yield zeros or empty values, so the
// callers test the flag after a whole header or item instead of after each field.
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr WORD kOrdinalMarker = 0xFFFF;
// Templates from resource scripts hold a few dozen controls; anything far
// beyond this is damage, not a dialog.
constexpr size_t kMaxItems = 4096;
constexpr size_t kMaxTemplateBytes = 64 * 1024;

// A cursor over the template that refuses to leave its bytes.
class TemplateReader
{
  public:
    explicit TemplateReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Failed() const { return m_failed; }

    template <typename T> T Read()
    {
        T value{};
        // The subtraction cannot wrap, because m_pos never passes the size of m_bytes.
        if (m_failed || m_bytes.size() - m_pos < sizeof(T)) {
            m_failed = true;
            return value;
        }
        // Copied bytewise, since a field need not lie at an address aligned for T.
        std::memcpy(&value, m_bytes.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }

    // Restores the position but not the failure flag: peeking past the end fails the reader for
    // good.
    WORD PeekWord()
    {
        size_t saved = m_pos;
        WORD value = Read<WORD>();
        m_pos = saved;
        return value;
    }

    // Items start on DWORD boundaries counted from the template's start.
    void AlignToDword()
    {
        // Rounds up to a multiple of four: position 30 becomes 33 and then 32, while 32 stays 32.
        size_t aligned = (m_pos + 3) & ~size_t{3};
        if (aligned > m_bytes.size()) {
            // The last item may end at the very end without padding.
            aligned = m_bytes.size();
        }
        m_pos = aligned;
    }

    std::span<const uint8_t> Take(size_t count)
    {
        if (m_failed || m_bytes.size() - m_pos < count) {
            m_failed = true;
            return {};
        }
        auto part = m_bytes.subspan(m_pos, count);
        m_pos += count;
        return part;
    }

    // A NUL-terminated UTF-16 string: its units are the text as they stand.
    std::u16string String()
    {
        std::u16string text;
        for (;;) {
            WORD unit = Read<WORD>();
            if (m_failed || unit == 0) {
                return text;
            }
            text.push_back(static_cast<char16_t>(unit));
        }
    }

    TemplateName Name()
    {
        TemplateName name;
        // Only peeked, because in a string this word is already the first character and String
        // must read it again.
        WORD first = PeekWord();
        if (m_failed) {
            return name;
        }
        if (first == 0) {
            Read<WORD>();
            return name;
        }
        if (first == kOrdinalMarker) {
            Read<WORD>();
            name.kind = TemplateName::Kind::Ordinal;
            name.ordinal = Read<WORD>();
            return name;
        }
        name.kind = TemplateName::Kind::String;
        name.text = String();
        return name;
    }

  private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
};

void ReadHeader(TemplateReader &in, DialogTemplate &dlg, WORD &count)
{
    if (dlg.extended) {
        in.Read<WORD>();  // version
        in.Read<WORD>();  // signature
        in.Read<DWORD>(); // help id
        dlg.exStyle = in.Read<DWORD>();
        dlg.style = in.Read<DWORD>();
    } else {
        dlg.style = in.Read<DWORD>();
        dlg.exStyle = in.Read<DWORD>();
    }
    count = in.Read<WORD>();
    dlg.x = in.Read<short>();
    dlg.y = in.Read<short>();
    dlg.cx = in.Read<short>();
    dlg.cy = in.Read<short>();
    dlg.menu = in.Name();
    dlg.windowClass = in.Name();
    TemplateName title = in.Name();
    // A title given as an ordinal is read past but not kept, which leaves dlg.title empty.
    if (title.IsString()) {
        dlg.title = title.text;
    }
    // Without this style bit no font fields are stored and the items follow the title directly, so
    // reading on would swallow item bytes.
    if (!(dlg.style & DS_SETFONT)) {
        return;
    }
    TemplateFont font;
    font.pointSize = in.Read<WORD>();
    // The plain form stores only size and face; weight, italic and charSet then keep the defaults
    // of TemplateFont.
    if (dlg.extended) {
        font.weight = in.Read<WORD>();
        font.italic = in.Read<BYTE>();
        font.charSet = in.Read<BYTE>();
    }
    font.face = in.String();
    dlg.font = font;
}

// DLGTEMPLATE's items or DLGTEMPLATEEX's.
enum class Form { Standard, Extended };

TemplateItem ReadItem(TemplateReader &in, Form form)
{
    bool extended = form == Form::Extended;
    TemplateItem item;
    in.AlignToDword();
    if (extended) {
        item.helpId = in.Read<DWORD>();
        item.exStyle = in.Read<DWORD>();
        item.style = in.Read<DWORD>();
    } else {
        item.style = in.Read<DWORD>();
        item.exStyle = in.Read<DWORD>();
    }
    item.x = in.Read<short>();
    item.y = in.Read<short>();
    item.cx = in.Read<short>();
    item.cy = in.Read<short>();
    // The id is four bytes wide in the extended form and two in the plain one; the wrong width
    // would shift all that follows.
    item.id = extended ? in.Read<DWORD>() : in.Read<WORD>();
    item.windowClass = in.Name();
    item.text = in.Name();
    // Left unread at first, as the plain form keeps this word in the creation data: a value of 6
    // there takes the word and 4 more bytes, while in the extended form 6 bytes follow the word.
    WORD dataSize = in.PeekWord();
    if (extended) {
        // The count of the bytes that follow it.
        in.Read<WORD>();
        item.creationData = in.Take(dataSize);
    } else if (dataSize == 0) {
        in.Read<WORD>();
    } else {
        // The count includes the size word itself.
        item.creationData = in.Take(dataSize < sizeof(WORD) ? sizeof(WORD) : dataSize);
    }
    return item;
}

} // namespace

// Null for an atom outside 0x0080 to 0x0085; the names are literals, so the caller frees nothing.
const char16_t *ClassNameOfAtom(WORD atom)
{
    switch (atom) {
    case 0x0080:
        return u"button";
    case 0x0081:
        return u"edit";
    case 0x0082:
        return u"static";
    case 0x0083:
        return u"listbox";
    case 0x0084:
        return u"scrollbar";
    case 0x0085:
        return u"combobox";
    default:
        return nullptr;
    }
}

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes)
{
    TemplateReader in(bytes);
    DialogTemplate dlg;
    WORD version = in.Read<WORD>();
    WORD signature = in.Read<WORD>();
    if (in.Failed()) {
        return std::nullopt;
    }
    // In a plain template these two words are the low and high half of the style, so the reader
    // starts over from the first byte once the form is known.
    dlg.extended = version == 1 && signature == kExtendedSignature;
    in = TemplateReader(bytes);

    WORD count = 0;
    ReadHeader(in, dlg, count);
    // Tested before the reserve below, so a damaged count, which could be as high as 65535, does
    // not allocate room for items.
    if (in.Failed() || count > kMaxItems) {
        return std::nullopt;
    }
    dlg.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        dlg.items.push_back(ReadItem(in, dlg.extended ? Form::Extended : Form::Standard));
        if (in.Failed()) {
            return std::nullopt;
        }
    }
    return dlg;
}

size_t TemplateExtent(const void *start)
{
    (void)start;
    return kMaxTemplateBytes;
}

} // namespace wce::dialog
