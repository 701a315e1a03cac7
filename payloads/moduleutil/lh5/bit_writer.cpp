#include "lh5/bit_writer.h"

namespace vantor::lh5 {

void BitWriter::put(std::uint32_t value, int count) {
    if (count <= 0) {
        return;
    }
    const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
    buffer_ = (buffer_ << count) | (value & mask);
    pending_ += count;
    while (pending_ >= 8) {
        pending_ -= 8;
        bytes_.push_back(static_cast<std::uint8_t>(buffer_ >> pending_));
    }
    buffer_ &= (std::uint64_t{1} << pending_) - 1;
}

ByteBuffer BitWriter::finish() {
    if (pending_ > 0) {
        bytes_.push_back(static_cast<std::uint8_t>(buffer_ << (8 - pending_)));
    }
    pending_ = 0;
    buffer_ = 0;
    return std::move(bytes_);
}

}  // namespace vantor::lh5
