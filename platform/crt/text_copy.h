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
inline size_t CopyTerminated(std::wstring_view text, wchar_t *buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    size_t count = std::min(text.size(), capacity - 1);
    std::wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
    return count;
}

} // namespace wce

#endif
