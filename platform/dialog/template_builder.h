/*
 * template_builder.h - writes in-memory dialog templates (plain
 * DLGTEMPLATE, UTF-16 strings, items DWORD-aligned), for the dialogs the
 * system makes itself, such as message boxes.
 */
#ifndef WCE_DIALOG_TEMPLATE_BUILDER_H
#define WCE_DIALOG_TEMPLATE_BUILDER_H

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace wce::dialog
{

class TemplateBuilder
{
  public:
    TemplateBuilder(DWORD style, RECT units, std::u16string_view title, WORD pointSize = 0,
                    std::u16string_view face = {});

    // Adds a control of a system class (0x0080 button ... 0x0085 combobox).
    void AddItem(WORD classAtom, DWORD style, RECT units, WORD id, std::u16string_view text);

    // The template; the item count is filled in.  The buffer is
    // DWORD-aligned since vectors allocate at least that alignment.
    const DLGTEMPLATE *Template();

  private:
    void Word(WORD value);
    void Dword(DWORD value);
    void String(std::u16string_view text);
    void AlignDword();
    void ItemHeader(WORD classAtom, DWORD style, RECT units, WORD id);

    std::vector<WORD> m_words;
    WORD m_count = 0;
};

} // namespace wce::dialog

#endif
