// path_names.cpp - splitting registry paths at `\`.
#include "registry/path_names.h"

#include "registry/key_name.h"

#include <cwchar>

namespace wce::registry
{

// One pass over the path into a buffer sized for it at once: ASCII
// characters (host paths hold nothing else) are stored as they are, any
// other goes through the name conversion and the buffer grows for it.
LONG PathNames::Parse(LPCWSTR path)
{
    ends_.clear();
    size_t total = path ? std::wcslen(path) : 0;
    buffer_.resize(total);
    size_t used = 0;
    auto finish = [&](LONG result) {
        buffer_.resize(used);
        return result;
    };
    if (total == 0)
        return finish(ERROR_SUCCESS);
    size_t length = 0; // characters of the name being read
    for (size_t i = 0;; ++i) {
        wchar_t w = path[i];
        if (w == L'\\' || w == L'\0') {
            if (length == 0)
                return finish(ERROR_BAD_PATHNAME);
            ends_.push_back(used);
            length = 0;
            // The path may end in one `\`.
            if (w == L'\0' || i + 1 == total)
                return finish(ERROR_SUCCESS);
            continue;
        }
        if (++length > kMaxKeyNameLength)
            return finish(ERROR_INVALID_PARAMETER);
        if (w > 0 && w < 0x80) {
            buffer_[used++] = static_cast<char>(w);
            continue;
        }
        buffer_.resize(used);
        if (!AppendName(buffer_, std::wstring_view(path + i, 1)))
            return finish(ERROR_INVALID_PARAMETER);
        used = buffer_.size();
        // Room again for every character still to come.
        buffer_.resize(used + (total - i - 1));
    }
}

} // namespace wce::registry
