// key.cpp - a key and its name in one allocation.
#include "registry/key.h"

#include <cstring>
#include <new>

namespace wce::registry
{

Key *Key::Make(std::string_view name)
{
    void *memory = ::operator new(sizeof(Key) + name.size());
    Key *key = new (memory) Key;
    if (!name.empty())
        std::memcpy(reinterpret_cast<char *>(key + 1), name.data(), name.size());
    key->nameBytes = static_cast<uint16_t>(name.size());
    return key;
}

void Key::Destroy(Key *key)
{
    key->~Key();
    ::operator delete(key);
}

} // namespace wce::registry
