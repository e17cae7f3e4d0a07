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
#include <vector>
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

// The folded 8-bit units, which host names are made of, in a table made
// once; the others are folded as they come.
struct FoldTable {
    wint_t folded[256];
    FoldTable()
    {
        for (char16_t u = 0; u < 256; ++u)
            folded[u] = Fold(u);
    }
    wint_t operator()(char16_t c) const { return c < 256 ? folded[c] : Fold(c); }
};

const FoldTable &Folding()
{
    static const FoldTable table;
    return table;
}

// `folded`: the prefix's units already folded.
bool StartsWith(const CellText &text, const std::vector<wint_t> &folded, const FoldTable &fold)
{
    if (text.size() < folded.size())
        return false;
    for (size_t i = 0; i < folded.size(); ++i) {
        if (fold(text[i]) != folded[i])
            return false;
    }
    return true;
}

bool OneLetterRepeated(std::u16string_view prefix)
{
    return prefix.find_first_not_of(prefix.front()) == std::u16string_view::npos;
}

// The first row from `start` on, wrapping around, whose text starts with
// `prefix`; the prefix is folded once, not again for every row.
int FindRow(ListView &lv, int start, std::u16string_view prefix)
{
    const FoldTable &fold = Folding();
    std::vector<wint_t> folded(prefix.size());
    for (size_t i = 0; i < prefix.size(); ++i)
        folded[i] = fold(prefix[i]);
    return lv.rows.FindFrom(
        start, [&folded, &fold](const Row &row) { return StartsWith(row.Cell(0), folded, fold); });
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
