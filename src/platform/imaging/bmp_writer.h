// Writing BMP file images in the plainest form every reader takes: 14-byte file header, 40-byte
// information header, a full colour table at 1, 4 and 8 bits, uncompressed rows bottom-up, each
// padded to a multiple of 4 bytes. A picture is written at its own depth (16 bits as 5-5-5,
// 32 bits with an unused fourth byte).
#pragma once

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

inline constexpr std::size_t kBmpHeadersSize = 54;

// Bytes of one stored row of a picture of this width and depth.
std::size_t bmpRowLength(int width, int bitDepth);

// Empty for an empty picture.
ByteBuffer encodeBmp(const Picture& picture);

}  // namespace vantor::imaging
