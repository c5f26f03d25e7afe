// Memory for the codec's working tables, from whatever each side provides: the C library in the
// host library, the process heap in impborl.dll. Refusals come back as empty blocks, never as
// exceptions, so the codec runs without the C++ runtime.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dcl::detail {

// nullptr when refused.
void* allocate(std::size_t bytes);
void release(void* block);

// An owned array of `count` uninitialised T; empty when the memory was refused.
template <typename T>
class Block {
public:
    Block() = default;
    explicit Block(std::size_t count)
        : data_(count <= SIZE_MAX / sizeof(T) ? static_cast<T*>(allocate(count * sizeof(T))) : nullptr),
          size_(data_ ? count : 0) {}
    ~Block() { release(data_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            release(data_);
            data_ = other.data_;
            size_ = other.size_;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }

    explicit operator bool() const { return data_ != nullptr; }
    T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) const { return data_[i]; }
    void fill(const T& value) const {
        for (std::size_t i = 0; i < size_; ++i) data_[i] = value;
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace dcl::detail
