// A fuzz input copied into a heap block of exactly its size, so that any
// read past its end is caught; an empty input reads as a null pointer, as
// the loaders are given it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace fuzzbytes {

class Exact {
public:
    Exact(const uint8_t* data, size_t size) : m_bytes(new uint8_t[size ? size : 1]), m_size(size)
    {
        if (size)
            std::memcpy(m_bytes.get(), data, size);
    }
    uint8_t* Data() const { return m_size ? m_bytes.get() : nullptr; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size;
};

} // namespace fuzzbytes
