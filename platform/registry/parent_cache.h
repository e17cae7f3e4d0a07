/*
 * parent_cache.h - the parent key of the last path resolved from
 * HKEY_LOCAL_MACHINE, with the text of the path up to it.
 *
 * Callers name keys by their full paths, and one path after another ends
 * below the same parent (each host of a set, "Comm\Tcpip\Hosts\NAME"):
 * a path that begins with the remembered text and a `\` resolves from the
 * remembered key, so only its last names are looked up.  The text is
 * matched unit for unit; a path spelt in another case resolves in full
 * and is remembered instead.  A key that is deleted is forgotten at once
 * (Forget), before the hive may free it, and so is everything when the
 * hive is loaded anew or closed.
 */
#ifndef WCE_REGISTRY_PARENT_CACHE_H
#define WCE_REGISTRY_PARENT_CACHE_H

#include <cstddef>
#include <string>

namespace wce::registry
{

struct Key;

class ParentCache
{
  public:
    // The remembered key if `path` (`pathLength` units) begins with its
    // text and a `\` and goes on after it, with `skipped` set to the
    // characters up to and with that `\`; else nullptr.
    Key *Match(const char16_t *path, size_t pathLength, size_t &skipped) const;
    // The same for a path not measured (a creation parses it next, and so
    // measures it anyway): compared unit for unit as far as it matches.
    Key *Match(const char16_t *path, size_t &skipped) const;
    // `path`'s first `length` characters name `key`.
    void Remember(const char16_t *path, size_t length, Key *key);
    void Forget();
    // Forgets the key if it is no longer in the hive.
    void ForgetIfDeleted();

  private:
    std::u16string m_text;
    Key *m_key = nullptr;
};

} // namespace wce::registry

#endif
