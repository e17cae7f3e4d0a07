/*
 * The list view's incremental search: characters typed while the list has
 * the keyboard focus select the next row whose item text starts with them,
 * compared without regard to case.
 *
 * Characters that follow each other within kSearchIntervalMs (read from
 * the device's clock) build one prefix; after a longer pause the next
 * character starts a new one. A new prefix is looked for from the row
 * after the focus row on, a longer one from the focus row itself, so the
 * row found stays while it still matches; one letter typed again and
 * again steps through the rows that start with it. The search wraps
 * around the end of the list; when no row matches, nothing changes. The
 * row found is selected and focused as a key press would do it, with the
 * same notifications, and scrolled into view.
 *
 * Not done: LVM_GETISEARCHSTRING, a beep when nothing matches.
 */
#include "controls/listview_internal.h"

#include <cwctype>
#include <locale.h>

namespace wce::listview
{

namespace
{

// About the double-click time twice over, as the common controls wait.
constexpr DWORD kSearchIntervalMs = 1000;

wint_t Fold(char16_t c)
{
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    auto wide = static_cast<wint_t>(c);
    return locale ? towupper_l(wide, locale) : towupper(wide);
}

bool StartsWith(const CellText &text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Fold(text[i]) != Fold(prefix[i]))
            return false;
    }
    return true;
}

bool OneLetterRepeated(std::u16string_view prefix)
{
    return prefix.find_first_not_of(prefix.front()) == std::u16string_view::npos;
}

// The first row from `start` on, wrapping around, whose text starts with `prefix`.
int FindRow(ListView &lv, int start, std::u16string_view prefix)
{
    int count = lv.rows.Count();
    for (int step = 0; step < count; ++step) {
        int index = (start + step) % count;
        if (StartsWith(lv.rows.At(index).Cell(0), prefix))
            return index;
    }
    return -1;
}

} // namespace

LRESULT OnChar(ListView &lv, char16_t c)
{
    // Control characters (Tab, Enter, Esc, Backspace) are keys, not text;
    // a blank starts no search (Space switches the check box).
    DWORD now = GetTickCount();
    if (now - lv.search.lastTick > kSearchIntervalMs)
        lv.search.prefix.clear();
    if (c < u' ' || c == 0x7F || (c == u' ' && lv.search.prefix.empty()))
        return 0;
    lv.search.lastTick = now;
    lv.search.prefix += c;
    int count = lv.rows.Count();
    if (count == 0)
        return 0;

    std::u16string_view prefix = lv.search.prefix;
    int focus = lv.focused;
    int start = focus < 0 ? 0 : focus;
    if (OneLetterRepeated(prefix)) {
        prefix = prefix.substr(0, 1);
        start = focus < 0 ? 0 : (focus + 1) % count;
    }
    int found = FindRow(lv, start, prefix);
    if (found < 0)
        return 0;
    HWND self = lv.self;
    if (found != lv.focused || lv.rows.SelectedCount() != 1 ||
        !(lv.rows.At(found).state & LVIS_SELECTED))
        SelectOnly(lv, found);
    if (IsWindow(self))
        EnsureVisible(lv, found, Partial::NotAllowed);
    return 0;
}

} // namespace wce::listview
