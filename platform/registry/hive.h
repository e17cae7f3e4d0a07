/*
 * hive.h - the registry's one hive, HKEY_LOCAL_MACHINE, held in memory.
 *
 * The hive also keeps what changed since the last commit, so the storage
 * writes only that: keys created or whose values changed, in the order of
 * their creation (a parent always before its children), and the database
 * rows of keys deleted since.  Deleted keys stay allocated until then
 * (open handles may still name them; they answer ERROR_KEY_DELETED).
 */
#ifndef WCE_REGISTRY_HIVE_H
#define WCE_REGISTRY_HIVE_H

#include "registry/key.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wce::registry
{

class Hive
{
  public:
    Hive();
    ~Hive();
    Hive(const Hive &) = delete;
    Hive &operator=(const Hive &) = delete;

    Key &Root() { return *m_root; }

    // `hash` is HashName(name), which the caller has just looked the name up with.
    Key *CreateChild(Key &parent, std::string_view name, uint32_t hash);
    void Delete(Key &key);
    void SetValue(Key &key, std::string_view name, uint32_t type, std::string_view data);
    bool DeleteValue(Key &key, std::string_view name);

    // Loading from storage: keys that are already stored, then one call to
    // order them, which fails when a key has two children of the same name.
    // `packed` is the key's values as ValueList::IsPacking accepted them.
    Key *AddStoredKey(Key &parent, int64_t id, std::string_view name, std::string_view packed);
    void SetStoredRootValues(std::string_view packed);
    bool FinishLoading();

    // Changes since the last commit.
    bool HasChanges() const { return !m_pending.empty() || !m_deletedRows.empty(); }
    const std::vector<Key *> &PendingKeys() const { return m_pending; }
    const std::vector<int64_t> &DeletedRows() const { return m_deletedRows; }
    void MarkCommitted();

    // Throws the keys away, leaving an empty root, to load the hive anew.
    // Deleted keys that handles still name survive, still deleted.
    void Clear();
    void ReleaseUnusedDeletedKeys();

    // The keys of the subtree of `key` that the database holds rows for.
    static size_t StoredKeysIn(const Key &key);

  private:
    void MarkPending(Key &key);
    static void Free(Key *key);

    Key *m_root;
    int64_t m_nextId = 1;
    std::vector<Key *> m_pending;
    std::vector<int64_t> m_deletedRows;
    std::vector<Key *> m_deleted;
    std::vector<Key *> m_staged; // keys given loaded children, until FinishLoading
};

} // namespace wce::registry

#endif
