// The bitmap facility: what it loads and refuses, the depth conversions, the 16-colour mapping,
// and the exact layout of the 4-bit BMP it saves.
#include "platform/imaging/bitmap_facility.h"

#include <gtest/gtest.h>

#include <set>

#include "common/byte_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/sixteen_colours.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// Pixels are filled row by row, repeating the colours when there are more pixels than colours. The
// list must not be empty, because its size is the divisor.
Bitmap bitmapOfColours(int width, int height, const std::vector<Rgb>& colours) {
    Bitmap bitmap{*makeTrueColourPicture(width, height, 24)};
    for (std::size_t i = 0; i < bitmap.picture.pixelCount(); ++i) {
        bitmap.picture.colours[i] = colours[i % colours.size()];
    }
    return bitmap;
}

TEST(BitmapFacility, LoadsWholeUncompressedBmpsOnly) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> output;
        bool loads;
        int depth;
    };
    // The ImageMagick prefix picks the header form. BMP2 and BMP3 load at depths 1, 4, 8 and 24
    // when uncompressed; run-length data, the plain BMP form and other formats are refused. A
    // refused case expects depth 0.
    const Case cases[] = {
        {{"-type", "TrueColor", "-compress", "none", "BMP3:"}, true, 24},
        {{"-colors", "100", "-compress", "none", "BMP3:"}, true, 8},
        {{"-colors", "16", "-compress", "none", "BMP3:"}, true, 4},
        {{"-monochrome", "-compress", "none", "BMP3:"}, true, 1},
        {{"-type", "TrueColor", "BMP2:"}, true, 24},
        {{"-colors", "100", "-compress", "RLE", "BMP3:"}, false, 0},
        {{"-type", "TrueColor", "BMP:"}, false, 0},
        {{"JPEG:"}, false, 0},
        {{"PCX:"}, false, 0},
    };
    for (const Case& c : cases) {
        // The file is named .bmp whatever it contains, so a refusal rests on the bytes.
        const Text path = folder.file("made.bmp");
        testing::drawWithImageMagick(testing::plasmaSource(19, 11), c.output, path);
        // The bitmap starts with a picture in it, so a refused load has to clear it and not merely
        // leave it alone.
        Bitmap bitmap{*makeIndexedPicture(3, 3, 8)};  // something to be replaced
        EXPECT_EQ(loadBitmapFromBytes(bitmap, testing::readBytes(path)), c.loads) << c.output[0];
        EXPECT_EQ(bitmap.empty(), !c.loads) << c.output[0];
        EXPECT_EQ(getBitmapBitDepth(bitmap), c.depth) << c.output[0];
        if (c.loads) {
            // The pixels are compared with those of an independent decoder, so a mistake shared by
            // this project's reader and writer would not go unnoticed.
            EXPECT_EQ(testing::rgbBytesOf(bitmap.picture),
                      testing::decodeWithImageMagick(path, folder));
        }
    }
    Bitmap bitmap;
    EXPECT_FALSE(loadBitmapFromBytes(bitmap, {}));
    EXPECT_TRUE(bitmap.empty());
}

TEST(BitmapFacility, LoadsThirtyTwoBitBmpsWithTheClassicHeader) {
    Picture picture = *makeTrueColourPicture(3, 2, 32);
    picture.colours = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}, {0, 0, 0}, {9, 9, 9}};
    const ByteBuffer bmp = encodeBmp(picture);
    // Offset 14 holds the information header's length. It is checked first, so that the test is
    // known to exercise the 40-byte form.
    ASSERT_EQ(ByteReader(bmp).u32(14), 40u);
    Bitmap bitmap;
    EXPECT_TRUE(loadBitmapFromBytes(bitmap, bmp));
    EXPECT_EQ(getBitmapBitDepth(bitmap), 32);
    // The colours are compared in picture order, so both the row order and the channel order must
    // survive the round trip.
    EXPECT_EQ(bitmap.picture.colours, picture.colours);
}

TEST(BitmapFacility, LoadsBmpFilesOfEveryFormIncludingRunLength) {
    TempFolder folder;
    const Text path = folder.file("made.bmp");
    testing::drawWithImageMagick(testing::plasmaSource(19, 11),
                                 {"-colors", "100", "-compress", "RLE", "BMP3:"}, path);
    Bitmap bitmap;
    // The loader for files accepts the run-length form that the loader for bytes refuses, and the
    // pixels come out at 8 bits.
    EXPECT_TRUE(loadBitmapFile(bitmap, path));
    EXPECT_EQ(getBitmapBitDepth(bitmap), 8);
    EXPECT_EQ(testing::rgbBytesOf(bitmap.picture), testing::decodeWithImageMagick(path, folder));

    const Text jpeg = folder.file("photo.bmp");
    testing::drawWithImageMagick(testing::plasmaSource(19, 11), {"JPEG:"}, jpeg);
    // The bitmap still holds the picture loaded above, so the failure must also empty it.
    EXPECT_FALSE(loadBitmapFile(bitmap, jpeg));
    EXPECT_TRUE(bitmap.empty());
    EXPECT_FALSE(loadBitmapFile(bitmap, folder.file("missing.bmp")));
}

TEST(BitmapFacility, EmptyBitmapsConvertAndSaveToEmptyResults) {
    const Bitmap empty;
    EXPECT_EQ(getBitmapBitDepth(empty), 0);
    for (const int depth : {4, 8, 24}) {
        // An empty bitmap gives an empty result even for the depths that can be converted to.
        EXPECT_TRUE(convertBitmapDepth(empty, depth).empty()) << depth;
    }
    EXPECT_TRUE(saveBitmapToBytes(empty).empty());
    // Depths the facility does not convert to give empty bitmaps as well.
    const Bitmap some = bitmapOfColours(4, 4, {{1, 2, 3}});
    for (const int depth : {1, 2, 16, 32}) {
        EXPECT_TRUE(convertBitmapDepth(some, depth).empty()) << depth;
    }
}

TEST(SixteenColourMapping, KeepsTableColoursAndTakesTheLowerIndexOnATie) {
    // The sixteen table colours come first, so pixel i must map to index i, and the colours under
    // test follow from pixel 16 on.
    std::vector<Rgb> colours(kSixteenColourTable.begin(), kSixteenColourTable.end());
    struct Mapped {
        Rgb colour;
        std::uint8_t index;
    };
    // For 0x40 the distance is 64 both to 0x00 and to 0x80, a tie, so the lower index wins. For
    // 0xC0 it is 64 to 0x80 but 63 to 0xFF, so red is nearer. The entries without a remark are
    // clear cases with no tie.
    const Mapped expected[] = {
        {{0x40, 0x00, 0x00}, 0},  // as far from black (0) as from dark red (1)
        {{0x40, 0x40, 0x00}, 0},  // as far from black (0) as from 1 and from 3
        {{0x80, 0x40, 0x00}, 1},  // as far from dark red (1) as from olive (3)
        {{0x40, 0x40, 0x40}, 0},  // as far from black (0) as from dark grey (7)
        {{0xA0, 0xA0, 0xA0}, 7},  // as far from dark grey (7) as from light grey (8)
        {{0xC0, 0x00, 0x00}, 9},  // one level nearer red (9) than dark red (1)
        {{0xE0, 0xE0, 0xE0}, 15}, {{0xF0, 0x10, 0x10}, 9},
        {{0x10, 0x20, 0x90}, 4},  {{0x20, 0xF0, 0xF0}, 14},
    };
    for (const Mapped& m : expected) {
        colours.push_back(m.colour);
    }
    // The picture is one row of 16 + 10 = 26 pixels, so a pixel's position is also its place in
    // the list.
    const Bitmap source = bitmapOfColours(static_cast<int>(colours.size()), 1, colours);
    const Bitmap four = convertBitmapDepth(source, 4);
    ASSERT_EQ(getBitmapBitDepth(four), 4);
    ASSERT_EQ(four.picture.palette.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(four.picture.palette[i], kSixteenColourTable[i]);
        EXPECT_EQ(four.picture.indices[i], i) << "table colour " << i << " is kept";
    }
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(four.picture.indices[16 + i], expected[i].index) << i;
    }
}

TEST(SixteenColourMapping, DropsTheOwnTableOfAFourBitBitmapOnceWidened) {
    // A 4-bit bitmap with a table of its own keeps it when converted to 4 bits (a copy), and is
    // brought onto the fixed table by way of 24 bits.
    Bitmap own{*makeIndexedPicture(2, 1, 4)};
    own.picture.palette[0] = {0x11, 0x22, 0x33};
    own.picture.palette[1] = {0xFE, 0x01, 0x02};
    own.picture.indices = {0, 1};
    // Asking for the depth a bitmap already has does not map anything, so the odd colours stay in
    // the table.
    EXPECT_EQ(convertBitmapDepth(own, 4).picture.palette, own.picture.palette);
    const Bitmap fixed = convertBitmapDepth(convertBitmapDepth(own, 24), 4);
    EXPECT_EQ(fixed.picture.palette[0], kSixteenColourTable[0]);
    // The first colour is nearest to black and the second is almost pure red, so after the mapping
    // they become the indices 0 and 9.
    EXPECT_EQ(fixed.picture.indices, (std::vector<std::uint8_t>{0, 9}));
}

TEST(FourBitBmp, HasTheExactLayoutTheGrfxEncoderReads) {
    TempFolder folder;
    // The widths cover the padding cases. 640 and 8 fill their rows of 320 and 4 bytes completely;
    // 13 uses 7 bytes of 8, and 1 uses 1 byte of 4.
    for (const int width : {640, 13, 8, 1}) {
        const int height = width == 640 ? 80 : 3;
        std::vector<Rgb> colours;
        for (int i = 0; i < width * height; ++i) {
            // i / width is the row number, so each row is shifted against the one before. The step
            // 7 shares no factor with 16, so the indices run through the whole table. Table
            // colours keep their index in the conversion, which makes the stored nibbles
            // predictable below.
            colours.push_back(kSixteenColourTable[(i * 7 + i / width) % 16]);
        }
        const Bitmap four = convertBitmapDepth(bitmapOfColours(width, height, colours), 4);
        const ByteBuffer bmp = saveBitmapToBytes(four);
        const std::size_t row = 4 * ((static_cast<std::size_t>(width) + 7) / 8);
        // 54 header bytes and 16 * 4 = 64 table bytes come before the pixels, which therefore
        // start at 118.
        ASSERT_EQ(bmp.size(), 54 + 64 + row * height) << width;
        const ByteReader in(bmp);
        EXPECT_EQ(in.u8(0), 'B');
        EXPECT_EQ(in.u8(1), 'M');
        EXPECT_EQ(in.u32(2), bmp.size());
        EXPECT_EQ(in.u32(10), 118u);
        EXPECT_EQ(in.u32(14), 40u);
        EXPECT_EQ(in.s32(18), width);
        EXPECT_EQ(in.s32(22), height) << "positive: rows bottom-up";
        EXPECT_EQ(in.u16(26), 1);
        EXPECT_EQ(in.u16(28), 4);
        // Compression 0 marks plain, uncompressed rows.
        EXPECT_EQ(in.u32(30), 0u);
        for (std::size_t k = 0; k < 16; ++k) {
            const Rgb c = kSixteenColourTable[k];
            // Table entries are stored blue first, with a fourth byte of zero.
            EXPECT_EQ(ByteBuffer(bmp.begin() + 54 + 4 * k, bmp.begin() + 58 + 4 * k),
                      (ByteBuffer{c.b, c.g, c.r, 0}))
                << k;
        }
        for (int y = 0; y < height; ++y) {
            // Rows are stored bottom-up, so picture row 0 is the last one in the file.
            const std::size_t stored = 118 + (height - 1 - y) * row;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t byte = bmp[stored + x / 2];
                // The left pixel of a pair is in the high four bits: a byte 0x07 holds index 0 and
                // then index 7.
                const int index = x % 2 == 0 ? byte >> 4 : byte & 15;
                ASSERT_EQ(index, ((y * width + x) * 7 + y) % 16) << x << "," << y;
            }
            // Padding starts after the last byte that holds a pixel. At width 13 that is byte 7,
            // because 13 pixels take up bytes 0 to 6.
            for (std::size_t pad = (width + 1) / 2; pad < row; ++pad) {
                EXPECT_EQ(bmp[stored + pad], 0) << "padding is zero";
            }
        }
        const Text path = folder.file("four.bmp");
        testing::writeBytes(path, bmp);
        // Netpbm reads the same file as a second opinion, which checks the layout without relying
        // on this project's reader.
        EXPECT_EQ(testing::decodeWithNetpbm("bmptopnm", path, folder),
                  testing::rgbBytesOf(four.picture));
    }
}

TEST(BitmapFacility, ConvertsTo24And8BitsWithTheSamePixels) {
    TempFolder folder;
    const Text path = folder.file("made.bmp");
    testing::drawWithImageMagick(testing::plasmaSource(64, 40),
                                 {"-type", "TrueColor", "-compress", "none", "BMP3:"}, path);
    Bitmap source;
    ASSERT_TRUE(loadBitmapFromBytes(source, testing::readBytes(path)));
    const ByteBuffer original = testing::rgbBytesOf(source.picture);

    const Bitmap same = convertBitmapDepth(source, 24);
    EXPECT_EQ(testing::rgbBytesOf(same.picture), original);

    const Bitmap eight = convertBitmapDepth(source, 8);
    ASSERT_EQ(getBitmapBitDepth(eight), 8);
    const ByteBuffer saved = saveBitmapToBytes(eight);
    // The table has 256 entries of 4 bytes, which is 1024. Rows of 64 bytes need no padding, so
    // the total is 54 + 1024 + 2560 = 3638.
    EXPECT_EQ(saved.size(), 54 + 1024 + bmpRowLength(64, 8) * 40);
    // Going from 24 to 8 bits may lose colours, so the result only has to be close: more than 30
    // dB against the original.
    EXPECT_GT(testing::peakSignalToNoise(testing::rgbBytesOf(eight.picture), original), 30.0);
    const Text eightPath = folder.file("eight.bmp");
    testing::writeBytes(eightPath, saved);
    EXPECT_EQ(testing::decodeWithImageMagick(eightPath, folder),
              testing::rgbBytesOf(eight.picture));

    // Back to 24 bits: the 8-bit colours exactly.
    EXPECT_EQ(testing::rgbBytesOf(convertBitmapDepth(eight, 24).picture),
              testing::rgbBytesOf(eight.picture));
    // A picture of few colours loses none of them at 8 bits.
    const std::vector<Rgb> few = {{1, 2, 3}, {250, 0, 7}, {9, 99, 199}};
    // Three colours fit easily into 256 table entries, so an exact match is required here and not
    // just a close one.
    const Bitmap fewEight = convertBitmapDepth(bitmapOfColours(9, 9, few), 8);
    EXPECT_EQ(testing::rgbBytesOf(fewEight.picture),
              testing::rgbBytesOf(bitmapOfColours(9, 9, few).picture));
    // 1- and 4-bit bitmaps keep their indices and table at 8 bits.
    Bitmap mono{*makeIndexedPicture(5, 1, 1)};
    // The two colours are neither black nor white, so replacing the table with a standard one
    // would be noticed.
    mono.picture.palette = {{10, 20, 30}, {200, 100, 0}};
    mono.picture.indices = {0, 1, 1, 0, 1};
    const Bitmap widened = convertBitmapDepth(mono, 8);
    // Widening copies the index of each pixel, so the entries 0 and 1 keep their places in the
    // larger table.
    EXPECT_EQ(widened.picture.indices, mono.picture.indices);
    EXPECT_EQ(widened.picture.palette[1], (Rgb{200, 100, 0}));
}

}  // namespace
}  // namespace vantor::imaging
