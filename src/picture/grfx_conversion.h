// Converting the new picture into a GRFX picture, for a module whose logo is one now.
#pragma once

#include "common/text.h"

namespace vantor {

// The picture (a whole BMP, JPEG or PCX file image) brought to 4 bits per pixel by the image
// object, encoded as a 4-bit BMP and then as GRFX. Adds the status line "图片格式正在转换". When
// the picture cannot be decoded or brought to 4 bits, reports "图片格式转换失败" (status line and
// box, after any box of the GRFX encoder) and gives an empty buffer; a BMP that the GRFX encoder
// refuses gives its own box and an empty buffer.
ByteBuffer convertPictureToGrfx(const ByteBuffer& picture);

}  // namespace vantor
