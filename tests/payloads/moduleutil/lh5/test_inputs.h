// Inputs that drive the encoder into its corners, made from fixed seeds.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace vantor::lh5::testing {

ByteBuffer randomBytes(std::size_t count, std::uint32_t seed);
// Random literals and copies (distances up to maxDistance, lengths up to maxLength).
ByteBuffer repetitiveBytes(std::size_t count, std::uint32_t seed, std::size_t maxDistance,
                           std::size_t maxLength);
// Random data followed by copies from exactly the window size back, one byte nearer and one
// byte farther.
ByteBuffer windowEdgeCopies();
// Words of a small vocabulary with spaces and line breaks.
ByteBuffer wordText(std::size_t count, std::uint32_t seed);

}  // namespace vantor::lh5::testing
