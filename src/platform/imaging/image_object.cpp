/*
 * Loads, converts and encodes the picture held by a CxImage. Loading puts the decoded picture into
 * the image, or an empty one when decoding fails. A depth change builds a new picture and swaps it
 * in, and a refused one leaves the image as it was. Saving encodes into memory first and passes on
 * only a non-empty result.
 */
#include "platform/imaging/image_object.h"

#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/depth_change.h"
#include "platform/system/files.h"
#include "platform/imaging/pcx_reader.h"
#include "platform/imaging/pcx_writer.h"
#include "platform/imaging/picture_decoding.h"

namespace vantor::imaging {

namespace {

bool isDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Empty bytes stand for failure, which both callers test. Choosing by content makes sense only for
// reading, so that format is refused here.
ByteBuffer encodeAs(const Picture& picture, int format) {
    if (picture.empty()) {
        return {};
    }
    switch (format) {
        case kImageFormatBmp:
            return encodeBmp(picture);
        case kImageFormatPcx:
            return encodePcx(picture);
        default:
            return {};
    }
}

}  // namespace

bool loadImageFile(CxImage& image, const Text& path, int format) {
    return decodeImageFromBytes(image, readFile(path), format);
}

bool decodeImageFromBytes(CxImage& image, Bytes data, int format) {
    std::optional<Picture> picture;
    switch (format) {
        case kImageFormatFromContent:
            picture = decodePicture(data);
            break;
        case kImageFormatBmp:
            picture = decodeBmp(data);
            break;
        case kImageFormatPcx:
            picture = decodePcx(data);
            break;
        default:
            break;
    }
    // The former picture is dropped on failure too, so a failed load cannot be mistaken for the
    // previous image.
    image.picture_ = picture ? std::move(*picture) : Picture{};
    return image.isValid();
}

std::int16_t getImageBitDepth(const CxImage& image) {
    return static_cast<std::int16_t>(image.isValid() ? image.picture().bitDepth : 0);
}

bool increaseImageBitDepth(CxImage& image, int bitDepth) {
    const Picture& picture = image.picture_;
    if (!image.isValid() || !isDepth(bitDepth) || bitDepth < picture.bitDepth) {
        return false;
    }
    if (bitDepth == picture.bitDepth) {
        return true;
    }
    // The source is the image's own picture; the helpers return a finished new one before the
    // assignment replaces it. A target of 8 or less lies above the current depth, so the source is
    // indexed as well and its indices can be kept.
    image.picture_ = bitDepth <= 8 ? widenIndexedPicture(picture, bitDepth)
                                   : convertToTrueColour(picture, bitDepth);
    return true;
}

bool decreaseImageBitDepth(CxImage& image, int bitDepth, bool dither, std::span<const Rgb> palette,
                           std::size_t colourLimit) {
    const Picture& picture = image.picture_;
    if (!image.isValid() || !isDepth(bitDepth) || bitDepth > picture.bitDepth) {
        return false;
    }
    if (bitDepth == picture.bitDepth) {
        return true;
    }
    // Above 8 bits the palette, dither and colour limit play no part. For indexed targets a given
    // palette wins and colourLimit is ignored; without one, a palette is built from the picture.
    if (bitDepth > 8) {
        image.picture_ = convertToTrueColour(picture, bitDepth);
    } else if (!palette.empty()) {
        image.picture_ = mapOntoFixedPalette(picture, palette, bitDepth, dither);
    } else {
        image.picture_ = reduceToAdaptivePalette(picture, bitDepth, dither, colourLimit);
    }
    return true;
}

bool saveImageFile(const CxImage& image, const Text& path, int format) {
    const ByteBuffer bytes = encodeAs(image.picture(), format);
    // A failed encoding stops before the file is touched.
    return !bytes.empty() && writeFile(path, bytes);
}

bool encodeImageToBytes(const CxImage& image, ByteBuffer& output, int format) {
    ByteBuffer bytes = encodeAs(image.picture(), format);
    // On failure the caller's buffer keeps its former content.
    if (bytes.empty()) {
        return false;
    }
    output = std::move(bytes);
    return true;
}

// Drops the picture but not the object, which can be loaded again.
void destroyImageVariable(CxImage& image) {
    image.picture_ = Picture{};
}

}  // namespace vantor::imaging
