// The GRFX picture, the 16-colour format in which AMIBIOS8 images keep their small logo, made from
// the file image of a 4-bit BMP.
#pragma once

#include "common/text.h"

namespace vantor {

// The GRFX picture of a whole 4-bit BMP file image (14-byte file header, 40-byte information
// header, 16-entry colour table, rows bottom-up). Anything else shows the box "sdf" and gives an
// empty buffer.
ByteBuffer encodeBmp4ToGrfx(const ByteBuffer& bmpImage);

}  // namespace vantor
