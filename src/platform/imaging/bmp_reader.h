// Reading BMP file images: the 12-byte OS/2 header and the 40-, 52-, 56-, 108- and 124-byte
// Windows headers; 1 to 32 bits per pixel; BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS; rows stored
// bottom-up or top-down. Anything else, or anything that does not fit its buffer, is refused.
#pragma once

#include <optional>

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

enum class BmpForms {
    // Every form listed above.
    all,
    // Only whole uncompressed pictures with the 40- or the 12-byte header (BI_RGB, or
    // BI_BITFIELDS at 16 and 32 bits).
    uncompressedClassic,
};

std::optional<Picture> decodeBmp(Bytes data, BmpForms forms = BmpForms::all);

}  // namespace vantor::imaging
