// Writing PCX pictures (version 5, run-length encoded): indexed pictures as 8 bits in one plane
// followed by the 256-colour palette, true-colour pictures as 8 bits in three planes.
#pragma once

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

// Empty for an empty picture or one wider or higher than 65535 pixels.
ByteBuffer encodePcx(const Picture& picture);

}  // namespace vantor::imaging
