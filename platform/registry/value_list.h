/*
 * value_list.h - the values of one key, kept packed as the database stores
 * them: for each value its name length, name (UTF-8), type, data length and
 * data, the numbers as LEB128 varints, in the order the values were first
 * set.  A key's few values are found by walking the packing; in
 * return a host entry's values cost one small allocation and commits and
 * loads copy them as they are.
 */
#ifndef WCE_REGISTRY_VALUE_LIST_H
#define WCE_REGISTRY_VALUE_LIST_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wce::registry
{

struct ValueView {
    std::string_view name; // case preserved
    uint32_t type;
    std::string_view data;
};

class ValueList
{
  public:
    std::optional<ValueView> Find(std::string_view name) const;
    // The value whose ASCII name is `wide` unit for byte, as a caller who
    // spells a name as it was set asks for it; nothing otherwise (Find
    // then decides).
    std::optional<ValueView> FindSpelt(const char16_t *wide) const;
    std::optional<ValueView> At(size_t index) const;
    // A value set again under another case keeps the name it was created with.
    void Set(std::string_view name, uint32_t type, std::string_view data);
    bool Remove(std::string_view name);
    void Clear() { m_packed.clear(); }

    const std::string &Packed() const { return m_packed; }
    // Whether the bytes are a well-formed packing, as Set makes them.
    static bool IsPacking(std::string_view bytes);
    // Takes such a packing as the values.
    void AssignPacked(std::string_view bytes) { m_packed.assign(bytes); }

  private:
    // Reads the value at `offset`, advancing it; nothing at the end or on bad bytes.
    static std::optional<ValueView> Next(std::string_view packed, size_t &offset);
    static void Append(std::string &out, std::string_view name, uint32_t type,
                       std::string_view data);

    std::string m_packed;
};

} // namespace wce::registry

#endif
