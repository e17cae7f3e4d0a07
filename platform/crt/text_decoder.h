/*
 * text_decoder.h - what the C runtime's text mode makes of a file's bytes,
 * given to it in pieces of any size as they are read.
 *
 * A file starting with a UTF-16 byte-order mark (little or big endian) is
 * UTF-16.  So is one without a mark whose first 64 bytes (all, if fewer,
 * but at least 4) have a NUL at every odd offset and none at the even ones
 * (little endian), or the other way round (big endian): ASCII text saved
 * as UTF-16 by a tool that writes no mark.  Otherwise it is UTF-8, a UTF-8
 * byte-order mark skipped.  Bytes
 * that are not UTF-8, a UTF-16 surrogate without its partner and an odd
 * byte at the end become U+FFFD, so one stray byte does not end the reading
 * of a file.  CR LF becomes LF, wherever the pieces are cut; a CR on its
 * own and a NUL are characters like any other.  Characters come out as
 * units of WCHAR: a character beyond U+FFFF is two units where WCHAR is
 * 16 bits.  What is held back between pieces is 64 bytes at most, while
 * the encoding is still to be told, then a few.
 */
#ifndef WCE_CRT_TEXT_DECODER_H
#define WCE_CRT_TEXT_DECODER_H

#include <windows.h>

#include <string>
#include <string_view>

namespace wce::crt
{

using TextUnits = std::basic_string<WCHAR>;

enum class LineEnds {
    Text,  // CR LF becomes LF
    Binary // bytes as they are, no byte-order mark looked for
};

// Whether the bytes given are the last of the file (what was held back
// for a character they did not complete is then given out too).
enum class Piece { More, Last };

class TextDecoder
{
  public:
    explicit TextDecoder(LineEnds lineEnds = LineEnds::Text) : m_lineEnds(lineEnds) {}

    // Appends to `out` the units of every character that `bytes` completes;
    // for the last piece, also of whatever was held back.
    void Decode(std::string_view bytes, Piece piece, TextUnits &out);

  private:
    enum class Encoding { Undecided, Utf8, Utf16Le, Utf16Be };

    size_t DecideEncoding(std::string_view bytes, Piece piece);
    size_t DecodeUtf8(std::string_view bytes, Piece piece, TextUnits &out);
    size_t DecodeUtf16(std::string_view bytes, Piece piece, TextUnits &out);
    void Emit(char32_t c, TextUnits &out);
    void EmitUnits(char32_t c, TextUnits &out);

    LineEnds m_lineEnds;
    Encoding m_encoding = Encoding::Undecided;
    std::string m_held;    // bytes of a character not yet complete
    bool m_heldCr = false; // a CR whose next character is not known yet
};

} // namespace wce::crt

#endif
