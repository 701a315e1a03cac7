#include "picture/grfx_encoder.h"

#include <array>

#include "common/byte_reader.h"
#include "common/platform_ui.h"

namespace vantor {

namespace {

// Every GRFX picture begins with these 32 bytes; only the width and height (18-21) differ.
constexpr std::array<std::uint8_t, 32> kHeaderTemplate = {
    0x47, 0x52, 0x46, 0x58, 0x01, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0x4D, 0x41};
constexpr std::array<std::uint8_t, 6> kRowsMarker = {0x00, 0x00, 'N', 'E', 'W', 'L'};

constexpr std::size_t kColourTableOffset = 54;
constexpr std::size_t kPixelOffset = kColourTableOffset + 16 * 4;

ByteBuffer refuse() {
    ui().showMessageBox("sdf", MB_OK, Text(kDefaultBoxTitle));
    return {};
}

}  // namespace

ByteBuffer encodeBmp4ToGrfx(const ByteBuffer& bmpImage) {
    const ByteReader bmp(bmpImage);
    if (bmp.u16(28) != 4) {
        return refuse();
    }
    const std::int16_t width = bmp.s16(18);
    const std::int16_t height = bmp.s16(22);
    if (width < 0 || height < 0) {
        return refuse();
    }
    // Stored rows are padded to whole dwords; an odd width keeps its last pixel in the high
    // nibble of a row's last byte.
    const std::size_t storedRow = 4 * ((static_cast<std::size_t>(width) + 7) / 8);
    const std::size_t outputRow = (static_cast<std::size_t>(width) + 1) / 2;
    const std::size_t rows = static_cast<std::size_t>(height);
    if (bmpImage.size() != kPixelOffset + storedRow * rows) {
        return refuse();
    }

    ByteBuffer front(kHeaderTemplate.begin(), kHeaderTemplate.end());
    putU16(front, 18, static_cast<std::uint16_t>(width));
    putU16(front, 20, static_cast<std::uint16_t>(height));
    for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t entry = kColourTableOffset + 4 * k;  // blue, green, red, reserved
        front.push_back(static_cast<std::uint8_t>(bmpImage[entry + 2] >> 2));
        front.push_back(static_cast<std::uint8_t>(bmpImage[entry + 1] >> 2));
        front.push_back(static_cast<std::uint8_t>(bmpImage[entry] >> 2));
    }
    front.insert(front.end(), kRowsMarker.begin(), kRowsMarker.end());

    // The top row of the picture is the last one stored.
    ByteBuffer pixels;
    pixels.reserve(outputRow * rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto stored = bmpImage.begin() +
                            static_cast<std::ptrdiff_t>(kPixelOffset + (rows - 1 - r) * storedRow);
        pixels.insert(pixels.end(), stored, stored + static_cast<std::ptrdiff_t>(outputRow));
    }
    front.insert(front.end(), pixels.begin(), pixels.end());
    return front;
}

}  // namespace vantor
