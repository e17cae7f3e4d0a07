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

    Key &Root() { return *root_; }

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
    bool HasChanges() const { return !pending_.empty() || !deletedRows_.empty(); }
    const std::vector<Key *> &PendingKeys() const { return pending_; }
    const std::vector<int64_t> &DeletedRows() const { return deletedRows_; }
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

    Key *root_;
    int64_t nextId_ = 1;
    std::vector<Key *> pending_;
    std::vector<int64_t> deletedRows_;
    std::vector<Key *> deleted_;
    std::vector<Key *> staged_; // keys given loaded children, until FinishLoading
};

} // namespace wce::registry

#endif
