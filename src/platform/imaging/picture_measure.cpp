#include "platform/imaging/picture_measure.h"

#include "platform/system/files.h"
#include "platform/imaging/picture_decoding.h"

namespace vantor::imaging {

PictureDimensions loadPicture(const Text& path) {
    const ByteBuffer data = readFile(path);
    if (data.empty()) {
        return {};
    }
    // The whole picture is decoded, so that a damaged one is not taken for a good one.
    const auto picture = decodePicture(data);
    if (!picture) {
        return {};
    }
    return {picture->width, picture->height};
}

}  // namespace vantor::imaging
