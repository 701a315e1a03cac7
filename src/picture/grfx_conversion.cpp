/*
 * Brings a picture to 4 bits per pixel in an image object, passes it on as an in-memory BMP and
 * has that encoded as GRFX. Decoding and the depth change are recorded as steps and judged at the
 * end, while the BMP is checked by the encoder itself.
 */
#include "picture/grfx_conversion.h"

#include <cstdint>

#include "common/status_list.h"
#include "picture/conversion_steps.h"
#include "picture/grfx_encoder.h"
#include "platform/imaging/image_object.h"

namespace vantor {

namespace {

constexpr int kGrfxBitDepth = 4;

}  // namespace

ByteBuffer convertPictureToGrfx(const ByteBuffer& picture) {
    appendStatusLine("图片格式正在转换");
    StepRecord steps;
    const auto record = [&steps](bool result) { steps.add(result); };

    ImageVariable object;
    record(imaging::decodeImageFromBytes(object.image, picture, imaging::kImageFormatFromContent));
    const std::int16_t depth = imaging::getImageBitDepth(object.image);
    // A 1-bit picture is raised and a 24-bit one lowered; one already at 4 bits needs no step.
    if (depth < kGrfxBitDepth) {
        record(imaging::increaseImageBitDepth(object.image, kGrfxBitDepth));
    } else if (depth > kGrfxBitDepth) {
        record(imaging::decreaseImageBitDepth(object.image, kGrfxBitDepth, false));
    }
    // Whether the BMP encoding worked is for the GRFX encoder to judge.
    ByteBuffer bmp;
    imaging::encodeImageToBytes(object.image, bmp, imaging::kImageFormatBmp);
    ByteBuffer result = encodeBmp4ToGrfx(bmp);

    if (steps.holdsFailure()) {
        reportFailure("图片格式转换失败");
        // The encoder runs even after a failed step, so whatever it produced must be dropped here.
        result.clear();
    }
    return result;
}

}  // namespace vantor
