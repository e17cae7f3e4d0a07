/*
 * template_builder.cpp - in-memory dialog templates.
 */
#include "dialog/template_builder.h"

namespace wce::dialog
{
namespace
{
// The style and extended style take two words each, so the count is the word at index 4.
constexpr size_t kCountWord = 4; // DLGTEMPLATE::cdit, in words from the start
}

TemplateBuilder::TemplateBuilder(DWORD style, RECT units, std::u16string_view title, WORD pointSize,
                                 std::u16string_view face)
{
    bool font = !face.empty();
    // DS_SETFONT is forced to agree with `face`, whatever the caller passed, because a reader
    // decides by that bit alone whether a point size and face name follow the title.
    Dword(font ? style | DS_SETFONT : style & ~static_cast<DWORD>(DS_SETFONT));
    Dword(0);
    Word(0); // items, filled in by Template()
    Word(static_cast<WORD>(units.left));
    Word(static_cast<WORD>(units.top));
    Word(static_cast<WORD>(units.right - units.left));
    Word(static_cast<WORD>(units.bottom - units.top));
    Word(0); // no menu
    Word(0); // the dialog class
    String(title);
    if (font) {
        Word(pointSize);
        String(face);
    }
}

void TemplateBuilder::AddItem(WORD classAtom, DWORD style, RECT units, WORD id,
                              std::u16string_view text)
{
    ItemHeader(classAtom, style, units, id);
    String(text);
    Word(0); // no creation data
}

const DLGTEMPLATE *TemplateBuilder::Template()
{
    // Written on each call, so more items may be added and Template() called again. The pointer
    // returned leads into m_words: it lives no longer than the builder, and a later AddItem may
    // reallocate the buffer and leave it dangling.
    m_words[kCountWord] = m_count;
    return reinterpret_cast<const DLGTEMPLATE *>(m_words.data());
}

void TemplateBuilder::ItemHeader(WORD classAtom, DWORD style, RECT units, WORD id)
{
    // The strings before an item can leave an odd number of words. A header without a font is 11
    // words plus its title: "Hey" with its NUL makes 15, so one zero word is added and the item
    // starts at word 16.
    AlignDword();
    Dword(style);
    Dword(0);
    Word(static_cast<WORD>(units.left));
    Word(static_cast<WORD>(units.top));
    Word(static_cast<WORD>(units.right - units.left));
    Word(static_cast<WORD>(units.bottom - units.top));
    Word(id);
    // 0xFFFF says that the class is an ordinal, the atom in the next word, and not a string.
    Word(0xFFFF);
    Word(classAtom);
    ++m_count;
}

void TemplateBuilder::Word(WORD value)
{
    m_words.push_back(value);
}

void TemplateBuilder::Dword(DWORD value)
{
    // Low word first, as a little-endian DWORD lies in memory: 0x00010002 becomes 0x0002, 0x0001.
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
}

void TemplateBuilder::String(std::u16string_view text)
{
    for (char16_t ch : text)
        Word(static_cast<WORD>(ch));
    Word(0);
}

void TemplateBuilder::AlignDword()
{
    if (m_words.size() % 2) {
        Word(0);
    }
}

} // namespace wce::dialog
