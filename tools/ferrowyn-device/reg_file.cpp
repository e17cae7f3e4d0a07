// reg_file.cpp - writing and reading .reg files.
#include "reg_file.h"

#include "reg_text.h"

#include <cstdio>

namespace ferrowyn_device
{

namespace
{

// Turns lists of RegKey into the bytes of a .reg file and back. Writing builds the whole text as
// UTF-16 in RegWriter and encodes it at the end, as UTF-16LE or, for REGEDIT4, in the ANSI code
// page. Reading goes the other way: DecodeFile makes UTF-16 of the bytes, then RegParser takes it
// line by line, adding values to the latest key. In both directions text data is held in a
// RegValue as UTF-16LE bytes, terminator included, and only REGEDIT4 hex data needs converting.
// The first problem ends the work with an error text and no result.
constexpr std::u16string_view kVersion5Header = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kRegedit4Header = u"REGEDIT4";
constexpr size_t kHexLineWidth = 76; // where registry editors break hex data

// Widens character by character, which is right for ASCII only; its callers pass number prefixes
// they have just formatted.
std::u16string Ascii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// --- writing -------------------------------------------------------------

class RegWriter
{
  public:
    // One writer serves one format, since the format decides the header, what text is accepted,
    // the form of hex data and the final encoding.
    explicit RegWriter(RegFormat format) : m_format(format) {}

    bool Write(const std::vector<RegKey> &keys);
    std::string Bytes() const;
    const std::string &Error() const { return m_error; }

  private:
    bool WriteKey(const RegKey &key);
    bool WriteValue(const std::string &keyText, const RegValue &value);
    bool Carries(std::u16string_view text, const std::string &what);
    void Quoted(std::u16string_view text);
    void Hex(std::string_view bytes);
    bool Fail(const std::string &why);

    RegFormat m_format;
    std::u16string m_text;
    // Where the current output line begins in m_text, so that Hex can tell how wide the line is.
    size_t m_lineStart = 0;
    std::string m_error;
};

// Returns false so that a caller can record the reason and give up in one statement.
bool RegWriter::Fail(const std::string &why)
{
    m_error = why;
    return false;
}

// Line breaks cannot be written inside a quoted name; REGEDIT4 carries
// only what code page 1252 has.
bool RegWriter::Carries(std::u16string_view text, const std::string &what)
{
    if (text.find_first_of(u"\r\n") != std::u16string_view::npos)
        return Fail(what + " holds a line break, which a .reg file cannot carry");
    if (m_format == RegFormat::Regedit4 && !AnsiFromUtf16(text))
        return Fail(what + " holds characters that REGEDIT4 (code page 1252) cannot carry;"
                           " write the Unicode form (without --regedit4) instead");
    return true;
}

void RegWriter::Quoted(std::u16string_view text)
{
    m_text += u'"';
    for (char16_t c : text) {
        // Quotes and backslashes get a backslash before them, the two escapes ParseQuoted accepts:
        // a"b\c is written as "a\"b\\c".
        if (c == u'"' || c == u'\\')
            m_text += u'\\';
        m_text += c;
    }
    m_text += u'"';
}

// Writes bytes as two digits each with commas between, and breaks after a comma once the line is
// wide enough. The name and prefix count towards the first line's width, so it holds fewer bytes
// when they are long.
void RegWriter::Hex(std::string_view bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            m_text += u',';
            // On a continuation line, n bytes with their commas and the indent take 2 + 3n
            // characters: 24 give 74, 25 give 77, so such a line holds 25 bytes before its
            // backslash.
            if (m_text.size() - m_lineStart >= kHexLineWidth) {
                m_text += u"\\\r\n  ";
                // The new line starts at its two spaces of indent, so these count towards the
                // width.
                m_lineStart = m_text.size() - 2;
            }
        }
        auto b = static_cast<unsigned char>(bytes[i]);
        m_text += kDigits[b >> 4];
        m_text += kDigits[b & 0xF];
    }
}

// A REG_SZ is written as "TEXT" when that gives back the same bytes: whole
// units, one terminator at the end and nothing a quoted text cannot hold.
std::optional<std::u16string> PlainText(std::string_view data)
{
    // The least that passes is a lone terminator, two zero bytes, which gives an empty text.
    if (data.size() < 2 || data.size() % 2 != 0)
        return std::nullopt;
    std::u16string text;
    for (size_t i = 0; i < data.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                      static_cast<unsigned char>(data[i + 1]) << 8);
    if (text.back() != 0)
        return std::nullopt;
    text.pop_back();
    // The length is given because the set includes a null, where a plain literal would end. A null
    // left after the terminator is removed means a second one or text beyond it, which quotes
    // would lose.
    if (text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos)
        return std::nullopt;
    return text;
}

// Picks the shortest form that keeps the data: quoted text, then dword, then hex for whatever is
// left. Text that will not go in quotes falls through to hex(1), so a REG_SZ with a line break can
// still be written.
bool RegWriter::WriteValue(const std::string &keyText, const RegValue &value)
{
    std::string what = "the value \"" + Utf8FromUtf16(value.name) + "\" of " + keyText;
    if (!Carries(value.name, what + " (its name)"))
        return false;
    m_lineStart = m_text.size();
    // The unnamed default value is written as @, which ParseValue reads back as an empty name.
    if (value.name.empty())
        m_text += u'@';
    else
        Quoted(value.name);
    m_text += u'=';
    if (value.remove) {
        m_text += u"-\r\n";
        return true;
    }
    if (value.type == REG_SZ) {
        if (auto text = PlainText(value.data); text && Carries(*text, what)) {
            Quoted(*text);
            m_text += u"\r\n";
            return true;
        }
        // Clears what Carries may have noted, since the hex form below is still to be tried.
        // REGEDIT4 text outside the code page fails there again and gets its error then.
        m_error.clear();
    }
    // A REG_DWORD of any other length is written as hex(4), which keeps its bytes as they are. The
    // loop goes from the last byte down because the first is the lowest: 01 02 00 00 becomes
    // dword:00000201.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char digits[16];
        unsigned number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | static_cast<unsigned char>(value.data[i]);
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        m_text += Ascii(digits) + u"\r\n";
        return true;
    }
    std::string bytes = value.data;
    if (m_format == RegFormat::Regedit4 && IsTextType(value.type)) {
        // REGEDIT4 holds text data in the ANSI code page, hex forms included.
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        auto ansi = AnsiFromUtf16(text);
        // An odd length would leave half a character that the conversion above has dropped, so it
        // is refused rather than shortened.
        if (bytes.size() % 2 != 0 || !ansi)
            return Fail(what + " holds text that REGEDIT4 (code page 1252) cannot carry;"
                               " write the Unicode form (without --regedit4) instead");
        bytes = *ansi;
    }
    if (value.type == REG_BINARY) {
        m_text += u"hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        m_text += Ascii(prefix);
    }
    Hex(bytes);
    m_text += u"\r\n";
    return true;
}

// Names are joined with plain backslashes and not escaped, as ParseKey splits them. The blank line
// at the end sets the next key apart.
bool RegWriter::WriteKey(const RegKey &key)
{
    std::string keyText = "the key " + RegPathText(key.path);
    std::u16string path;
    for (const std::u16string &name : key.path) {
        if (!Carries(name, keyText + " (its name)"))
            return false;
        if (!path.empty())
            path += u'\\';
        path += name;
    }
    m_text += key.remove ? u"[-" : u"[";
    m_text += path;
    m_text += u"]\r\n";
    for (const RegValue &value : key.values) {
        if (!WriteValue(keyText, value))
            return false;
    }
    m_text += u"\r\n";
    return true;
}

// Starts the text over with the header and its blank line. After a failure m_text holds part of a
// file, so Bytes is meant to be called only when this returned true.
bool RegWriter::Write(const std::vector<RegKey> &keys)
{
    m_text = std::u16string(m_format == RegFormat::Version5 ? kVersion5Header : kRegedit4Header) +
             u"\r\n\r\n";
    for (const RegKey &key : keys) {
        if (!WriteKey(key))
            return false;
    }
    return true;
}

std::string RegWriter::Bytes() const
{
    // Names and quoted texts have passed Carries, and the rest is ASCII, so the conversion has a
    // value to give.
    if (m_format == RegFormat::Regedit4)
        return *AnsiFromUtf16(m_text); // every piece was checked as it was written
    // The byte-order mark comes first, then each unit with its low byte first; DecodeFile knows
    // the encoding by this mark.
    std::string out = "\xFF\xFE";
    for (char16_t unit : m_text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

// --- reading -------------------------------------------------------------

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Gives back a narrower view of the same characters, so the text behind it must stay alive.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value 0 to 15, or -1 for anything else; callers test for -1 before they use the result.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Goes by the byte-order mark alone: UTF-16LE, UTF-8, or the ANSI code page when there is none.
// The header line is not consulted, so either header may come in any of these encodings.
std::optional<std::u16string> DecodeFile(std::string_view bytes, std::string &error)
{
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        if (bytes.size() % 2 != 0) {
            error = "the file ends in half a UTF-16 character";
            return std::nullopt;
        }
        std::u16string text;
        for (size_t i = 2; i < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        return text;
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        error = "the file is UTF-16 big-endian; registry editors write little-endian";
        return std::nullopt;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        auto text = Utf16FromUtf8(bytes.substr(3));
        if (!text)
            error = "the file starts with a UTF-8 byte-order mark but is not UTF-8";
        return text;
    }
    return Utf16FromAnsi(bytes);
}

// Reads one text once: the position and line number are not set back, and Parse hands its keys
// away at the end.
class RegParser
{
  public:
    std::optional<std::vector<RegKey>> Parse(std::u16string_view text, std::string &error);

  private:
    bool NextLine(std::u16string_view &line);
    bool ParseKey(std::u16string_view line);
    bool ParseValue(std::u16string_view line);
    bool ParseQuoted(std::u16string_view &rest, std::u16string &out);
    bool ParseHex(std::u16string_view rest, std::string &bytes);
    bool Fail(const std::string &why);

    // A view, not a copy: the caller's text must outlive the parsing. The keys hold their own
    // copies of names and data.
    std::u16string_view m_text;
    size_t m_position = 0;
    size_t m_lineNumber = 0;
    // Set by the REGEDIT4 header; text data in hex form is then in the ANSI code page.
    bool m_ansi = false;
    std::vector<RegKey> m_keys;
    std::string m_error;
};

bool RegParser::Fail(const std::string &why)
{
    m_error = "line " + std::to_string(m_lineNumber) + ": " + why;
    return false;
}

// The next line without its end (CR LF, LF or CR).
bool RegParser::NextLine(std::u16string_view &line)
{
    if (m_position >= m_text.size())
        return false;
    size_t end = m_text.find_first_of(u"\r\n", m_position);
    if (end == std::u16string_view::npos)
        end = m_text.size();
    line = m_text.substr(m_position, end - m_position);
    m_position = end;
    // CR LF is passed over as one line end, so it does not count as two lines. ParseHex reads its
    // continuation lines through here too, which keeps the line numbers in errors right.
    if (m_position < m_text.size())
        m_position += m_text.substr(m_position, 2) == u"\r\n" ? 2 : 1;
    ++m_lineNumber;
    return true;
}

bool RegParser::ParseKey(std::u16string_view line)
{
    // The last ']' closes the key, so a name may contain one; what follows it is ignored. Parse
    // has seen the '[' at the start, so the subtraction below cannot go under zero.
    size_t close = line.rfind(u']');
    if (close == std::u16string_view::npos)
        return Fail("a key line without its closing ']'");
    RegKey key;
    key.line = m_lineNumber;
    std::u16string_view path = line.substr(1, close - 1);
    if (!path.empty() && path.front() == u'-') {
        key.remove = true;
        path.remove_prefix(1);
    }
    while (true) {
        size_t slash = path.find(u'\\');
        std::u16string_view name = path.substr(0, slash);
        // Refuses [], a doubled backslash and one at the start or end of the path.
        if (name.empty())
            return Fail("a key path with an empty name in it");
        key.path.emplace_back(name);
        if (slash == std::u16string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    m_keys.push_back(std::move(key));
    return true;
}

// Adds the unescaped text to `out` and moves `rest` past the closing quote, so that the caller can
// look at what follows. On failure `rest` stays where it was.
bool RegParser::ParseQuoted(std::u16string_view &rest, std::u16string &out)
{
    // rest starts at the opening quote.
    for (size_t i = 1; i < rest.size(); ++i) {
        char16_t c = rest[i];
        if (c == u'"') {
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c == u'\\') {
            // A backslash as the last character escapes nothing, and the text is reported as not
            // closed.
            if (i + 1 == rest.size())
                break;
            char16_t next = rest[++i];
            if (next != u'\\' && next != u'"')
                return Fail("an unknown escape '\\" + Utf8FromUtf16(std::u16string(1, next)) +
                            "' in a quoted text");
            c = next;
        }
        out += c;
    }
    return Fail("a quoted text without its closing '\"'");
}

bool RegParser::ParseHex(std::u16string_view rest, std::string &bytes)
{
    // Data continues on the next line after a backslash.
    std::u16string data;
    while (true) {
        std::u16string_view piece = Trim(rest);
        // The line was trimmed first, so blanks after the backslash do no harm, and the indent of
        // the next line goes the same way.
        bool continued = !piece.empty() && piece.back() == u'\\';
        if (continued)
            piece.remove_suffix(1);
        data += piece;
        if (!continued)
            break;
        if (!NextLine(rest))
            return Fail("hex data continued past the end of the file");
    }
    std::u16string_view list = data;
    while (!list.empty()) {
        size_t comma = list.find(u',');
        std::u16string_view item = Trim(list.substr(0, comma));
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) {
            // An empty item passes only at the very end, when just blanks follow the last comma.
            // One between two commas, as in 01,,02, is an error.
            if (!(item.empty() && comma == std::u16string_view::npos))
                return Fail("hex data that is not a list of two-digit bytes");
        } else {
            bytes += static_cast<char>(HexDigit(item[0]) * 16 + HexDigit(item[1]));
        }
        if (comma == std::u16string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

// Takes a name, '=' and one of the value forms, and adds the result to the latest key. Parse
// passes only lines that start with '"' or '@', so there is a first character to look at.
bool RegParser::ParseValue(std::u16string_view line)
{
    if (m_keys.empty())
        return Fail("a value before the first key");
    RegValue value;
    std::u16string_view rest = line;
    if (rest.front() == u'@') {
        rest.remove_prefix(1);
    } else if (!ParseQuoted(rest, value.name)) {
        return false;
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != u'=')
        return Fail("a value name without '=' after it");
    rest = Trim(rest.substr(1));
    if (rest == u"-") {
        value.remove = true;
    } else if (!rest.empty() && rest.front() == u'"') {
        std::u16string text;
        if (!ParseQuoted(rest, text))
            return false;
        if (!Trim(rest).empty())
            return Fail("something after the closing '\"' of a text");
        value.type = REG_SZ;
        // The file does not show the terminator, but the data includes it: "A" becomes 41 00 00
        // 00, the bytes PlainText turned into that text.
        text += u'\0';
        for (char16_t unit : text) {
            value.data += static_cast<char>(unit & 0xFF);
            value.data += static_cast<char>(unit >> 8);
        }
    } else if (rest.substr(0, 6) == u"dword:") {
        std::u16string_view digits = rest.substr(6);
        // Eight digits are what 32 bits hold, so the shifts below lose nothing. Fewer are allowed:
        // dword:1f is 31.
        if (digits.empty() || digits.size() > 8)
            return Fail("a dword that is not one to eight hex digits");
        unsigned number = 0;
        for (char16_t c : digits) {
            if (HexDigit(c) < 0)
                return Fail("a dword that is not one to eight hex digits");
            number = number << 4 | HexDigit(c);
        }
        value.type = REG_DWORD;
        // Lowest byte first, as WriteValue reads it: 00000201 is stored as 01 02 00 00.
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>(number >> (8 * i) & 0xFF);
    } else if (rest.substr(0, 4) == u"hex:" || rest.substr(0, 4) == u"hex(") {
        value.type = REG_BINARY;
        size_t colon = rest.find(u':');
        if (rest[3] == u'(') {
            // In hex(7): the ')' is at 5 and the ':' at 6. A ')' at 4 means no digits, and one
            // past 12 means more than the eight that fit a 32-bit type.
            size_t close = rest.find(u')');
            if (close == std::u16string_view::npos || close + 1 != colon || close == 4 ||
                close > 12)
                return Fail("a hex(TYPE): prefix that is not a hex type number");
            value.type = 0;
            for (char16_t c : rest.substr(4, close - 4)) {
                if (HexDigit(c) < 0)
                    return Fail("a hex(TYPE): prefix that is not a hex type number");
                value.type = value.type << 4 | HexDigit(c);
            }
        }
        if (!ParseHex(rest.substr(colon + 1), value.data))
            return false;
        // Brings REGEDIT4 text to the UTF-16LE held for every text type: 41,00 becomes 41 00 00
        // 00. Quoted text needs no such step, as DecodeFile has already converted it.
        if (m_ansi && IsTextType(value.type)) {
            std::u16string text = Utf16FromAnsi(value.data);
            value.data.clear();
            for (char16_t unit : text) {
                value.data += static_cast<char>(unit & 0xFF);
                value.data += static_cast<char>(unit >> 8);
            }
        }
    } else {
        return Fail("a value that is none of \"TEXT\", dword:, hex:, hex(TYPE): or -");
    }
    m_keys.back().values.push_back(std::move(value));
    return true;
}

std::optional<std::vector<RegKey>> RegParser::Parse(std::u16string_view text, std::string &error)
{
    m_text = text;
    std::u16string_view line;
    bool header = false;
    // Blank lines may come before the header, but a comment may not: the first line with anything
    // on it must be one of the two headers, letter for letter.
    while (!header && NextLine(line)) {
        line = Trim(line);
        if (line.empty())
            continue;
        if (line != kVersion5Header && line != kRegedit4Header) {
            error = "line " + std::to_string(m_lineNumber) +
                    ": not a registry file (it must start with \"Windows Registry Editor "
                    "Version 5.00\" or \"REGEDIT4\")";
            return std::nullopt;
        }
        m_ansi = line == kRegedit4Header;
        header = true;
    }
    if (!header) {
        error = "the file is empty";
        return std::nullopt;
    }
    while (NextLine(line)) {
        line = Trim(line);
        if (line.empty() || line.front() == u';')
            continue;
        bool ok = line.front() == u'[' ? ParseKey(line)
                  : line.front() == u'"' || line.front() == u'@'
                      ? ParseValue(line)
                      : Fail("a line that is neither a key, a value nor a comment");
        if (!ok) {
            error = m_error;
            return std::nullopt;
        }
    }
    return std::move(m_keys);
}

} // namespace

// Bytes is asked for only after every key was written, so a failure never yields part of a file.
std::optional<std::string> WriteRegFile(const std::vector<RegKey> &keys, RegFormat format,
                                        std::string &error)
{
    RegWriter writer(format);
    if (!writer.Write(keys)) {
        error = writer.Error();
        return std::nullopt;
    }
    return writer.Bytes();
}

// `text` stays in this function until parsing is over, because the parser only looks into it.
std::optional<std::vector<RegKey>> ParseRegFile(std::string_view bytes, std::string &error)
{
    auto text = DecodeFile(bytes, error);
    if (!text)
        return std::nullopt;
    RegParser parser;
    return parser.Parse(*text, error);
}

// Joins the names with backslashes as UTF-8, for use in messages; the file itself gets its paths
// from WriteKey.
std::string RegPathText(const std::vector<std::u16string> &path)
{
    std::string out;
    for (const std::u16string &name : path) {
        if (!out.empty())
            out += '\\';
        out += Utf8FromUtf16(name);
    }
    return out;
}

} // namespace ferrowyn_device
