/*
 * text_length.h - the length of a C string of UTF-16 units, which the
 * controls measure for every text they are given (a list filled row by
 * row gives them several texts a row).
 */
#ifndef WCE_CONTROLS_TEXT_LENGTH_H
#define WCE_CONTROLS_TEXT_LENGTH_H

#include <cstddef>

namespace wce::controls
{

// The units before the terminating NUL.
size_t TextLength(const char16_t *text);

} // namespace wce::controls

#endif
