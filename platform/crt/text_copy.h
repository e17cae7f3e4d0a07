// text_copy.h - handing a text out into a caller's buffer the Windows way:
// at most capacity - 1 characters, always ending in a terminator.
#ifndef WCE_CRT_TEXT_COPY_H
#define WCE_CRT_TEXT_COPY_H

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <string_view>

namespace wce
{

// The count of characters copied; nothing is written without a buffer or
// without room for the terminator.
inline size_t CopyTerminated(std::u16string_view text, char16_t *buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    size_t count = std::min(text.size(), capacity - 1);
    std::char_traits<char16_t>::copy(buffer, text.data(), count);
    buffer[count] = u'\0';
    return count;
}

} // namespace wce

#endif
