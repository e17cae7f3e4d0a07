/*
 * format.cpp - swprintf and swscanf as the device's runtime has them.
 *
 * swprintf takes no count (the Windows CE form): the caller's buffer must
 * hold the result.  Conversions: %d %i %u %x %X %c %s %ls %%, with the
 * flags "-" and "0", a width and, for strings, a precision ("*" for
 * either).  %s is a wide string, as %ls, in the wide functions of this
 * runtime.  The result is the count of units written, without the
 * terminator; an unknown conversion ends the output there and gives -1.
 *
 * swscanf: %d (optional sign), %s and %ls (a run of non-white-space
 * units), %c, %n and "%%", each with an optional width and "*" to convert
 * without storing; white space in the format matches any white space in
 * the text, none included; %d, %s skip leading white space; any other
 * unit of the format must stand next in the text.  The result is the count
 * of conversions stored, or EOF (-1) when the text ends before the first
 * conversion.  A number too long for an int keeps its low 32 bits, as the
 * device's runtime does.  White space: the units 9 to 13 and 32.
 */
#include "crt/runtime.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wce::crt
{

namespace
{

bool IsSpace(WCHAR c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(WCHAR c)
{
    return c >= u'0' && c <= u'9';
}

struct Conversion {
    bool left = false, zeros = false;
    int width = -1, precision = -1;
};

// A field's kind: zeros pad a number after its sign, never a text.
enum class FieldKind { Text, Number };
// The letters of digits above 9 (%x, %X).
enum class Letters { Lower, Upper };

class Writer
{
  public:
    explicit Writer(WCHAR *buffer) : m_out(buffer), m_start(buffer) {}
    void Put(WCHAR c) { *m_out++ = c; }
    // The units of `text` up to its terminator, measured by wcslen (which
    // reads them a unit at a time for the sanitizers) and copied at once.
    void PutString(const WCHAR *text)
    {
        size_t length = wce_wcslen(text);
        std::memcpy(m_out, text, length * sizeof(WCHAR));
        m_out += length;
    }
    void PutUnits(const WCHAR *text, int length)
    {
        for (int i = 0; i < length; ++i)
            m_out[i] = text[i];
        m_out += length;
    }
    void Pad(int count, WCHAR c)
    {
        for (int i = 0; i < count; ++i)
            Put(c);
    }
    // One converted field: `text` of `length` units, padded to the width.
    void Field(const Conversion &conv, const WCHAR *text, int length, FieldKind kind)
    {
        int padding = conv.width > length ? conv.width - length : 0;
        if (conv.left) {
            PutUnits(text, length);
            Pad(padding, u' ');
            return;
        }
        if (conv.zeros && kind == FieldKind::Number) {
            // Zeros go after the sign.
            int i = 0;
            if (length > 0 && text[0] == u'-')
                Put(text[i++]);
            Pad(padding, u'0');
            PutUnits(text + i, length - i);
            return;
        }
        Pad(padding, u' ');
        PutUnits(text, length);
    }
    // The decimal digits of `value`, after a minus sign if `negative`.
    void PutDecimal(uint32_t value, bool negative)
    {
        if (negative)
            Put(u'-');
        // An address's bytes are below 1000.
        if (value < 10) {
            Put(static_cast<WCHAR>(u'0' + value));
            return;
        }
        if (value < 100) {
            m_out[0] = static_cast<WCHAR>(u'0' + value / 10);
            m_out[1] = static_cast<WCHAR>(u'0' + value % 10);
            m_out += 2;
            return;
        }
        if (value < 1000) {
            uint32_t tens = value / 10;
            m_out[0] = static_cast<WCHAR>(u'0' + tens / 10);
            m_out[1] = static_cast<WCHAR>(u'0' + tens % 10);
            m_out[2] = static_cast<WCHAR>(u'0' + value % 10);
            m_out += 3;
            return;
        }
        int digits = 1;
        for (uint32_t rest = value; rest >= 10; rest /= 10)
            ++digits;
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            m_out[i] = static_cast<WCHAR>(u'0' + value % 10);
        m_out += digits;
    }
    int Finish()
    {
        *m_out = 0;
        return static_cast<int>(m_out - m_start);
    }

  private:
    WCHAR *m_out;
    WCHAR *m_start;
};

// The digits of `value` in `base`, after a minus sign if `negative`.
int FormatNumber(uint32_t value, bool negative, unsigned base, Letters letters, WCHAR *out)
{
    WCHAR digits[16];
    int n = 0;
    do {
        unsigned d = value % base;
        digits[n++] = static_cast<WCHAR>(
            d < 10 ? u'0' + d : (letters == Letters::Upper ? u'A' : u'a') + d - 10);
        value /= base;
    } while (value != 0);
    int length = 0;
    if (negative)
        out[length++] = u'-';
    while (n > 0)
        out[length++] = digits[--n];
    return length;
}

// What %s writes for a null string.
const WCHAR kNull[] = {u'(', u'n', u'u', u'l', u'l', u')', 0};

// Text is copied as it stands up to the next `%`; a conversion without
// flags, width or precision (all the program's are) writes its result
// straight into the buffer, the others go through Field.
int FormatInto(WCHAR *buffer, const WCHAR *format, va_list args)
{
    Writer out(buffer);
    for (const WCHAR *f = format;; ++f) {
        // Text up to the next `%`: a unit above it is neither that nor the
        // end, one test for most units.
        WCHAR c;
        for (;; ++f) {
            c = *f;
            if (c > u'%')
                out.Put(c);
            else if (c == u'%')
                break;
            else if (c == 0)
                return out.Finish();
            else
                out.Put(c);
        }
        // The program's conversions, %d and %ls without flags, width or
        // precision, go straight into the buffer.
        WCHAR kind = *++f;
        if (kind == u'd') {
            int value = va_arg(args, int);
            out.PutDecimal(value < 0 ? 0u - uint32_t(value) : uint32_t(value), value < 0);
            continue;
        }
        const WCHAR *type = f;
        if (kind == u'l' || kind == u'h')
            kind = *++type;
        if (kind == u's') {
            const WCHAR *s = va_arg(args, const WCHAR *);
            out.PutString(s ? s : kNull);
            f = type;
            continue;
        }
        if (kind == u'd' || kind == u'i') {
            int value = va_arg(args, int);
            out.PutDecimal(value < 0 ? 0u - uint32_t(value) : uint32_t(value), value < 0);
            f = type;
            continue;
        }
        Conversion conv;
        bool plain = true;
        for (; *f == u'-' || *f == u'0'; ++f) {
            (*f == u'-' ? conv.left : conv.zeros) = true;
            plain = false;
        }
        if (*f == u'*') {
            conv.width = va_arg(args, int);
            if (conv.width < 0) {
                conv.left = true;
                conv.width = -conv.width;
            }
            ++f;
        } else {
            for (; IsDigit(*f); ++f)
                conv.width = (conv.width < 0 ? 0 : conv.width * 10) + (*f - u'0');
        }
        if (*f == u'.') {
            conv.precision = 0;
            if (*++f == u'*') {
                conv.precision = va_arg(args, int);
                ++f;
            } else {
                for (; IsDigit(*f); ++f)
                    conv.precision = conv.precision * 10 + (*f - u'0');
            }
        }
        plain = plain && conv.width < 0 && conv.precision < 0;
        if (*f == u'l' || *f == u'h')
            ++f;
        WCHAR text[16];
        switch (*f) {
        case u'd':
        case u'i': {
            int value = va_arg(args, int);
            uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
            if (plain)
                out.PutDecimal(magnitude, value < 0);
            else
                out.Field(conv, text, FormatNumber(magnitude, value < 0, 10, Letters::Lower, text),
                          FieldKind::Number);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            unsigned base = *f == u'u' ? 10 : 16;
            uint32_t value = va_arg(args, unsigned);
            Letters letters = *f == u'X' ? Letters::Upper : Letters::Lower;
            out.Field(conv, text, FormatNumber(value, false, base, letters, text),
                      FieldKind::Number);
            break;
        }
        case u'c':
            text[0] = static_cast<WCHAR>(va_arg(args, int));
            out.Field(conv, text, 1, FieldKind::Text);
            break;
        case u's': {
            const WCHAR *s = va_arg(args, const WCHAR *);
            if (!s)
                s = kNull;
            if (plain) {
                out.PutString(s);
                break;
            }
            int length = 0;
            while (s[length] && (conv.precision < 0 || length < conv.precision))
                ++length;
            out.Field(conv, s, length, FieldKind::Text);
            break;
        }
        case u'%':
            out.Put(u'%');
            break;
        default:
            out.Finish();
            return -1;
        }
    }
}

// A white-space unit of the format: any white space of the text, or none.
inline void SkipSpace(const WCHAR *&t)
{
    while (IsSpace(*t))
        ++t;
}

// One pass over the format, each unit of it read once; a string is copied
// as it is scanned.
int ScanFrom(const WCHAR *text, const WCHAR *format, va_list args)
{
    const WCHAR *t = text;
    int stored = 0;
    bool converted = false; // whether any conversion was attempted with text left
    // What the end of the text returns.
    auto ended = [&] { return converted ? stored : -1; };
    for (const WCHAR *f = format;; ++f) {
        WCHAR fc = *f;
        if (fc == 0)
            return stored;
        if (fc != u'%' || f[1] == u'%') {
            if (IsSpace(fc)) {
                SkipSpace(t);
                continue;
            }
            if (fc == u'%')
                ++f;
            WCHAR tc = *t;
            if (tc == 0)
                return ended();
            if (tc != fc)
                return stored;
            ++t;
            continue;
        }
        fc = *++f;
        bool store = true;
        if (fc == u'*') {
            store = false;
            fc = *++f;
        }
        unsigned width = 0;
        for (; IsDigit(fc); fc = *++f)
            width = width * 10 + unsigned(fc - u'0');
        if (fc == u'l' || fc == u'h')
            fc = *++f;
        if (fc == u'n') {
            if (store)
                *va_arg(args, int *) = static_cast<int>(t - text);
            continue;
        }
        if (fc != u'c')
            SkipSpace(t);
        if (*t == 0)
            return ended();
        converted = true;
        // Units the conversion may still take: its width, or no bound.
        size_t room = width == 0 ? SIZE_MAX : width;
        switch (fc) {
        case u'd': {
            bool negative = false;
            if (*t == u'-' || *t == u'+') {
                negative = *t == u'-';
                ++t;
                --room;
            }
            const WCHAR *digits = t;
            uint32_t value = 0;
            for (WCHAR c; room != 0 && IsDigit(c = *t); ++t, --room)
                value = value * 10 + uint32_t(c - u'0');
            if (t == digits)
                return stored;
            if (store) {
                *va_arg(args, int *) = static_cast<int>(negative ? 0u - value : value);
                ++stored;
            }
            break;
        }
        case u's': {
            // A unit above the space is never white space or the end.
            const WCHAR *at = t;
            WCHAR c;
            if (store) {
                WCHAR *out = va_arg(args, WCHAR *);
                for (; room != 0 && ((c = *at) > u' ' || (c != 0 && !IsSpace(c))); --room)
                    *out++ = *at++;
                *out = 0;
                ++stored;
            } else {
                for (; room != 0 && ((c = *at) > u' ' || (c != 0 && !IsSpace(c))); --room)
                    ++at;
            }
            t = at;
            break;
        }
        case u'c': {
            WCHAR *out = store ? va_arg(args, WCHAR *) : nullptr;
            unsigned count = width == 0 ? 1 : width;
            for (unsigned i = 0; i < count; ++i) {
                if (*t == 0)
                    return stored;
                if (out)
                    *out++ = *t;
                ++t;
            }
            if (out)
                ++stored;
            break;
        }
        default:
            return stored;
        }
    }
}

} // namespace

} // namespace wce::crt

extern "C" {

int wce_swprintf(WCHAR *buffer, const WCHAR *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = wce::crt::FormatInto(buffer, format, args);
    va_end(args);
    return result;
}

int wce_swscanf(const WCHAR *text, const WCHAR *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = wce::crt::ScanFrom(text, format, args);
    va_end(args);
    return result;
}
}
