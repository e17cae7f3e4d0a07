/*
 * name_table.h - the subkeys of one key by name, for finding one in O(1):
 * an open-addressing hash table of keys (linear probing, at most three quarters
 * full, deletion by shifting back), hashed on the upper-cased name.
 */
#ifndef WCE_REGISTRY_NAME_TABLE_H
#define WCE_REGISTRY_NAME_TABLE_H

#include <cstdint>
#include <string_view>
#include <vector>

namespace wce::registry
{

struct Key;

class NameTable
{
  public:
    Key *Find(std::string_view name, uint32_t hash) const;
    // The key's nameHash must be set and its name not be present yet.
    void Insert(Key *key);
    void Remove(const Key *key);
    void Reserve(size_t count);

  private:
    size_t SlotOf(uint32_t hash) const { return hash & (m_slots.size() - 1); }
    void Place(Key *key);

    std::vector<Key *> m_slots;
    size_t m_count = 0;
};

} // namespace wce::registry

#endif
