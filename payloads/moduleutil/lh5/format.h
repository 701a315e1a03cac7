// Sizes and symbol layout of the -lh5- stream.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace vantor::lh5 {

inline constexpr std::size_t kWindowSize = 8192;  // farthest a match may reach back
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 256;
inline constexpr std::size_t kMaxBlockSymbols = 65535;  // the block's 16-bit symbol count
inline constexpr int kMaxCodeLength = 16;

// Literal/length alphabet: bytes 0-255, then match lengths 3-256.
inline constexpr int kLiteralLengthSymbols = 256 + static_cast<int>(kMaxMatch - kMinMatch) + 1;
// Distance alphabet: the bit length of (distance - 1), 0-13.
inline constexpr int kDistanceSymbols = 14;
// Code-length alphabet: three zero-run codes, then code lengths 1-16.
inline constexpr int kCodeLengthSymbols = 3 + kMaxCodeLength;

inline constexpr int kDistanceCountBits = 4;
inline constexpr int kCodeLengthCountBits = 5;
inline constexpr int kLiteralLengthCountBits = 9;

// One coded item: a literal byte, or a match with its length symbol and distance.
struct Symbol {
    std::uint16_t code;      // literal/length symbol
    std::uint16_t distance;  // matches only: distance - 1 (0 .. kWindowSize - 1)
};

inline constexpr std::uint16_t lengthSymbol(std::size_t length) {
    return static_cast<std::uint16_t>(256 + length - kMinMatch);
}
inline constexpr std::size_t symbolLength(std::uint16_t code) {
    return code - 256 + kMinMatch;
}
// Distance symbol of (distance - 1); it is followed by (symbol - 1) extra bits when above 1.
inline constexpr int distanceSymbol(std::uint32_t distanceMinusOne) {
    return std::bit_width(distanceMinusOne);
}
inline constexpr int distanceExtraBits(int symbol) {
    return symbol > 1 ? symbol - 1 : 0;
}

}  // namespace vantor::lh5
