// Measuring a picture file, as the picture row does before it accepts a logo.
#pragma once

#include "common/text.h"

namespace vantor::imaging {

struct PictureDimensions {
    int width = 0;
    int height = 0;
};

// The size in pixels of the BMP, JPEG or PCX picture in the file, recognised by its content
// whatever the file is called; 0 x 0 for a missing, damaged or other kind of file.
PictureDimensions loadPicture(const Text& path);

}  // namespace vantor::imaging
