// A bounded little-endian view of a buffer: every read checks its bounds, and a value that reaches
// past the end takes zero bytes for the missing part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantor {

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
        return static_cast<std::uint16_t>(at(offset, 0) | (at(offset, 1) << 8));
    }
    std::uint32_t u32(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(at(offset, 0)) |
               (static_cast<std::uint32_t>(at(offset, 1)) << 8) |
               (static_cast<std::uint32_t>(at(offset, 2)) << 16) |
               (static_cast<std::uint32_t>(at(offset, 3)) << 24);
    }
    std::int16_t s16(std::uint64_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t s32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

    std::span<const std::uint8_t> data() const { return data_; }

  private:
    // The byte k places after offset, without letting offset + k wrap around.
    std::uint8_t at(std::uint64_t offset, std::uint64_t k) const {
        return offset < data_.size() && k < data_.size() - offset
                   ? data_[static_cast<std::size_t>(offset + k)]
                   : 0;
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
