/*
 * text_decoding.h - what the C runtime's text mode does with a file's
 * bytes before fgetws decodes them in the locale's UTF-8.
 *
 * A file starting with a UTF-16 byte-order mark (little or big endian) is
 * turned into UTF-8; a UTF-8 byte-order mark is skipped; bytes that are not
 * UTF-8 become U+FFFD, so one stray byte does not end the reading of a
 * file.  Line ends are left as they are ("\r\n" reads as "\r\n").
 */
#ifndef WCE_CRT_TEXT_DECODING_H
#define WCE_CRT_TEXT_DECODING_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wce::crt
{

struct TextPlan {
    size_t skip = 0;                    // bytes to skip at the start (a UTF-8 byte-order mark)
    std::optional<std::string> recoded; // the text to read instead of the file, if any
};

TextPlan PlanTextRead(std::string_view bytes);

} // namespace wce::crt

#endif
