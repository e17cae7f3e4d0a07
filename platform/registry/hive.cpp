// hive.cpp - the in-memory tree of keys and its list of changes.
#include "registry/hive.h"

#include "registry/key_name.h"

#include <algorithm>

namespace wce::registry
{

Hive::Hive() : m_root(Key::Make({}))
{
    // No load adds a row for the root through AddStoredKey, so it counts as stored from the start,
    // and StoredKeysIn includes it even in an empty hive.
    m_root->stored = true;
}

Hive::~Hive()
{
    // Clear drops the pending marks, so the deleted keys still listed afterwards are those with
    // open handles; they are freed here regardless.
    Clear();
    for (Key *key : m_deleted)
        Free(key);
    Free(m_root);
}

void Hive::Free(Key *key)
{
    std::vector<Key *> all{key};
    // The list grows while it is walked: each key's children are appended and visited in turn,
    // without recursion.
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->children.TakeAll(all);
    for (Key *each : all)
        Key::Destroy(each);
}

void Hive::MarkPending(Key &key)
{
    if (key.pending)
        return;
    key.pending = true;
    m_pending.push_back(&key);
}

Key *Hive::CreateChild(Key &parent, std::string_view name, uint32_t hash)
{
    Key *key = Key::Make(name);
    key->nameHash = hash;
    key->parent = &parent;
    key->id = m_nextId++;
    parent.children.Insert(key);
    MarkPending(*key);
    return key;
}

void Hive::Delete(Key &key)
{
    // A key deleted earlier has no parent any more, so going on would follow a null pointer.
    if (&key == m_root || key.deleted)
        return;
    std::vector<Key *> subtree{&key};
    for (size_t i = 0; i < subtree.size(); ++i)
        subtree[i]->children.ForEach([&](Key *child) { subtree.push_back(child); });
    key.parent->children.Remove(&key);
    std::vector<Key *> unlinked; // the same keys again; only the indexes are dropped
    for (Key *each : subtree)
        each->children.TakeAll(unlinked);
    for (Key *each : subtree) {
        each->deleted = true;
        each->parent = nullptr;
        // A key created and deleted between two commits has no row to remove.
        if (each->stored)
            m_deletedRows.push_back(each->id);
        m_deleted.push_back(each);
    }
}

void Hive::SetValue(Key &key, std::string_view name, uint32_t type, std::string_view data)
{
    key.values.Set(name, type, data);
    MarkPending(key);
}

bool Hive::DeleteValue(Key &key, std::string_view name)
{
    if (!key.values.Remove(name))
        return false;
    MarkPending(key);
    return true;
}

Key *Hive::AddStoredKey(Key &parent, int64_t id, std::string_view name, std::string_view packed)
{
    Key *key = Key::Make(name, KeyOrigin::HiveLoad);
    key->parent = &parent;
    key->id = id;
    key->values.AssignPacked(packed);
    key->stored = true;
    // Checked before staging, so a parent is listed when it gets its first child.
    if (parent.children.Count() == 0)
        m_staged.push_back(&parent);
    parent.children.Stage(key);
    // Rows may come in any order: ids 3, 9, 5 leave 10 as the next new id.
    m_nextId = std::max(m_nextId, id + 1);
    return key;
}

void Hive::SetStoredRootValues(std::string_view packed)
{
    m_root->values.AssignPacked(packed);
}

bool Hive::FinishLoading()
{
    // Only the keys given children: a hive of hosts has a handful.
    std::vector<Key *> staged = std::move(m_staged);
    m_staged.clear();
    for (Key *key : staged) {
        if (!key->children.FinishStaged())
            return false;
    }
    return true;
}

void Hive::MarkCommitted()
{
    for (Key *key : m_pending) {
        key->pending = false;
        key->stored = true;
    }
    m_pending.clear();
    m_deletedRows.clear();
    // Comes after the pending marks are cleared, since a marked key would be kept.
    ReleaseUnusedDeletedKeys();
}

void Hive::ReleaseUnusedDeletedKeys()
{
    // Keys on the list of changes are still looked at by the next commit.
    std::vector<Key *> kept;
    for (Key *key : m_deleted) {
        // Freeing a pending key would leave a dangling pointer in m_pending.
        if (key->openHandles > 0 || key->pending)
            kept.push_back(key);
        else
            Key::Destroy(key); // its children are on this list of their own
    }
    m_deleted = std::move(kept);
}

void Hive::Clear()
{
    m_staged.clear();
    // The root and deleted keys may be marked too; a mark left on the root would make MarkPending
    // skip it from then on.
    for (Key *key : m_pending)
        key->pending = false;
    m_pending.clear();
    m_deletedRows.clear();
    std::vector<Key *> all;
    m_root->children.TakeAll(all);
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->children.TakeAll(all);
    // Live keys go whatever their openHandles says, so handles to them must be closed beforehand.
    for (Key *key : all)
        Key::Destroy(key);
    m_root->values.Clear();
    m_nextId = 1;
    ReleaseUnusedDeletedKeys();
}

size_t Hive::StoredKeysIn(const Key &key)
{
    size_t stored = 0;
    std::vector<const Key *> subtree{&key};
    for (size_t i = 0; i < subtree.size(); ++i) {
        stored += subtree[i]->stored ? 1 : 0;
        subtree[i]->children.ForEach([&](Key *child) { subtree.push_back(child); });
    }
    return stored;
}

} // namespace wce::registry
