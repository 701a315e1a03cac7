/*
 * Ties the BMP reader, the depth conversions and the BMP writer together behind the Bitmap type.
 * Loading replaces whatever the bitmap held, so a failed load does not leave the former picture in
 * place; converting leaves its source untouched and returns a new bitmap.
 */
#include "platform/imaging/bitmap_facility.h"

#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/depth_change.h"
#include "platform/system/files.h"
#include "platform/imaging/sixteen_colours.h"

namespace vantor::imaging {

namespace {

bool holdOrEmpty(Bitmap& bitmap, std::optional<Picture> picture) {
    bitmap.picture = picture ? std::move(*picture) : Picture{};
    return !bitmap.empty();
}

}  // namespace

bool loadBitmapFromBytes(Bitmap& bitmap, Bytes data) {
    return holdOrEmpty(bitmap, decodeBmp(data, BmpForms::uncompressedClassic));
}

bool loadBitmapFile(Bitmap& bitmap, const Text& path) {
    const ByteBuffer data = readFile(path);
    // An empty buffer from readFile counts as an unreadable picture and is not passed to the
    // decoder.
    return holdOrEmpty(bitmap, data.empty() ? std::nullopt : decodeBmp(data, BmpForms::all));
}

int getBitmapBitDepth(const Bitmap& bitmap) {
    return bitmap.empty() ? 0 : bitmap.picture.bitDepth;
}

Bitmap convertBitmapDepth(const Bitmap& bitmap, int bitDepth) {
    if (bitmap.empty()) {
        return {};
    }
    const Picture& source = bitmap.picture;
    // Equal depths are dealt with here, so an indexed source at case 8 has fewer than 8 bits and
    // only needs widening.
    if (source.bitDepth == bitDepth) {
        return bitmap;
    }
    switch (bitDepth) {
        case 24:
            return {convertToTrueColour(source, 24)};
        case 8:
            return {source.indexed() ? widenIndexedPicture(source, 8)
                                     : reduceToAdaptivePalette(source, 8, false)};
        case 4:
            return {mapOntoFixedPalette(source, kSixteenColourTable, 4, false)};
        default:
            return {};
    }
}

ByteBuffer saveBitmapToBytes(const Bitmap& bitmap) {
    // Empty bitmaps are not singled out here; encodeBmp receives their empty picture.
    return encodeBmp(bitmap.picture);
}

}  // namespace vantor::imaging
