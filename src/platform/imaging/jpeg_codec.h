// JPEG through libjpeg: decoding baseline and progressive pictures (grey, colour, CMYK) and
// encoding baseline pictures with optimised Huffman tables. Errors of the library, and its
// warnings about damaged data, end the call with no result instead of ending the process.
#pragma once

#include <optional>

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

// The quality GDI+ uses when no encoder parameter says otherwise.
inline constexpr int kDefaultJpegQuality = 75;

// Grey pictures come back as 8-bit pictures with a grey palette, all others as 24-bit ones.
std::optional<Picture> decodeJpeg(Bytes data);

// Empty for an empty picture.
ByteBuffer encodeJpeg(const Picture& picture, int quality = kDefaultJpegQuality);

}  // namespace vantor::imaging
