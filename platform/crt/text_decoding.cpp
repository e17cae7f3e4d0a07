// text_decoding.cpp - byte-order marks, UTF-16 and stray bytes in text files.
#include "crt/text_decoding.h"

#include "crt/utf8.h"

namespace wce::crt
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at `pos`, or 0.
size_t Utf8SequenceAt(std::string_view bytes, size_t pos)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could start only overlong forms of ASCII, so they get 0 like a stray
    // continuation byte. Leads above 0xF4 get 4 here and are turned away by the next test.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // A sequence cut off by the end counts as malformed, and this test keeps the reads below
    // inside the bytes.
    if (length == 0 || lead > 0xF4 || pos + length > bytes.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
    }
    unsigned char second = byte(pos + 1);
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// A first pass only looks for a malformed byte, so well-formed text costs no copy. Otherwise each
// byte that starts no sequence becomes one U+FFFD and the scan resumes at the very next byte: E2
// 82 41 gives two U+FFFD and then 'A'.
std::optional<std::string> RepairUtf8(std::string_view bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t length = Utf8SequenceAt(bytes, pos);
        if (length == 0)
            break;
        pos += length;
    }
    if (pos == bytes.size())
        return std::nullopt; // already UTF-8: read the file itself
    std::string out(bytes.substr(0, pos));
    while (pos < bytes.size()) {
        size_t length = Utf8SequenceAt(bytes, pos);
        if (length == 0) {
            AppendUtf8(out, kReplacement);
            ++pos;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

std::string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t i) -> char32_t {
        unsigned char a = static_cast<unsigned char>(bytes[i]);
        unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                // With the loop's own step this passes all four bytes of the pair.
                i += 2;
                continue;
            }
        }
        // A high half without a partner uses up only its own two bytes, so the unit after it is
        // still decoded by itself.
        AppendUtf8(out, (c >= 0xD800 && c < 0xE000) ? kReplacement : c);
    }
    if (i < bytes.size())
        AppendUtf8(out, kReplacement); // an odd byte at the end
    return out;
}

} // namespace

TextPlan PlanTextRead(std::string_view bytes)
{
    TextPlan plan;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        plan.recoded = FromUtf16(bytes.substr(2), false);
        return plan;
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        plan.recoded = FromUtf16(bytes.substr(2), true);
        return plan;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        plan.skip = 3;
    // The mark is left out of what is checked, so a well-formed file keeps its skip and needs no
    // copy.
    plan.recoded = RepairUtf8(bytes.substr(plan.skip));
    if (plan.recoded)
        plan.skip = 0; // the repaired copy starts after the mark already
    return plan;
}

} // namespace wce::crt
