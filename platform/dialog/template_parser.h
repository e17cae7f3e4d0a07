/*
 * template_parser.h - reader of in-memory dialog templates.
 *
 * A template is a DLGTEMPLATE (or DLGTEMPLATEEX, recognised by its
 * signature) followed by the menu, class and title arrays, the font when
 * DS_SETFONT is set, and one DWORD-aligned item per control, each with
 * its class, text and creation data.  Names are a 0x0000 word (none), a
 * 0xFFFF word and an ordinal, or a NUL-terminated UTF-16 string.
 *
 * Templates come from outside the layer (compiled resources), so every
 * read is checked against the extent handed in; a template that runs
 * past it, or claims more items than it holds, is refused as a whole.
 *
 * Not done: 16-bit (ANSI) templates.
 */
#ifndef WCE_DIALOG_TEMPLATE_PARSER_H
#define WCE_DIALOG_TEMPLATE_PARSER_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wce::dialog
{

// A name or number as templates write them.
struct TemplateName {
    enum class Kind { None, Ordinal, String };
    Kind kind = Kind::None;
    WORD ordinal = 0;
    std::u16string text;

    bool IsNone() const { return kind == Kind::None; }
    bool IsOrdinal() const { return kind == Kind::Ordinal; }
    bool IsString() const { return kind == Kind::String; }
};

struct TemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    TemplateName windowClass;
    TemplateName text;
    // Creation data as it stands in the template (for a plain template
    // including its leading size word); empty when there is none.
    std::span<const uint8_t> creationData;
};

struct TemplateFont {
    WORD pointSize = 0;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charSet = DEFAULT_CHARSET;
    std::u16string face;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    std::u16string title;
    std::optional<TemplateFont> font;
    std::vector<TemplateItem> items;
};

// The class a template's atom names ("button" for 0x0080, ...), or NULL.
const char16_t *ClassNameOfAtom(WORD atom);

// Parses the template in `bytes`; nothing when it is malformed.  The items'
// creation data point into `bytes`.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes);

// How many bytes from `start` a template handed to the API may occupy.
// The API passes only a pointer; a template is never larger than this.
size_t TemplateExtent(const void *start);

} // namespace wce::dialog

#endif
