// The pictures the template ROM carries, drawn in code so that every build makes the same bytes:
// the full-screen logo (a 640x480 BMP of 8 bits per pixel) and the small logo (a 640x80 GRFX
// picture of 16 colours).
#pragma once

#include "common/text.h"

namespace vantor::templaterom {

ByteBuffer drawDefaultLogoBmp();
ByteBuffer drawSmallLogoGrfx();

}  // namespace vantor::templaterom
