#include "replace/body_builders.h"

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "common/unit_names.h"
#include "picture/grfx_encoder.h"
#include "picture/picture_kind.h"
#include "platform/imaging/bitmap_facility.h"
#include "platform/imaging/picture_conversion.h"
#include "platform/system/files.h"
#include "replace/logo_format_matching.h"
#include "replace/module_utility_driver.h"

namespace vantor {

namespace {

// The conversion box is read once per build.
bool formatMatchingAsked() {
    return ui().checked(unit::转换格式选择框);
}

// The picture's work copy as an uncompressed 24-bit BMP file image; empty when it cannot be read.
ByteBuffer readPictureAsBmp24() {
    const Text picture = workFilePath(pictureWorkCopyName());
    if (detectPictureKind(picture) == "BMP") {
        imaging::Bitmap bitmap;
        imaging::loadBitmapFromBytes(bitmap, readFile(picture));
        return imaging::saveBitmapToBytes(imaging::convertBitmapDepth(bitmap, 24));
    }
    const Text converted = workFilePath("BMP.LOGO");
    imaging::convertImageFileToBmp24(picture, converted);
    ByteBuffer bmp = readFile(converted);
    deleteFile(converted);
    return bmp;
}

}  // namespace

bool buildCompressedLogoBody() {
    if (formatMatchingAsked()) {
        return buildFormatMatchedBody(BodyStorage::compressed);
    }
    installModuleUtility();
    return replaceAndExtract(pictureWorkCopyName());
}

bool buildSmallLogoBody() {
    imaging::Bitmap bitmap;
    imaging::loadBitmapFromBytes(bitmap, readPictureAsBmp24());
    // Every pixel takes the nearest colour of the fixed 16-colour table.
    const ByteBuffer bmp4 = imaging::saveBitmapToBytes(imaging::convertBitmapDepth(bitmap, 4));
    // A picture that could not be read arrives here empty; the encoder shows its own box.
    const ByteBuffer grfx = encodeBmp4ToGrfx(bmp4);
    if (grfx.empty()) {
        return false;
    }
    writeFile(workFilePath("TEMP.LOGO"), grfx);
    installModuleUtility();
    return replaceAndExtract("TEMP.LOGO");
}

bool buildRawLogoBody() {
    if (formatMatchingAsked()) {
        return buildFormatMatchedBody(BodyStorage::uncompressed);
    }
    const ByteBuffer picture = readFile(workFilePath(pictureWorkCopyName()));
    writeFile(workFilePath(kBodyFile), picture);
    return true;
}

}  // namespace vantor
