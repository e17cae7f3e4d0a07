// path_names.cpp - splitting registry paths at `\`.
#include "registry/path_names.h"

#include "registry/key_name.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace wce::registry
{

// One pass over the path into room sized for it at once (a unit takes at
// most three UTF-8 bytes, as AppendName encodes each unit on its own):
// ASCII characters (host paths hold nothing else) are stored as they
// are, other units in their UTF-8 form.  A name's length is checked where
// it ends, before the next name is read, so errors come in the order of
// the names.  A path of more names than fit within the value moves their
// ends to the heap when it gets there.
LONG PathNames::Parse(LPCWSTR path)
{
    m_count = 0;
    m_lastStart = 0;
    size_t total = path ? std::char_traits<char16_t>::length(path) : 0;
    if (total == 0)
        return ERROR_SUCCESS;
    if (3 * total > kInlineBytes) {
        m_heapBytes = std::make_unique<char[]>(3 * total);
        m_bytes = m_heapBytes.get();
    }
    char *bytes = m_bytes;
    uint32_t used = 0;
    size_t start = 0; // where the name being read begins
    for (size_t i = 0;; ++i) {
        char16_t w = path[i];
        if (w != u'\\' && static_cast<char16_t>(w - 1) < 0x7F) {
            bytes[used++] = static_cast<char>(w);
            continue;
        }
        if (w >= 0x80) {
            if (w < 0x800) {
                bytes[used++] = static_cast<char>(0xC0 | (w >> 6));
            } else {
                bytes[used++] = static_cast<char>(0xE0 | (w >> 12));
                bytes[used++] = static_cast<char>(0x80 | ((w >> 6) & 0x3F));
            }
            bytes[used++] = static_cast<char>(0x80 | (w & 0x3F));
            continue;
        }
        // A `\` or the end: the name ends here.
        if (i == start)
            return ERROR_BAD_PATHNAME;
        if (i - start > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        if (m_count == kInlineNames && m_ends == m_inlineEnds) {
            m_heapEnds = std::make_unique<uint32_t[]>(total / 2 + 1);
            std::memcpy(m_heapEnds.get(), m_inlineEnds, sizeof m_inlineEnds);
            m_ends = m_heapEnds.get();
        }
        m_ends[m_count++] = used;
        // The path may end in one `\`.
        if (w == u'\0' || i + 1 == total)
            return ERROR_SUCCESS;
        start = i + 1;
        m_lastStart = start;
    }
}

} // namespace wce::registry
