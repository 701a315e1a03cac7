// The decoded picture that every codec reads into and writes from: rows top-down, either palette
// indices (1, 4 or 8 bits per pixel as stored) or true colour (16, 24 or 32 bits as stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantor::imaging {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// Pictures larger than this are refused before anything is allocated for them.
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPixelBytes = std::int64_t{256} * 1024 * 1024;

// True when a picture of this size may be decoded: both sides from 1 to kMaxPictureSide, and its
// true-colour pixels within kMaxPixelBytes.
bool isPictureSizeAllowed(std::int64_t width, std::int64_t height);

struct Picture {
    int width = 0;
    int height = 0;
    // Bits per pixel as the picture is stored: 1, 4 or 8 with a palette, 16, 24 or 32 without.
    int bitDepth = 0;
    // Indexed pictures: exactly 2^bitDepth entries, and one index per pixel below that count.
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;
    // True-colour pictures: one colour per pixel.
    std::vector<Rgb> colours;

    bool empty() const { return width <= 0 || height <= 0; }
    bool indexed() const { return bitDepth > 0 && bitDepth <= 8; }
    std::size_t pixelCount() const {
        return empty() ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    Rgb colourAt(std::size_t pixel) const {
        return indexed() ? palette[indices[pixel]] : colours[pixel];
    }
};

// An indexed picture of the given size and depth (1, 4 or 8), all indices 0 and the palette black;
// nothing when the size is not allowed.
std::optional<Picture> makeIndexedPicture(std::int64_t width, std::int64_t height, int bitDepth);
// A true-colour picture of the given size and depth (16, 24 or 32), all black; nothing when the
// size is not allowed.
std::optional<Picture> makeTrueColourPicture(std::int64_t width, std::int64_t height, int bitDepth);

// Every pixel's colour, rows top-down.
std::vector<Rgb> pictureColours(const Picture& picture);

// A colour as a 16-bit 5-5-5 pixel keeps the top five bits of each component; this is the colour
// such a pixel reads back as.
Rgb roundTripThrough555(Rgb colour);

}  // namespace vantor::imaging
