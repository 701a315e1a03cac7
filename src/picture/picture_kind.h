// The kind of a picture file, from its first bytes alone.
#pragma once

#include "common/text.h"

namespace vantor {

// "BMP", "JPG", "PCX", "GRFX" or "ERROR" (also for a missing, unreadable or empty file).
using PictureKind = Text;

PictureKind detectPictureKind(const Text& path);

}  // namespace vantor
