#include "platform/imaging/bmp_reader.h"

#include <bit>
#include <cstdint>

#include "common/byte_reader.h"

namespace vantor::imaging {

namespace {

// Values of the header's compression field that are accepted; others are refused in readLayout.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint64_t kFileHeaderSize = 14;

// One colour component of a bit-field pixel.
struct ChannelMask {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    // Contiguous and non-empty masks only.
    static std::optional<ChannelMask> from(std::uint32_t mask) {
        if (mask == 0) {
            return std::nullopt;
        }
        ChannelMask channel;
        channel.mask = mask;
        channel.shift = std::countr_zero(mask);
        channel.width = std::popcount(mask);
        // Worked out in 64 bits because a full mask has width 32, and shifting a 32-bit one by 32
        // is undefined.
        const std::uint64_t run = (std::uint64_t{1} << channel.width) - 1;
        if ((static_cast<std::uint64_t>(mask) >> channel.shift) != run) {
            return std::nullopt;
        }
        return channel;
    }

    // The component scaled to 8 bits: wider fields keep their top bits, narrower ones repeat
    // their bit pattern so that the full range maps onto 0..255.
    std::uint8_t extract(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask) >> shift;
        // A 10-bit field loses its two lowest bits here, so 1023 becomes 255.
        if (width >= 8) {
            return static_cast<std::uint8_t>(value >> (width - 8));
        }
        std::uint32_t result = 0;
        int filled = 0;
        // Appends copies of the value until at least 8 bits are there; the surplus low bits are
        // dropped below. The 5-bit value 16 grows to 528 with 10 bits filled, and 528 >> 2 is 132;
        // 31 grows to 1023 and gives 255.
        while (filled < 8) {
            result = (result << width) | value;
            filled += width;
        }
        return static_cast<std::uint8_t>(result >> (filled - 8));
    }
};

struct PixelMasks {
    ChannelMask red;
    ChannelMask green;
    ChannelMask blue;
};

// What readLayout has learnt from the headers. The height is positive once the layout is returned,
// with the row direction in topDown; the masks are set only for 16 and 32 bits, the palette only
// up to 8.
struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint64_t pixelOffset = 0;
    PixelMasks masks;
    std::vector<Rgb> palette;
};

// The three masks must each be one run of bits and must not overlap; otherwise there is no result.
std::optional<PixelMasks> masksFrom(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    const auto r = ChannelMask::from(red);
    const auto g = ChannelMask::from(green);
    const auto b = ChannelMask::from(blue);
    if (!r || !g || !b || (red & green) != 0 || (red & blue) != 0 || (green & blue) != 0) {
        return std::nullopt;
    }
    return PixelMasks{*r, *g, *b};
}

bool isWindowsHeaderSize(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// What the information header says, and where the colour table would begin.
struct HeaderFields {
    BmpLayout layout;
    std::uint32_t headerSize = 0;
    std::uint32_t coloursUsed = 0;
    std::uint64_t tableEntrySize = 4;  // 3 in the 12-byte form
    std::uint64_t tableStart = 0;
};

// The file header and either information header form; the size must be one a picture may have.
std::optional<HeaderFields> readHeaders(const ByteReader& in, bool classicOnly) {
    if (!in.contains(0, kFileHeaderSize + 4) || in.u8(0) != 'B' || in.u8(1) != 'M') {
        return std::nullopt;
    }
    HeaderFields fields;
    BmpLayout& layout = fields.layout;
    layout.pixelOffset = in.u32(10);
    fields.headerSize = in.u32(14);
    if (!in.contains(kFileHeaderSize, fields.headerSize)) {
        return std::nullopt;
    }
    fields.tableStart = kFileHeaderSize + fields.headerSize;
    if (fields.headerSize == 12) {
        layout.width = in.u16(18);
        layout.height = in.u16(20);
        layout.bitCount = in.u16(24);
        fields.tableEntrySize = 3;
    } else if (isWindowsHeaderSize(fields.headerSize) &&
               !(classicOnly && fields.headerSize != 40)) {
        layout.width = in.s32(18);
        layout.height = in.s32(22);
        layout.bitCount = in.u16(28);
        layout.compression = in.u32(30);
        fields.coloursUsed = in.u32(46);
    } else {
        return std::nullopt;
    }
    if (layout.height < 0) {
        layout.topDown = true;
        layout.height = -layout.height;
    }
    if (!isPictureSizeAllowed(layout.width, layout.height)) {
        return std::nullopt;
    }
    return fields;
}

// The depth and compression must go together; bit-field masks are read, the default ones set.
bool readPixelFormat(const ByteReader& in, bool classicOnly, HeaderFields& fields) {
    BmpLayout& layout = fields.layout;
    const int bits = layout.bitCount;
    switch (layout.compression) {
        case kRgb:
            if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                return false;
            }
            if (bits == 16) {
                layout.masks = *masksFrom(0x7C00, 0x03E0, 0x001F);
            } else if (bits == 32) {
                layout.masks = *masksFrom(0xFF0000, 0x00FF00, 0x0000FF);
            }
            return true;
        case kRle8:
        case kRle4:
            return !classicOnly && !layout.topDown && bits == (layout.compression == kRle8 ? 8 : 4);
        case kBitFields: {
            if (bits != 16 && bits != 32) {
                return false;
            }
            // The 40-byte header keeps its three masks after itself; the longer ones inside.
            const std::uint64_t maskOffset = kFileHeaderSize + 40;
            if (!in.contains(maskOffset, 12)) {
                return false;
            }
            const auto masks =
                masksFrom(in.u32(maskOffset), in.u32(maskOffset + 4), in.u32(maskOffset + 8));
            if (!masks) {
                return false;
            }
            layout.masks = *masks;
            if (fields.headerSize == 40) {
                fields.tableStart += 12;
            }
            return true;
        }
        default:
            return false;
    }
}

// The colour table of an indexed picture: as many entries as it says and as fit before the
// pixels, the rest black. False when the pixels would begin inside the headers or past the end.
bool readColourTable(const ByteReader& in, HeaderFields& fields) {
    BmpLayout& layout = fields.layout;
    if (layout.pixelOffset < fields.tableStart || layout.pixelOffset > in.size()) {
        return false;
    }
    if (layout.bitCount > 8) {
        return true;
    }
    const std::uint64_t fullTable = std::uint64_t{1} << layout.bitCount;
    std::uint64_t count = fields.coloursUsed == 0
                              ? fullTable
                              : std::min<std::uint64_t>(fields.coloursUsed, fullTable);
    count = std::min(count, (layout.pixelOffset - fields.tableStart) / fields.tableEntrySize);
    if (count == 0) {
        return false;
    }
    layout.palette.assign(static_cast<std::size_t>(fullTable), Rgb{});
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = fields.tableStart + i * fields.tableEntrySize;
        layout.palette[static_cast<std::size_t>(i)] = {in.u8(entry + 2), in.u8(entry + 1),
                                                       in.u8(entry)};
    }
    return true;
}

std::optional<BmpLayout> readLayout(const ByteReader& in, BmpForms forms) {
    const bool classicOnly = forms == BmpForms::uncompressedClassic;
    std::optional<HeaderFields> fields = readHeaders(in, classicOnly);
    if (!fields || !readPixelFormat(in, classicOnly, *fields) || !readColourTable(in, *fields)) {
        return std::nullopt;
    }
    return std::move(fields->layout);
}

// Rows are padded to whole groups of 32 bits: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is
// 3, which makes 12 bytes.
std::uint64_t storedRowLength(const BmpLayout& layout) {
    return ((static_cast<std::uint64_t>(layout.width) *
                 static_cast<std::uint64_t>(layout.bitCount) +
             31) /
            32) *
           4;
}

std::optional<Picture> readUncompressedRows(const ByteReader& in, const BmpLayout& layout) {
    const std::uint64_t rowLength = storedRowLength(layout);
    const auto height = static_cast<std::uint64_t>(layout.height);
    if (!in.contains(layout.pixelOffset, rowLength * height)) {
        return std::nullopt;
    }
    const int bits = layout.bitCount;
    auto picture = bits <= 8 ? makeIndexedPicture(layout.width, layout.height, bits)
                             : makeTrueColourPicture(layout.width, layout.height, bits);
    if (!picture) {
        return std::nullopt;
    }
    if (bits <= 8) {
        picture->palette = layout.palette;
    }
    const auto width = static_cast<std::size_t>(layout.width);
    const Bytes data = in.data();
    for (std::uint64_t stored = 0; stored < height; ++stored) {
        const std::uint64_t y = layout.topDown ? stored : height - 1 - stored;
        const std::size_t rowStart =
            static_cast<std::size_t>(layout.pixelOffset + stored * rowLength);
        const Bytes row = data.subspan(rowStart, static_cast<std::size_t>(rowLength));
        const std::size_t outStart = static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            switch (bits) {
                case 1:
                    picture->indices[outStart + x] =
                        static_cast<std::uint8_t>((row[x / 8] >> (7 - x % 8)) & 1u);
                    break;
                case 4:
                    picture->indices[outStart + x] =
                        static_cast<std::uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15u);
                    break;
                case 8:
                    picture->indices[outStart + x] = row[x];
                    break;
                case 24:
                    picture->colours[outStart + x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
                    break;
                default: {
                    const std::uint32_t pixel =
                        bits == 16 ? loadU16(row.data() + 2 * x) : loadU32(row.data() + 4 * x);
                    picture->colours[outStart + x] = {layout.masks.red.extract(pixel),
                                                      layout.masks.green.extract(pixel),
                                                      layout.masks.blue.extract(pixel)};
                    break;
                }
            }
        }
    }
    return picture;
}

// Run-length rows: pixels the stream skips keep index 0; runs past the row's end are clipped.
// The stream must end with its end-of-bitmap code, or run out exactly after the last row.
std::optional<Picture> readRunLengthRows(const ByteReader& in, const BmpLayout& layout) {
    auto picture = makeIndexedPicture(layout.width, layout.height, layout.bitCount);
    if (!picture) {
        return std::nullopt;
    }
    picture->palette = layout.palette;
    const bool fourBits = layout.compression == kRle4;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    std::int64_t x = 0;
    std::int64_t y = 0;  // stored rows, counted from the bottom
    // Drops pixels outside the picture but still advances x, so a run past the row's end neither
    // wraps into the next row nor writes out of bounds.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height) {
            picture->indices[static_cast<std::size_t>((height - 1 - y) * width + x)] = index;
        }
        ++x;
    };
    std::uint64_t position = layout.pixelOffset;
    while (true) {
        if (!in.contains(position, 2)) {
            // Running out of data is accepted once the last row is full or has been closed by an
            // end-of-line code; sooner than that, the picture is refused.
            const bool finished = y >= height || (y == height - 1 && x >= width);
            if (!finished) {
                return std::nullopt;
            }
            break;
        }
        const std::uint8_t count = in.u8(position);
        const std::uint8_t value = in.u8(position + 1);
        position += 2;
        // A count above 0 repeats the value. With 4 bits its two halves alternate: count 3 with
        // value 0x12 draws 1, 2, 1.
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                put(fourBits ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15u)
                             : value);
            }
            continue;
        }
        // After a count of 0 the second byte is a code: 0 ends the row, 1 ends the bitmap, 2 moves
        // the position, and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!in.contains(position, 2)) {
                return std::nullopt;
            }
            // The two bytes move right and up; the pixels passed over are not written.
            x += in.u8(position);
            y += in.u8(position + 1);
            position += 2;
        } else {
            // Literal data is padded to an even number of bytes: 5 pixels of 4 bits need 3 bytes
            // and occupy 4. The padding has to be skipped too, or the next pair would be read one
            // byte off.
            const std::uint64_t dataBytes = fourBits ? (value + 1u) / 2u : value;
            const std::uint64_t padded = (dataBytes + 1) & ~std::uint64_t{1};
            if (!in.contains(position, padded)) {
                return std::nullopt;
            }
            for (int i = 0; i < value; ++i) {
                const std::uint8_t byte = in.u8(position + (fourBits ? i / 2 : i));
                put(fourBits ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 15u)
                             : byte);
            }
            position += padded;
        }
        // Positions only grow, so a stream that wanders off the picture just stops drawing.
        if (y > height) {
            y = height;
        }
        // Even at the clamped position nothing is drawn until an end-of-line code sets x back to
        // 0.
        if (x > width) {
            x = width;
        }
    }
    return picture;
}

}  // namespace

// The layout has to be accepted first, since both readers take its values as checked. Bit-field
// pictures go to the uncompressed reader, as they differ from plain ones only in their masks.
std::optional<Picture> decodeBmp(Bytes data, BmpForms forms) {
    const ByteReader in(data);
    const auto layout = readLayout(in, forms);
    if (!layout) {
        return std::nullopt;
    }
    if (layout->compression == kRle8 || layout->compression == kRle4) {
        return readRunLengthRows(in, *layout);
    }
    return readUncompressedRows(in, *layout);
}

}  // namespace vantor::imaging
