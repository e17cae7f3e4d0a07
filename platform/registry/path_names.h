/*
 * path_names.h - the key names of a registry path ("Comm\Tcpip\Hosts"),
 * converted to the hive's UTF-8 into one buffer that is reused from call
 * to call.
 */
#ifndef WCE_REGISTRY_PATH_NAMES_H
#define WCE_REGISTRY_PATH_NAMES_H

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace wce::registry
{

class PathNames
{
  public:
    // ERROR_SUCCESS, ERROR_BAD_PATHNAME for an empty name inside the path
    // (a leading `\`, `\\`; one trailing `\` is allowed), or
    // ERROR_INVALID_PARAMETER for a name too long or not Unicode text.
    LONG Parse(LPCWSTR path);
    size_t Count() const { return ends_.size(); }
    std::string_view operator[](size_t i) const
    {
        size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(buffer_).substr(start, ends_[i] - start);
    }

  private:
    std::string buffer_;
    std::vector<size_t> ends_;
};

} // namespace wce::registry

#endif
