/*
 * Lays out a whole BMP image in one zero-filled buffer whose size is worked out before anything is
 * written. encodeBmp checks the depth, derives the row length and the pixel offset, writes the
 * header fields and the colour table, then hands storeRow one row-sized slice at a time. The zero
 * fill matters: header fields left unwritten, row padding and the fourth byte of 32-bit pixels all
 * rely on it.
 */
#include "platform/imaging/bmp_writer.h"

#include "common/byte_reader.h"

namespace vantor::imaging {

// Rounds the row's bits up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32
// = 3 words, so 12 bytes for 9 bytes of colour.
std::size_t bmpRowLength(int width, int bitDepth) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitDepth) + 31) / 32 * 4;
}

namespace {

// The row must arrive zeroed, because the 1- and 4-bit cases OR their pixels into bytes shared
// with neighbours.
void storeRow(const Picture& picture, std::size_t y, std::span<std::uint8_t> row) {
    const auto width = static_cast<std::size_t>(picture.width);
    const std::size_t start = y * width;
    for (std::size_t x = 0; x < width; ++x) {
        switch (picture.bitDepth) {
            case 1:
                // The leftmost pixel takes the highest bit: x = 10 lands in byte 1, shifted left
                // by 5.
                row[x / 8] = static_cast<std::uint8_t>(
                    row[x / 8] | ((picture.indices[start + x] & 1u) << (7 - x % 8)));
                break;
            case 4:
                row[x / 2] = static_cast<std::uint8_t>(
                    row[x / 2] | ((picture.indices[start + x] & 15u) << (x % 2 == 0 ? 4 : 0)));
                break;
            case 8:
                row[x] = picture.indices[start + x];
                break;
            case 16: {
                const Rgb c = picture.colours[start + x];
                // Keeps the top five bits of each component: (255, 128, 0) becomes 31, 16, 0 and
                // is stored as 0x7E00.
                putU16(row, 2 * x,
                       static_cast<std::uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) |
                                                  (c.b >> 3)));
                break;
            }
            default: {
                const Rgb c = picture.colours[start + x];
                const std::size_t step = picture.bitDepth == 24 ? 3 : 4;
                row[step * x] = c.b;
                row[step * x + 1] = c.g;
                row[step * x + 2] = c.r;
                break;
            }
        }
    }
}

}  // namespace

// A depth outside the six listed here also gives an empty buffer.
ByteBuffer encodeBmp(const Picture& picture) {
    const int bits = picture.bitDepth;
    if (picture.empty() ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return {};
    }
    const std::size_t tableEntries = picture.indexed() ? std::size_t{1} << bits : 0;
    const std::size_t rowLength = bmpRowLength(picture.width, bits);
    const auto height = static_cast<std::size_t>(picture.height);
    const std::size_t pixelOffset = kBmpHeadersSize + 4 * tableEntries;
    const std::size_t pixelBytes = rowLength * height;
    ByteBuffer out(pixelOffset + pixelBytes, 0);
    const std::span<std::uint8_t> bytes(out);

    out[0] = 'B';
    out[1] = 'M';
    putU32(bytes, 2, static_cast<std::uint32_t>(out.size()));
    putU32(bytes, 10, static_cast<std::uint32_t>(pixelOffset));
    putU32(bytes, 14, 40);
    putU32(bytes, 18, static_cast<std::uint32_t>(picture.width));
    putU32(bytes, 22, static_cast<std::uint32_t>(picture.height));
    putU16(bytes, 26, 1);
    putU16(bytes, 28, static_cast<std::uint16_t>(bits));
    putU32(bytes, 30, 0);  // BI_RGB
    putU32(bytes, 34, static_cast<std::uint32_t>(pixelBytes));
    putU32(bytes, 46, static_cast<std::uint32_t>(tableEntries));

    for (std::size_t i = 0; i < tableEntries; ++i) {
        // The table has 2^bits entries whatever the palette's size, so a short palette is filled
        // up with default colours.
        const Rgb c = i < picture.palette.size() ? picture.palette[i] : Rgb{};
        out[kBmpHeadersSize + 4 * i] = c.b;
        out[kBmpHeadersSize + 4 * i + 1] = c.g;
        out[kBmpHeadersSize + 4 * i + 2] = c.r;
    }
    for (std::size_t stored = 0; stored < height; ++stored) {
        // Stored row 0 is the picture's last row, as a positive height in the header means
        // bottom-up.
        storeRow(picture, height - 1 - stored,
                 bytes.subspan(pixelOffset + stored * rowLength, rowLength));
    }
    return out;
}

}  // namespace vantor::imaging
