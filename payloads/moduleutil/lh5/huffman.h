// Length-limited Huffman code lengths and the canonical codes the decoders rebuild from them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantor::lh5 {

// Optimal code lengths of at most maxLength bits for the given frequencies; unused symbols get 0.
// With a single used symbol it gets length 0; the block writer then adds an unused symbol.
std::vector<std::uint8_t> buildCodeLengths(std::span<const std::uint32_t> frequencies,
                                           int maxLength);

// Canonical codes: shorter codes first, equal lengths in symbol order, counting up from zero.
std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths);

}  // namespace vantor::lh5
