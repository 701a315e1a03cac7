/*
 * Builds the whole PCX file in memory: a zeroed header with its fields set, then each row plane by
 * plane through the run-length packer, then the palette block for indexed pictures. Indexed pixels
 * go out as one byte each, whatever their depth.
 */
#include "platform/imaging/pcx_writer.h"

#include "common/byte_reader.h"

namespace vantor::imaging {

namespace {

constexpr std::size_t kHeaderSize = 128;

// Runs never reach past the plane line, so every line decodes on its own.
void appendRunLength(ByteBuffer& out, std::span<const std::uint8_t> line) {
    std::size_t i = 0;
    while (i < line.size()) {
        const std::uint8_t value = line[i];
        std::size_t run = 1;
        // A count has six bits, so 100 equal bytes become runs of 63 and 37.
        while (i + run < line.size() && run < 63 && line[i + run] == value) {
            ++run;
        }
        // A lone byte of 0xC0 or above would be read as a count, so it goes out as a run of one:
        // 0xC5 becomes 0xC1 0xC5.
        if (run > 1 || (value & 0xC0) == 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        }
        out.push_back(value);
        i += run;
    }
}

}  // namespace

ByteBuffer encodePcx(const Picture& picture) {
    if (picture.empty() || picture.width > 65535 || picture.height > 65535) {
        return {};
    }
    const bool trueColour = !picture.indexed();
    const std::size_t planes = trueColour ? 3 : 1;
    const auto width = static_cast<std::size_t>(picture.width);
    const std::size_t bytesPerLine = (width + 1) & ~std::size_t{1};  // even, as readers expect

    ByteBuffer out(kHeaderSize, 0);
    // For the header fields only: appending to out later can move its storage and leave this view
    // dangling.
    const std::span<std::uint8_t> header(out);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    putU16(header, 8, static_cast<std::uint16_t>(picture.width - 1));
    putU16(header, 10, static_cast<std::uint16_t>(picture.height - 1));
    putU16(header, 12, 72);
    putU16(header, 14, 72);
    out[65] = static_cast<std::uint8_t>(planes);
    putU16(header, 66, static_cast<std::uint16_t>(bytesPerLine));
    putU16(header, 68, 1);  // colour, not grey

    // For an odd width the last byte is padding and stays 0, as the pixel loop does not reach it.
    std::vector<std::uint8_t> line(bytesPerLine, 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        for (std::size_t plane = 0; plane < planes; ++plane) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t pixel = y * width + x;
                if (!trueColour) {
                    line[x] = picture.indices[pixel];
                } else {
                    const Rgb c = picture.colours[pixel];
                    line[x] = plane == 0 ? c.r : (plane == 1 ? c.g : c.b);
                }
            }
            appendRunLength(out, line);
        }
    }
    if (!trueColour) {
        out.push_back(0x0C);
        // Short palettes are filled up with black, so that the marker lands 769 bytes from the
        // end, where decodePcx looks for it.
        for (std::size_t i = 0; i < 256; ++i) {
            const Rgb c = i < picture.palette.size() ? picture.palette[i] : Rgb{};
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
        }
    }
    return out;
}

}  // namespace vantor::imaging
