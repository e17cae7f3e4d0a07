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
    ~GrowingArray() { std::free(data_); }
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
        if (size_ == capacity_)
            Grow();
        data_[size_++] = value;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }

  private:
    void Grow()
    {
        size_t capacity = capacity_ ? capacity_ * 2 : 8;
        void *grown = std::realloc(data_, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        data_ = static_cast<T *>(grown);
        capacity_ = capacity;
    }
    void Swap(GrowingArray &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace wce::registry

#endif
