/*
 * Makes blank pictures within the size limits and turns stored pixels into plain colours. Both
 * makers check the size before they allocate, and each fills just one of the index and colour
 * arrays, which indexed() tells apart by the depth.
 */
#include "platform/imaging/picture.h"

namespace vantor::imaging {

bool isPictureSizeAllowed(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return false;
    }
    // The side limit keeps this product far from overflow. Two sides of 16384 come to 805306368
    // bytes and are refused; 16384 x 5461 still fits.
    return width * height * static_cast<std::int64_t>(sizeof(Rgb)) <= kMaxPixelBytes;
}

std::optional<Picture> makeIndexedPicture(std::int64_t width, std::int64_t height, int bitDepth) {
    if (!isPictureSizeAllowed(width, height) || (bitDepth != 1 && bitDepth != 4 && bitDepth != 8)) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.bitDepth = bitDepth;
    picture.palette.assign(std::size_t{1} << bitDepth, Rgb{});
    picture.indices.assign(picture.pixelCount(), 0);
    return picture;
}

std::optional<Picture> makeTrueColourPicture(std::int64_t width, std::int64_t height,
                                             int bitDepth) {
    if (!isPictureSizeAllowed(width, height) ||
        (bitDepth != 16 && bitDepth != 24 && bitDepth != 32)) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.bitDepth = bitDepth;
    picture.colours.assign(picture.pixelCount(), Rgb{});
    return picture;
}

std::vector<Rgb> pictureColours(const Picture& picture) {
    if (!picture.indexed()) {
        return picture.colours;
    }
    std::vector<Rgb> colours(picture.pixelCount());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // The lookup is unchecked and relies on each index being below the palette size.
        colours[i] = picture.palette[picture.indices[i]];
    }
    return colours;
}

namespace {
std::uint8_t expandFiveBits(unsigned value) {
    // Repeating the top bits at the bottom stretches the value to the full range: 31 gives 248 | 7
    // = 255, and 25 gives 200 | 6 = 206.
    return static_cast<std::uint8_t>((value << 3) | (value >> 2));
}
}  // namespace

Rgb roundTripThrough555(Rgb colour) {
    return {expandFiveBits(colour.r >> 3u), expandFiveBits(colour.g >> 3u),
            expandFiveBits(colour.b >> 3u)};
}

}  // namespace vantor::imaging
