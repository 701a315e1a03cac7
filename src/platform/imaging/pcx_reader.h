// Reading PCX pictures of version 5 and older: 1, 2 or 4 bits in one plane, 1 bit in up to four
// planes (colours from the header's 16-entry palette), 8 bits in one plane with the 256-colour
// palette behind the 0x0C marker at the end, and 8 bits in three (or four) planes of true colour.
#pragma once

#include <optional>

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

std::optional<Picture> decodePcx(Bytes data);

}  // namespace vantor::imaging
