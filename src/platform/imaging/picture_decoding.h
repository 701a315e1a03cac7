// Telling the picture formats apart by their content, never by a file's name, and decoding
// whichever of them a buffer holds.
#pragma once

#include <optional>

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

enum class PictureFormat { unknown, bmp, jpeg, pcx };

PictureFormat recognisePictureFormat(Bytes data);

// BMP (every form the reader knows), JPEG or PCX; nothing for any other content or a damaged one.
std::optional<Picture> decodePicture(Bytes data);

}  // namespace vantor::imaging
