// parent_cache.cpp - the last parent key a full path was resolved to.
#include "registry/parent_cache.h"

#include "registry/key.h"

#include <cstring>

namespace wce::registry
{

Key *ParentCache::Match(const char16_t *path, size_t pathLength, size_t &skipped) const
{
    // A `\` that ends the path names the remembered key itself, which is
    // left to a lookup in full (RegDeleteKey tells it from an empty path):
    // the path goes on at least a unit past it.
    size_t length = m_text.size();
    if (!m_key || !path || pathLength < length + 2)
        return nullptr;
    // The path's length is known, so its units up to there are compared at once.
    if (std::memcmp(path, m_text.data(), length * sizeof(char16_t)) != 0 || path[length] != u'\\')
        return nullptr;
    skipped = length + 1;
    return m_key;
}

Key *ParentCache::Match(const char16_t *path, size_t &skipped) const
{
    if (!m_key || !path)
        return nullptr;
    // The remembered text holds no NUL, so a shorter path stops at its end:
    // each unit is read only after the one before it matched.  Four units
    // to a step.
    const char16_t *text = m_text.data();
    size_t length = m_text.size(), i = 0;
    for (; i + 4 <= length; i += 4) {
        if (path[i] != text[i] || path[i + 1] != text[i + 1] || path[i + 2] != text[i + 2] ||
            path[i + 3] != text[i + 3])
            return nullptr;
    }
    for (; i < length; ++i) {
        if (path[i] != text[i])
            return nullptr;
    }
    if (path[length] != u'\\' || path[length + 1] == u'\0')
        return nullptr;
    skipped = length + 1;
    return m_key;
}

void ParentCache::Remember(const char16_t *path, size_t length, Key *key)
{
    m_text.assign(path, length);
    m_key = key;
}

void ParentCache::Forget()
{
    m_text.clear();
    m_key = nullptr;
}

void ParentCache::ForgetIfDeleted()
{
    if (m_key && m_key->deleted)
        Forget();
}

} // namespace wce::registry
