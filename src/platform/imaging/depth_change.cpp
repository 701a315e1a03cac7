/*
 * Builds a new picture at another bit depth from an existing one, which is only read. Indexed
 * results start from a shared helper that sets the size and an all-black palette of 2^bitDepth
 * entries; the callers then fill the front of that palette and set the pixel indices. True-colour
 * results carry one colour per pixel instead.
 */
#include "platform/imaging/depth_change.h"

#include <algorithm>

#include "platform/imaging/colour_quantizer.h"

namespace vantor::imaging {

namespace {

Picture sameSizeIndexed(const Picture& picture, int bitDepth) {
    Picture result;
    result.width = picture.width;
    result.height = picture.height;
    result.bitDepth = bitDepth;
    result.palette.assign(std::size_t{1} << bitDepth, Rgb{});
    return result;
}

}  // namespace

Picture convertToTrueColour(const Picture& picture, int bitDepth) {
    Picture result;
    result.width = picture.width;
    result.height = picture.height;
    result.bitDepth = bitDepth;
    result.colours = pictureColours(picture);
    // A 16-bit result still holds Rgb values, so the loss of precision has to be applied to them
    // here.
    if (bitDepth == 16) {
        std::transform(result.colours.begin(), result.colours.end(), result.colours.begin(),
                       roundTripThrough555);
    }
    return result;
}

Picture widenIndexedPicture(const Picture& picture, int bitDepth) {
    Picture result = sameSizeIndexed(picture, bitDepth);
    // A 16-entry palette widened to 8 bits fills entries 0 to 15, and 16 to 255 stay black.
    std::copy_n(picture.palette.begin(), std::min(picture.palette.size(), result.palette.size()),
                result.palette.begin());
    result.indices = picture.indices;
    return result;
}

Picture reduceToAdaptivePalette(const Picture& picture, int bitDepth, bool diffuseErrors,
                                std::size_t colourLimit) {
    const std::size_t tableSize = std::size_t{1} << bitDepth;
    // At 4 bits the table has 16 entries, so a limit of 0 or 40 becomes 16 while 10 stays 10.
    if (colourLimit == 0 || colourLimit > tableSize) {
        colourLimit = tableSize;
    }
    const std::vector<Rgb> colours = pictureColours(picture);
    const std::vector<Rgb> palette = buildAdaptivePalette(colours, colourLimit);
    Picture result = sameSizeIndexed(picture, bitDepth);
    std::copy(palette.begin(), palette.end(), result.palette.begin());
    // The mapping gets the unpadded palette, so the black padding in the result is not offered as
    // a colour.
    result.indices = mapOntoPalette(colours, picture.width, picture.height, palette, diffuseErrors);
    return result;
}

Picture mapOntoFixedPalette(const Picture& picture, std::span<const Rgb> palette, int bitDepth,
                            bool diffuseErrors) {
    Picture result = sameSizeIndexed(picture, bitDepth);
    // At 4 bits a palette of 256 colours is cut to its first 16, and the mapping sees only those.
    const std::size_t used = std::min(palette.size(), result.palette.size());
    std::copy_n(palette.begin(), used, result.palette.begin());
    result.indices = mapOntoPalette(pictureColours(picture), picture.width, picture.height,
                                    palette.first(used), diffuseErrors);
    return result;
}

}  // namespace vantor::imaging
