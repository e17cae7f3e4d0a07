/*
 * path_names.h - the key names of a registry path ("Comm\Tcpip\Hosts"),
 * converted to the hive's UTF-8, as a value that each call parses its
 * path into.  A path of the usual size is held within the value itself,
 * so parsing it allocates nothing; a longer one goes to the heap.
 */
#ifndef WCE_REGISTRY_PATH_NAMES_H
#define WCE_REGISTRY_PATH_NAMES_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace wce::registry
{

class PathNames
{
  public:
    PathNames() = default;
    PathNames(const PathNames &) = delete;
    PathNames &operator=(const PathNames &) = delete;

    // ERROR_SUCCESS, ERROR_BAD_PATHNAME for an empty name inside the path
    // (a leading `\`, `\\`; one trailing `\` is allowed), or
    // ERROR_INVALID_PARAMETER for a name too long or not Unicode text.
    LONG Parse(LPCWSTR path);
    size_t Count() const { return m_count; }
    // Where the last name begins in the parsed text, in characters.
    size_t LastNameStart() const { return m_lastStart; }
    std::string_view operator[](size_t i) const
    {
        uint32_t start = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes + start, m_ends[i] - start);
    }

  private:
    static constexpr size_t kInlineBytes = 256;
    static constexpr size_t kInlineNames = 16;

    char *m_bytes = m_inlineBytes;
    uint32_t *m_ends = m_inlineEnds;
    size_t m_count = 0;
    size_t m_lastStart = 0;
    char m_inlineBytes[kInlineBytes];
    uint32_t m_inlineEnds[kInlineNames];
    std::unique_ptr<char[]> m_heapBytes;
    std::unique_ptr<uint32_t[]> m_heapEnds;
};

} // namespace wce::registry

#endif
