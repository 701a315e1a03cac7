/*
 * Decodes a PCX buffer in steps: the header is checked and reduced to a layout, a blank picture of
 * matching depth is made, the palette is filled in, and then each scan line is unpacked and turned
 * into indices or colours. The layout has to be checked first, because the later steps cut the
 * buffer and size the line buffer by it. A failure at any step gives no picture, even when some
 * lines were already decoded.
 */
#include "platform/imaging/pcx_reader.h"

#include <cstdint>
#include <vector>

#include "common/byte_reader.h"

namespace vantor::imaging {

namespace {

constexpr std::uint64_t kHeaderSize = 128;
constexpr std::uint64_t kPaletteBlockSize = 769;  // the 0x0C marker and 256 entries of 3 bytes

// Header values as checked by readLayout. bytesPerLine counts one plane, so a full scan line takes
// bytesPerLine * planes bytes.
struct PcxLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    std::uint64_t bytesPerLine = 0;
    bool runLength = true;
};

bool isReadableForm(int bits, int planes) {
    if (bits == 1) {
        return planes >= 1 && planes <= 4;
    }
    if (bits == 2 || bits == 4) {
        return planes == 1;
    }
    return bits == 8 && (planes == 1 || planes == 3 || planes == 4);
}

std::optional<PcxLayout> readLayout(const ByteReader& in) {
    // The length test stands first so that the header reads after it stay inside the buffer.
    if (!in.contains(0, kHeaderSize) || in.u8(0) != 0x0A || in.u8(1) > 5 || in.u8(1) == 1 ||
        in.u8(2) > 1) {
        return std::nullopt;
    }
    PcxLayout layout;
    layout.runLength = in.u8(2) == 1;
    layout.bitsPerPixel = in.u8(3);
    layout.planes = in.u8(65);
    layout.bytesPerLine = in.u16(66);
    const std::int64_t xMin = in.u16(4);
    const std::int64_t yMin = in.u16(6);
    const std::int64_t xMax = in.u16(8);
    const std::int64_t yMax = in.u16(10);
    // Both corners are inclusive, so 0 to 639 is 640 pixels. Signed arithmetic lets reversed
    // corners come out as zero or less, which isPictureSizeAllowed refuses.
    layout.width = xMax - xMin + 1;
    layout.height = yMax - yMin + 1;
    if (!isReadableForm(layout.bitsPerPixel, layout.planes) ||
        !isPictureSizeAllowed(layout.width, layout.height)) {
        return std::nullopt;
    }
    // A 1-bit line of 100 pixels passes with 13 bytes (104 bits) and is refused with 12 (96 bits).
    // This keeps the pixel loop's reads of a plane inside that plane's part of the line buffer.
    const auto bitsPerLine =
        static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitsPerPixel);
    if (layout.bytesPerLine * 8 < bitsPerLine) {
        return std::nullopt;
    }
    return layout;
}

// Unpacks the run-length stream one scan line (all planes) at a time; a run may carry on into
// the next line. Fails when the stream ends before the line is full.
class ScanLineSource {
  public:
    ScanLineSource(Bytes stream, bool runLength) : stream_(stream), runLength_(runLength) {}

    bool fill(std::vector<std::uint8_t>& line) {
        std::size_t filled = 0;
        while (filled < line.size()) {
            if (pending_ == 0) {
                if (position_ >= stream_.size()) {
                    return false;
                }
                const std::uint8_t byte = stream_[position_++];
                // Both top bits set mark a count byte: 0xC5 0x20 stands for five bytes of 0x20. A
                // count of zero (0xC0) adds nothing and the loop reads on.
                if (runLength_ && (byte & 0xC0) == 0xC0) {
                    if (position_ >= stream_.size()) {
                        return false;
                    }
                    pending_ = byte & 0x3Fu;
                    value_ = stream_[position_++];
                } else {
                    pending_ = 1;
                    value_ = byte;
                }
            }
            // The rest of a run stays in pending_ for the next call: a run of 10 with 4 bytes free
            // writes 4 and carries 6 over.
            const std::size_t take = std::min(pending_, line.size() - filled);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), take, value_);
            filled += take;
            pending_ -= take;
        }
        return true;
    }

  private:
    Bytes stream_;
    bool runLength_;
    std::size_t position_ = 0;
    std::size_t pending_ = 0;
    std::uint8_t value_ = 0;
};

std::optional<Picture> makeTarget(const PcxLayout& layout) {
    if (layout.bitsPerPixel == 8 && layout.planes >= 3) {
        return makeTrueColourPicture(layout.width, layout.height, 24);
    }
    // Pictures have no 2-bit depth, so 2-bit pixels and 1-bit pixels in two to four planes are
    // held at depth 4, whose 16 entries cover their indices.
    const int depth =
        layout.bitsPerPixel == 8 ? 8 : (layout.planes == 1 && layout.bitsPerPixel == 1 ? 1 : 4);
    return makeIndexedPicture(layout.width, layout.height, depth);
}

}  // namespace

std::optional<Picture> decodePcx(Bytes data) {
    const ByteReader in(data);
    const auto layout = readLayout(in);
    if (!layout) {
        return std::nullopt;
    }
    auto picture = makeTarget(*layout);
    if (!picture) {
        return std::nullopt;
    }

    Bytes stream = data.subspan(kHeaderSize);
    const bool paletteAtEnd = layout->bitsPerPixel == 8 && layout->planes == 1;
    if (paletteAtEnd) {
        // With this length the header and the palette block cannot overlap, so the cut below never
        // asks for a negative size.
        if (data.size() < kHeaderSize + kPaletteBlockSize ||
            data[data.size() - kPaletteBlockSize] != 0x0C) {
            return std::nullopt;
        }
        const std::size_t start = data.size() - kPaletteBlockSize + 1;
        for (std::size_t i = 0; i < 256; ++i) {
            picture->palette[i] = {data[start + 3 * i], data[start + 3 * i + 1],
                                   data[start + 3 * i + 2]};
        }
        // Without the cut, a stream that ends early would take palette bytes for pixels.
        stream = stream.first(stream.size() - kPaletteBlockSize);
    } else if (picture->indexed()) {
        // At most 16 entries, which lie at offsets 16 to 63 of the header.
        const std::size_t entries = picture->palette.size();
        for (std::size_t i = 0; i < entries; ++i) {
            picture->palette[i] = {in.u8(16 + 3 * i), in.u8(17 + 3 * i), in.u8(18 + 3 * i)};
        }
        // Many writers of black-and-white pictures leave the header palette blank.
        if (picture->bitDepth == 1 && picture->palette[0] == picture->palette[1]) {
            picture->palette[0] = {0, 0, 0};
            picture->palette[1] = {255, 255, 255};
        }
    }

    const auto width = static_cast<std::size_t>(layout->width);
    const auto planes = static_cast<std::size_t>(layout->planes);
    const auto bytesPerLine = static_cast<std::size_t>(layout->bytesPerLine);
    const int bits = layout->bitsPerPixel;
    std::vector<std::uint8_t> line(bytesPerLine * planes);
    ScanLineSource source(stream, layout->runLength);
    for (std::size_t y = 0; y < static_cast<std::size_t>(layout->height); ++y) {
        if (!source.fill(line)) {
            return std::nullopt;
        }
        const std::size_t outStart = y * width;
        for (std::size_t x = 0; x < width; ++x) {
            // A fourth plane is unpacked with the line, but its bytes are not used.
            if (bits == 8 && planes >= 3) {
                picture->colours[outStart + x] = {line[x], line[bytesPerLine + x],
                                                  line[2 * bytesPerLine + x]};
            } else if (bits == 8) {
                picture->indices[outStart + x] = line[x];
            } else if (bits == 1) {
                unsigned index = 0;
                // Plane p supplies bit p of the index. Pixel 10 sits in byte 1 at shift 5; if
                // planes 0 and 2 have that bit set, the index is 5.
                for (std::size_t p = 0; p < planes; ++p) {
                    index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << p;
                }
                picture->indices[outStart + x] = static_cast<std::uint8_t>(index);
            } else {
                const std::size_t perByte = 8 / static_cast<std::size_t>(bits);
                // The leftmost pixel takes the highest bits: at 2 bits, pixel 5 is in byte 1 at
                // shift 8 - 2 * 2 = 4.
                const unsigned shift = static_cast<unsigned>(8 - bits * (1 + x % perByte));
                const unsigned mask = (1u << bits) - 1;
                picture->indices[outStart + x] =
                    static_cast<std::uint8_t>((line[x / perByte] >> shift) & mask);
            }
        }
    }
    return picture;
}

}  // namespace vantor::imaging
