// parent_cache.cpp - the last parent key a full path was resolved to.
#include "registry/parent_cache.h"

#include "registry/key.h"

namespace wce::registry
{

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
    // A `\` that ends the path names the remembered key itself, which is
    // left to a lookup in full (RegDeleteKey tells it from an empty path).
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
