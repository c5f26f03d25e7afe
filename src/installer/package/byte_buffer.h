// A byte buffer whose size comes from a package: the system may refuse it, and the caller then
// reports the lack of memory instead of the program ending.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace package {

class ByteBuffer {
public:
    explicit ByteBuffer(std::size_t size)
        : data_(static_cast<std::uint8_t*>(HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1))), size_(size)
    {
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer()
    {
        if (data_)
            HeapFree(GetProcessHeap(), 0, data_);
    }

    bool allocated() const { return data_ != nullptr; }
    std::uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    std::uint8_t* data_;
    std::size_t size_;
};

} // namespace package
