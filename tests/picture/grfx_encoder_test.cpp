// The GRFX encoder: layout of what it writes, and the "sdf" refusal of everything else.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "picture/grfx_encoder.h"
#include "platform/imaging/bitmap_facility.h"
#include "support/recording_ui.h"

namespace vantor::testing {
namespace {

// A 4-bit BMP file image laid out by hand: stored row i holds the byte (i * 7 + x) & 0xFF at x.
ByteBuffer bmp4(int width, int height, std::size_t tableEntries = 16, int bits = 4) {
    // Stored rows are padded to a multiple of 4 bytes at two pixels per byte: 640 pixels give 320
    // bytes, 642 give 324. The absolute values keep the buffer full size when a case asks for a
    // negative width or height, so just the header fields carry the sign. The stride stays that of
    // a 4-bit image even when bits says 8 or 24.
    const std::size_t row = 4 * ((static_cast<std::size_t>(width < 0 ? -width : width) + 7) / 8);
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    // The 14-byte file header and 40-byte information header come first, then four bytes per table
    // entry; 16 entries put the pixels at 118.
    const std::size_t offset = 54 + 4 * tableEntries;
    ByteBuffer image(offset + row * rows, 0);
    image[0] = 'B';
    image[1] = 'M';
    putU32(image, 2, static_cast<std::uint32_t>(image.size()));
    putU32(image, 10, static_cast<std::uint32_t>(offset));
    putU32(image, 14, 40);
    putU32(image, 18, static_cast<std::uint32_t>(width));
    // The cast keeps the two's complement pattern, so -80 is stored as 0xFFFFFFB0 and reads back
    // as a negative signed height.
    putU32(image, 22, static_cast<std::uint32_t>(height));
    putU16(image, 26, 1);
    putU16(image, 28, static_cast<std::uint16_t>(bits));
    for (std::size_t k = 0; k < tableEntries; ++k) {
        // Each channel follows its own formula, so a swapped channel shows up. Entry 1 is blue 19,
        // green 247, red 5. The low two bits are often set, which makes the encoder's shift by two
        // visible.
        image[54 + 4 * k] = static_cast<std::uint8_t>(k * 16 + 3);       // blue
        image[54 + 4 * k + 1] = static_cast<std::uint8_t>(255 - k * 8);  // green
        image[54 + 4 * k + 2] = static_cast<std::uint8_t>(k * 5);        // red
    }
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t x = 0; x < row; ++x) {
            // The pattern depends on the row as well as the column, so a misplaced row is noticed:
            // row 0 starts with 0 and row 1 with 7. It fills the padding too, so padding copied
            // into the output would not look like zeros.
            image[offset + i * row + x] = static_cast<std::uint8_t>((i * 7 + x) & 0xFF);
        }
    }
    return image;
}

class GrfxEncoder : public ::testing::Test {
  protected:
    RecordingUi platform;
};

TEST_F(GrfxEncoder, WritesTheHeaderPaletteMarkerAndRowsTopRowFirst) {
    struct Case {
        int width, height;
        std::size_t length;
        std::uint8_t size[4];
    };
    for (const Case c : {Case{640, 80, 25686, {0x80, 0x02, 0x50, 0x00}},
                         Case{640, 480, 153686, {0x80, 0x02, 0xE0, 0x01}},
                         Case{642, 3, 86 + 3 * 321, {0x82, 0x02, 0x03, 0x00}},
                         Case{8, 0, 86, {0x08, 0x00, 0x00, 0x00}}}) {
        SCOPED_TRACE(c.width);
        const ByteBuffer input = bmp4(c.width, c.height);
        const ByteBuffer grfx = encodeBmp4ToGrfx(input);
        ASSERT_EQ(grfx.size(), c.length);
        const ByteBuffer head = {
            0x47, 0x52, 0x46, 0x58, 0x01, 0x01, 0x08, 0x00,      0x00,      0x00,      0x00,
            0x00, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, c.size[0], c.size[1], c.size[2], c.size[3],
            0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49,      0x4D,      0x41};
        EXPECT_EQ(ByteBuffer(grfx.begin(), grfx.begin() + 32), head);
        for (std::size_t k = 0; k < 16; ++k) {
            EXPECT_EQ(grfx[32 + 3 * k], input[54 + 4 * k + 2] >> 2);
            EXPECT_EQ(grfx[32 + 3 * k + 1], input[54 + 4 * k + 1] >> 2);
            EXPECT_EQ(grfx[32 + 3 * k + 2], input[54 + 4 * k] >> 2);
        }
        EXPECT_EQ(ByteBuffer(grfx.begin() + 80, grfx.begin() + 86),
                  (ByteBuffer{0x00, 0x00, 'N', 'E', 'W', 'L'}));
        const std::size_t stored = 4 * ((static_cast<std::size_t>(c.width) + 7) / 8);
        const std::size_t out = (static_cast<std::size_t>(c.width) + 1) / 2;
        for (std::size_t r = 0; r < static_cast<std::size_t>(c.height); ++r) {
            const auto from =
                input.begin() + static_cast<std::ptrdiff_t>(118 + (c.height - 1 - r) * stored);
            ASSERT_TRUE(std::equal(from, from + static_cast<std::ptrdiff_t>(out),
                                   grfx.begin() + static_cast<std::ptrdiff_t>(86 + r * out)))
                << "row " << r;
        }
    }
    EXPECT_TRUE(platform.boxes.empty());
}

// An odd width ends each row in a half-used byte: the row keeps it, so the last pixel column stays
// (in its high nibble) and a row takes ceil(W/2) bytes.
TEST_F(GrfxEncoder, AnOddWidthKeepsTheLastPixelColumn) {
    const std::size_t height = 3;
    for (const int width : {1, 7, 9, 641}) {
        SCOPED_TRACE(width);
        ByteBuffer input = bmp4(width, static_cast<int>(height));
        const std::size_t stored = 4 * ((static_cast<std::size_t>(width) + 7) / 8);
        const std::size_t out = (static_cast<std::size_t>(width) + 1) / 2;
        // Stored row i ends in the pixel i + 1, then the unused nibble and the padding.
        for (std::size_t i = 0; i < height; ++i) {
            const std::size_t row = 118 + i * stored;
            input[row + out - 1] = static_cast<std::uint8_t>((i + 1) << 4 | 0x0F);
            std::fill(input.begin() + static_cast<std::ptrdiff_t>(row + out),
                      input.begin() + static_cast<std::ptrdiff_t>(row + stored), 0xEE);
        }
        const ByteBuffer grfx = encodeBmp4ToGrfx(input);
        ASSERT_EQ(grfx.size(), 86 + height * out);
        EXPECT_EQ(ByteReader(grfx).u16(18), width) << "the header states the whole width";
        for (std::size_t r = 0; r < height; ++r) {
            const auto from =
                input.begin() + static_cast<std::ptrdiff_t>(118 + (height - 1 - r) * stored);
            const auto row = grfx.begin() + static_cast<std::ptrdiff_t>(86 + r * out);
            EXPECT_TRUE(std::equal(from, from + static_cast<std::ptrdiff_t>(out), row))
                << "row " << r;
            EXPECT_EQ(row[static_cast<std::ptrdiff_t>(out) - 1] >> 4, static_cast<int>(height - r))
                << "row " << r << " ends in the last pixel of its stored row";
        }
    }
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(GrfxEncoder, PaletteEntriesKeepTheirTopSixBitsInRedGreenBlueOrder) {
    ByteBuffer input = bmp4(640, 80);
    input[54] = 0xFF;  // blue
    input[55] = 0x80;  // green
    input[56] = 0x03;  // red
    input[57] = 0x00;
    input[118] = 0x1F;  // first stored row: the bottom row of the picture
    const ByteBuffer grfx = encodeBmp4ToGrfx(input);
    ASSERT_EQ(grfx.size(), 25686u);
    // Shifting right by two turns red 0x03 into 0x00, green 0x80 into 0x20 and blue 0xFF into
    // 0x3F.
    EXPECT_EQ(ByteBuffer(grfx.begin() + 32, grfx.begin() + 35), (ByteBuffer{0x00, 0x20, 0x3F}));
    EXPECT_EQ(grfx[86 + 79 * 320], 0x1F) << "the bottom row comes last, its nibbles in place";
}

TEST_F(GrfxEncoder, RefusesEverythingElseWithOneSdfBoxAndNothingMore) {
    ByteBuffer trailing = bmp4(640, 80);
    trailing.push_back(0);
    ByteBuffer longHeader = bmp4(640, 80);
    longHeader.insert(longHeader.begin() + 54, 68, 0);  // a 108-byte information header
    putU32(longHeader, 14, 108);
    struct Case {
        const char* what;
        ByteBuffer input;
    };
    const Case cases[] = {
        {"empty", {}},
        {"8 bits", bmp4(640, 80, 16, 8)},
        {"24 bits", bmp4(640, 80, 0, 24)},
        {"bytes after the pixels", trailing},
        {"a colour table of 8 entries", bmp4(640, 80, 8)},
        {"a longer information header", longHeader},
        {"rows stored top-down", bmp4(640, -80)},
        {"negative width", bmp4(-640, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto boxes = platform.boxes.size();
        EXPECT_TRUE(encodeBmp4ToGrfx(c.input).empty());
        ASSERT_EQ(platform.boxes.size(), boxes + 1);
        EXPECT_EQ(platform.boxes.back(), (RecordingUi::Box{"sdf", MB_OK, "信息："}));
    }
    EXPECT_TRUE(platform.statusLines.empty()) << "the encoder adds no status line";
}

TEST_F(GrfxEncoder, TakesTheFourBitImageThatTheBitmapFacilitySaves) {
    imaging::Bitmap bitmap;
    ASSERT_TRUE(imaging::loadBitmapFromBytes(bitmap, bmp4(640, 80)));
    const ByteBuffer saved = imaging::saveBitmapToBytes(imaging::convertBitmapDepth(bitmap, 4));
    const ByteBuffer grfx = encodeBmp4ToGrfx(saved);
    EXPECT_EQ(grfx.size(), 25686u);
    EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
}  // namespace vantor::testing
