// hive.cpp - the in-memory tree of keys and its list of changes.
#include "registry/hive.h"

#include "registry/key_name.h"

#include <algorithm>

namespace wce::registry
{

Hive::Hive() : root_(Key::Make({}))
{
    root_->stored = true;
}

Hive::~Hive()
{
    Clear();
    for (Key *key : deleted_)
        Free(key);
    Free(root_);
}

void Hive::Free(Key *key)
{
    std::vector<Key *> all{key};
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
    pending_.push_back(&key);
}

Key *Hive::CreateChild(Key &parent, std::string_view name, uint32_t hash)
{
    Key *key = Key::Make(name);
    key->nameHash = hash;
    key->parent = &parent;
    key->id = nextId_++;
    parent.children.Insert(key);
    MarkPending(*key);
    return key;
}

void Hive::Delete(Key &key)
{
    if (&key == root_ || key.deleted)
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
        if (each->stored)
            deletedRows_.push_back(each->id);
        deleted_.push_back(each);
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
    Key *key = Key::Make(name, true);
    key->parent = &parent;
    key->id = id;
    key->values.AssignPacked(packed);
    key->stored = true;
    if (parent.children.Count() == 0)
        staged_.push_back(&parent);
    parent.children.Stage(key);
    nextId_ = std::max(nextId_, id + 1);
    return key;
}

void Hive::SetStoredRootValues(std::string_view packed)
{
    root_->values.AssignPacked(packed);
}

bool Hive::FinishLoading()
{
    // Only the keys given children: a hive of hosts has a handful.
    std::vector<Key *> staged = std::move(staged_);
    staged_.clear();
    for (Key *key : staged) {
        if (!key->children.FinishStaged())
            return false;
    }
    return true;
}

void Hive::MarkCommitted()
{
    for (Key *key : pending_) {
        key->pending = false;
        key->stored = true;
    }
    pending_.clear();
    deletedRows_.clear();
    ReleaseUnusedDeletedKeys();
}

void Hive::ReleaseUnusedDeletedKeys()
{
    // Keys on the list of changes are still looked at by the next commit.
    std::vector<Key *> kept;
    for (Key *key : deleted_) {
        if (key->openHandles > 0 || key->pending)
            kept.push_back(key);
        else
            Key::Destroy(key); // its children are on this list of their own
    }
    deleted_ = std::move(kept);
}

void Hive::Clear()
{
    staged_.clear();
    for (Key *key : pending_)
        key->pending = false;
    pending_.clear();
    deletedRows_.clear();
    std::vector<Key *> all;
    root_->children.TakeAll(all);
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->children.TakeAll(all);
    for (Key *key : all)
        Key::Destroy(key);
    root_->values.Clear();
    nextId_ = 1;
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
