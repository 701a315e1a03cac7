#include "payloads/moduleutil/lh5/bit_writer.h"

namespace vantor::lh5 {

void BitWriter::put(std::uint32_t value, int count) {
    if (count <= 0) {
        return;
    }
    const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
    // At most 7 waiting bits plus 32 new ones fit easily. 101 followed by 10011 leaves as 0xB3.
    buffer_ = (buffer_ << count) | (value & mask);
    pending_ += count;
    while (pending_ >= 8) {
        pending_ -= 8;
        bytes_.push_back(static_cast<std::uint8_t>(buffer_ >> pending_));
    }
    buffer_ &= (std::uint64_t{1} << pending_) - 1;
}

void BitWriter::append(const BitWriter& other) {
    if (pending_ == 0) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    } else {
        // Each byte of the other writer straddles two of ours.
        const int shift = pending_;
        // With 101 waiting, a byte 0xFF becomes 0xBF and leaves 111 as the carry.
        std::uint32_t carry = static_cast<std::uint32_t>(buffer_);
        bytes_.reserve(bytes_.size() + other.bytes_.size() + 1);
        for (const std::uint8_t byte : other.bytes_) {
            bytes_.push_back(static_cast<std::uint8_t>((carry << (8 - shift)) | (byte >> shift)));
            carry = byte & ((1u << shift) - 1);
        }
        buffer_ = carry;
    }
    put(static_cast<std::uint32_t>(other.buffer_), other.pending_);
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
