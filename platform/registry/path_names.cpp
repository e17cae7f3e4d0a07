// path_names.cpp - splitting registry paths at `\`.
#include "registry/path_names.h"

#include "registry/key_name.h"

namespace wce::registry
{

LONG PathNames::Parse(LPCWSTR path)
{
    buffer_.clear();
    ends_.clear();
    if (!path)
        return ERROR_SUCCESS;
    std::wstring_view rest(path);
    while (!rest.empty()) {
        size_t end = rest.find(L'\\');
        std::wstring_view part = rest.substr(0, end);
        if (part.empty())
            return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyNameLength || !AppendName(buffer_, part))
            return ERROR_INVALID_PARAMETER;
        ends_.push_back(buffer_.size());
        rest = end == rest.npos ? std::wstring_view() : rest.substr(end + 1);
    }
    return ERROR_SUCCESS;
}

} // namespace wce::registry
