/*
 * growing_array.h - an array of plain elements grown with realloc.
 *
 * A large array lies in pages of its own, which realloc moves by mapping
 * them elsewhere: growing it neither copies what it holds nor touches
 * fresh pages for the copy, as a vector's growth would (a loaded hive
 * gathers 150,000 entries this way).  Elements must be trivially copyable.
 */
#ifndef WCE_REGISTRY_GROWING_ARRAY_H
#define WCE_REGISTRY_GROWING_ARRAY_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace wce::registry
{

template <typename T> class GrowingArray
{
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    GrowingArray() = default;
    ~GrowingArray() { std::free(m_data); }
    GrowingArray(const GrowingArray &) = delete;
    GrowingArray &operator=(const GrowingArray &) = delete;
    GrowingArray(GrowingArray &&other) noexcept { Swap(other); }
    GrowingArray &operator=(GrowingArray &&other) noexcept
    {
        GrowingArray gone(std::move(other));
        Swap(gone);
        return *this;
    }

    void push_back(const T &value)
    {
        if (m_size == m_capacity)
            Grow();
        m_data[m_size++] = value;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

  private:
    void Grow()
    {
        size_t capacity = m_capacity ? m_capacity * 2 : 8;
        void *grown = std::realloc(m_data, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T *>(grown);
        m_capacity = capacity;
    }
    void Swap(GrowingArray &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace wce::registry

#endif
