/*
 * status_line.h - the line a display shows under the program's windows:
 * where the user stands in the host list, and the keys that matter.  The
 * terminal shows it on its last line, the desktop window under the
 * device's screen; both take this one text.
 *
 * The list is the first list view of a visible top-level window; its
 * focused row and row count are asked of it with LVM_GETNEXTITEM and
 * LVM_GETITEMCOUNT, as the program would ask:
 *
 *   "Row 3 of 12 | Tab next  Space tick  Alt+letter jump  Esc close"
 *   "No row focused, 12 rows | Tab next  ..."   (after a reload, say)
 *   "Tab next  ..."                             (no list shown)
 *
 * With up to 9,999,999 rows the text has at most kStatusLineLength
 * characters, so it fits a line of 80 columns after a margin of one.
 */
#ifndef WCE_WINDOW_STATUS_LINE_H
#define WCE_WINDOW_STATUS_LINE_H

#include <cstddef>
#include <string>

namespace wce::window
{

constexpr size_t kStatusLineLength = 79;

std::u16string StatusLineText();

} // namespace wce::window

#endif
