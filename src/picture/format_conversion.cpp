/*
 * Turns a picture into the format of the current logo by choosing one of three routes from the
 * target kind. Each route fills a shared work buffer and leaves evidence of success, either as
 * entries in the step record or as a conversion code. convertPictureFormat judges that evidence
 * only after the route has run to its end, and returns the buffer or, after reporting, an empty
 * one.
 */
#include "picture/format_conversion.h"

#include "common/shared_state.h"
#include "common/status_list.h"
#include "picture/conversion_steps.h"
#include "picture/gdiplus_reencoding.h"
#include "platform/imaging/bitmap_facility.h"
#include "platform/imaging/image_object.h"
#include "platform/imaging/picture_conversion.h"
#include "platform/system/files.h"

namespace vantor {

namespace {

// A source other than BMP or PCX adds no step and leaves the work buffer empty, which the caller
// then counts as a failure.
void convertToJpeg(const ByteBuffer& picture, const PictureKind& source, StepRecord& steps,
                   ByteBuffer& work) {
    if (source == "BMP") {
        steps.add(reencodeWithGdiplus(picture, work) == 1);
    } else if (source == "PCX") {
        ImageVariable object;
        steps.add(
            imaging::decodeImageFromBytes(object.image, picture, imaging::kImageFormatFromContent));
        steps.add(imaging::encodeImageToBytes(object.image, work, imaging::kImageFormatBmp));
        // The same buffer serves as input and output, which works because the re-encoder copies
        // its source before it writes. If re-encoding fails, work still holds the BMP, and the
        // caller clears it.
        steps.add(reencodeWithGdiplus(work, work) == 1);
    }
}

void convertToBmp(const ByteBuffer& picture, int& conversionCode, ByteBuffer& work) {
    const Text original = workFilePath(kConversionSourceFile);
    const Text bmp24 = workFilePath(kConversionBmp24File);
    writeFile(original, picture);
    // The library converts from file to file, so the picture must be on disk first. The caller
    // passes the code in as 0, so the sum is this call's own result.
    conversionCode += imaging::convertImageFileToBmp24(original, bmp24);
    imaging::Bitmap read;
    imaging::loadBitmapFile(read, bmp24);
    const imaging::Bitmap eightBits = imaging::convertBitmapDepth(read, 8);
    work = imaging::saveBitmapToBytes(eightBits);
}

void convertToPcx(const ByteBuffer& picture, const PictureKind& source, StepRecord& steps,
                  ByteBuffer& work) {
    const Text original = workFilePath(kConversionSourceFile);
    writeFile(original, picture);
    imaging::Bitmap read;
    // A BMP can be loaded as it stands; any other kind first needs the 24-bit file, and only that
    // detour adds a step here.
    if (source != "BMP") {
        const Text bmp24 = workFilePath(kConversionBmp24File);
        steps.add(imaging::convertImageFileToBmp24(original, bmp24) == imaging::kConversionDone);
        imaging::loadBitmapFile(read, bmp24);
    } else {
        imaging::loadBitmapFile(read, original);
    }
    const imaging::Bitmap eightBits =
        imaging::getBitmapBitDepth(read) == 8 ? read : imaging::convertBitmapDepth(read, 8);
    const ByteBuffer bmp8 = imaging::saveBitmapToBytes(eightBits);
    ImageVariable object;
    steps.add(imaging::decodeImageFromBytes(object.image, bmp8, imaging::kImageFormatBmp));
    steps.add(imaging::encodeImageToBytes(object.image, work, imaging::kImageFormatPcx));
}

}  // namespace

ByteBuffer convertPictureFormat(const ByteBuffer& picture, const PictureKind& target,
                                const PictureKind& source) {
    appendStatusLine("图片格式正在转换");
    StepRecord steps;
    int conversionCode = 0;
    ByteBuffer work;
    if (target == "JPG") {
        convertToJpeg(picture, source, steps, work);
    } else if (target == "BMP") {
        convertToBmp(picture, conversionCode, work);
    } else if (target == "PCX") {
        convertToPcx(picture, source, steps, work);
    }

    // The BMP road records no step and is judged by the conversion code alone; a pair of kinds
    // that no road takes has neither, and fails too.
    const bool failed =
        steps.empty() ? conversionCode != imaging::kConversionDone : steps.holdsFailure();
    if (failed) {
        reportFailure("图片格式转换失败");
        // A route may have left partial or intermediate data in work; emptying it makes an empty
        // result the caller's sign of failure.
        work.clear();
    }
    return work;
}

}  // namespace vantor
