// Writes bits most significant first, as the -lh5- stream orders them.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace vantor::lh5 {

class BitWriter {
  public:
    // Appends the low `count` bits of value (count 0-32).
    void put(std::uint32_t value, int count);
    // Appends all bits another writer holds (it need not end on a byte).
    void append(const BitWriter& other);
    // Pads the last byte with zero bits and hands over the bytes.
    ByteBuffer finish();
    std::uint64_t bitCount() const { return bytes_.size() * 8ull + pending_; }

  private:
    ByteBuffer bytes_;
    std::uint64_t buffer_ = 0;
    int pending_ = 0;  // bits in buffer_ not yet moved to bytes_
};

}  // namespace vantor::lh5
