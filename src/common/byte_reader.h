// A bounded little-endian view of a buffer: every read checks its bounds, and a value that reaches
// past the end takes zero bytes for the missing part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantor {

// The little-endian value of bytes that are known to be there; the bounded reads below and the
// loops over whole buffers share it.
inline std::uint16_t loadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t loadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(loadU16(p)) |
           (static_cast<std::uint32_t>(loadU16(p + 2)) << 16);
}

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    // True when the count bytes from offset lie wholly inside the buffer.
    bool contains(std::uint64_t offset, std::uint64_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }

    std::uint8_t u8(std::uint64_t offset) const {
        return offset < data_.size() ? data_[static_cast<std::size_t>(offset)] : 0;
    }
    std::uint16_t u16(std::uint64_t offset) const {
        const std::array<std::uint8_t, 2> b = bytesAt<2>(offset);
        return loadU16(b.data());
    }
    std::uint32_t u32(std::uint64_t offset) const {
        const std::array<std::uint8_t, 4> b = bytesAt<4>(offset);
        return loadU32(b.data());
    }
    std::int16_t s16(std::uint64_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t s32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

    std::span<const std::uint8_t> data() const { return data_; }

  private:
    // The N bytes from offset, zero where they lie past the end (offset + k never wraps around).
    template <std::size_t N>
    std::array<std::uint8_t, N> bytesAt(std::uint64_t offset) const {
        std::array<std::uint8_t, N> b{};
        for (std::size_t k = 0; k < N; ++k) {
            if (offset < data_.size() && k < data_.size() - offset) {
                b[k] = data_[static_cast<std::size_t>(offset + k)];
            }
        }
        return b;
    }

    std::span<const std::uint8_t> data_;
};

// Little-endian writes into a buffer that is known to be large enough.
inline void putU16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value) {
    out[offset] = static_cast<std::uint8_t>(value);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void putU32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value) {
    putU16(out, offset, static_cast<std::uint16_t>(value));
    putU16(out, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace vantor
