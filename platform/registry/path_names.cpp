// path_names.cpp - splitting registry paths at `\`.
#include "registry/path_names.h"

#include "registry/key_name.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace wce::registry
{

// One pass over the path into room sized for it at once (a character
// takes at most four UTF-8 bytes): ASCII characters (host paths hold
// nothing else) are stored as they are, a run of others goes through the
// name conversion in one piece.  A path of more names than fit within
// the value moves their ends to the heap when it gets there.
LONG PathNames::Parse(LPCWSTR path)
{
    m_count = 0;
    size_t total = path ? std::char_traits<char16_t>::length(path) : 0;
    if (total == 0)
        return ERROR_SUCCESS;
    if (4 * total > kInlineBytes) {
        m_heapBytes = std::make_unique<char[]>(4 * total);
        m_bytes = m_heapBytes.get();
    }
    uint32_t used = 0;
    size_t length = 0; // characters of the name being read
    for (size_t i = 0;; ++i) {
        char16_t w = path[i];
        if (w == u'\\' || w == u'\0') {
            if (length == 0)
                return ERROR_BAD_PATHNAME;
            if (m_count == kInlineNames && m_ends == m_inlineEnds) {
                m_heapEnds = std::make_unique<uint32_t[]>(total / 2 + 1);
                std::memcpy(m_heapEnds.get(), m_inlineEnds, sizeof m_inlineEnds);
                m_ends = m_heapEnds.get();
            }
            m_ends[m_count++] = used;
            length = 0;
            // The path may end in one `\`.
            if (w == u'\0' || i + 1 == total)
                return ERROR_SUCCESS;
            continue;
        }
        if (w > 0 && w < 0x80) {
            if (++length > kMaxKeyNameLength)
                return ERROR_INVALID_PARAMETER;
            m_bytes[used++] = static_cast<char>(w);
            continue;
        }
        size_t end = i;
        while (path[end] != u'\0' && path[end] != u'\\' && path[end] >= 0x80)
            ++end;
        length += end - i;
        if (length > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        std::string converted;
        if (!AppendName(converted, std::u16string_view(path + i, end - i)))
            return ERROR_INVALID_PARAMETER;
        std::memcpy(m_bytes + used, converted.data(), converted.size());
        used += static_cast<uint32_t>(converted.size());
        i = end - 1;
    }
}

} // namespace wce::registry
