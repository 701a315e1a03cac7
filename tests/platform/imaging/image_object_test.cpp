// The image-object library: loading by content or by format code, raising and lowering the
// depth in place, and the BMP and PCX it writes.
#include "platform/imaging/image_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/byte_reader.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/colour_quantizer.h"
#include "platform/imaging/depth_change.h"
#include "platform/imaging/pcx_reader.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// Takes CxImage objects from loading or decoding, through changes of depth made in place, to
// encoding and saving, and compares their pixels with a known Picture or with ImageMagick's and
// netpbm's reading of the same file. The depth tests put a Picture into an object through imageOf,
// which goes by way of a BMP, so they depend on the BMP writer and reader too. distinctColours
// packs the three components of each pixel into one number, so the size of its set is the count of
// colours in use, not the length of the palette.
std::set<std::uint32_t> distinctColours(const Picture& picture) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const Rgb c = picture.colourAt(i);
        colours.insert((c.r << 16) | (c.g << 8) | c.b);
    }
    return colours;
}

TEST(ImageObject, LoadsByContentOrByFormatCode) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<std::string> output;
        std::int16_t depth;
        bool asBmp;  // read with code 1
        bool asPcx;  // read with code 8
    };
    // The expected depth follows the stored form: 16 colours fit 4 bits, 60 need 8, a grey JPEG
    // gives 8 and a colour one 24. The JPEG rows are false for both codes, since neither names
    // their format.
    const Case cases[] = {
        {"a.bmp", {"-type", "TrueColor", "-compress", "none", "BMP3:"}, 24, true, false},
        {"b.bmp", {"-colors", "16", "-compress", "none", "BMP3:"}, 4, true, false},
        {"c.bmp", {"-monochrome", "-compress", "none", "BMP3:"}, 1, true, false},
        {"d.bmp", {"-colors", "60", "-compress", "RLE", "BMP3:"}, 8, true, false},
        {"e.jpg", {"JPEG:"}, 24, false, false},
        {"f.jpg", {"-colorspace", "Gray", "JPEG:"}, 8, false, false},
        {"g.pcx", {"-colors", "100", "PCX:"}, 8, false, true},
        {"h.bmp", {"PCX:"}, 24, false, true},  // a PCX behind a BMP name
    };
    for (const Case& c : cases) {
        const Text path = folder.file(c.name);
        testing::drawWithImageMagick(testing::plasmaSource(21, 13), c.output, path);
        const ByteBuffer bytes = testing::readBytes(path);
        CxImage image;
        EXPECT_TRUE(loadImageFile(image, path, kImageFormatFromContent)) << c.name;
        EXPECT_EQ(getImageBitDepth(image), c.depth) << c.name;
        // One step of difference is allowed because two JPEG decoders may round differently.
        EXPECT_LE(testing::largestDifference(testing::rgbBytesOf(image.picture()),
                                             testing::decodeWithImageMagick(path, folder)),
                  1)
            << c.name;
        // One object takes all three decodes in turn, so its final state is that of the PCX
        // attempt. For a BMP the earlier calls fill it and the last, failing one must empty it
        // again.
        CxImage other;
        EXPECT_TRUE(decodeImageFromBytes(other, bytes, kImageFormatFromContent)) << c.name;
        EXPECT_EQ(decodeImageFromBytes(other, bytes, kImageFormatBmp), c.asBmp) << c.name;
        EXPECT_EQ(decodeImageFromBytes(other, bytes, kImageFormatPcx), c.asPcx) << c.name;
        EXPECT_EQ(other.isValid(), c.asPcx) << "a failed decode leaves the object empty";
    }
    CxImage image;
    EXPECT_FALSE(loadImageFile(image, folder.file("missing.bmp"), kImageFormatFromContent));
    EXPECT_FALSE(decodeImageFromBytes(image, {}, kImageFormatFromContent));
    // A depth of 0 marks an object that holds no picture.
    EXPECT_EQ(getImageBitDepth(image), 0);
}

// An object holding the picture, by way of the BMP it makes.
CxImage imageOf(const Picture& picture) {
    CxImage image;
    // The BMP keeps the depth, so a 1-bit picture gives a 1-bit object. A failure is only recorded
    // here, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(decodeImageFromBytes(image, encodeBmp(picture), kImageFormatBmp));
    return image;
}

// Nine pixels of one bit do not fit one byte, so rows end inside a second byte. All six palette
// components differ, so swapped entries or swapped channels change the result. Every third pixel,
// from the first on, has index 1.
Picture monoPicture() {
    Picture mono = *makeIndexedPicture(9, 4, 1);
    mono.palette = {{3, 4, 5}, {200, 201, 202}};
    for (std::size_t i = 0; i < mono.pixelCount(); ++i) {
        mono.indices[i] = static_cast<std::uint8_t>(i % 3 == 0);
    }
    return mono;
}

// The file name is fixed, so a second call with the same folder overwrites the first picture; the
// returned Picture no longer needs the file.
Picture plasmaPicture(const TempFolder& folder, int width, int height) {
    const Text path = folder.file("plasma.bmp");
    testing::drawWithImageMagick(testing::plasmaSource(width, height),
                                 {"-type", "TrueColor", "-compress", "none", "BMP3:"}, path);
    return *decodeBmp(testing::readBytes(path));
}

TEST(ImageObject, RaisesDepthKeepingEveryPixel) {
    const Picture mono = monoPicture();
    const ByteBuffer original = testing::rgbBytesOf(mono);
    // The list begins with the depth the object already has, which counts as success.
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        CxImage image = imageOf(mono);
        ASSERT_EQ(getImageBitDepth(image), 1);
        EXPECT_TRUE(increaseImageBitDepth(image, depth)) << depth;
        EXPECT_EQ(getImageBitDepth(image), depth);
        // Five bits give 32 levels for 256 values, so 16 bits cannot keep these colours exactly
        // and the expectation goes through the same reduction. At the other depths the pixels must
        // be unchanged.
        const ByteBuffer expected =
            depth == 16 ? testing::rgbBytesOf(convertToTrueColour(mono, 16)) : original;
        EXPECT_EQ(testing::rgbBytesOf(image.picture()), expected) << depth;
        if (depth <= 8) {
            EXPECT_EQ(image.picture().indices, mono.indices) << "indices are kept";
        }
        // Its BMP says so too.
        ByteBuffer bmp;
        ASSERT_TRUE(encodeImageToBytes(image, bmp, kImageFormatBmp));
        // Offset 28 is the bit count: 14 bytes of file header and 14 into the info header.
        EXPECT_EQ(ByteReader(bmp).u16(28), depth);
        EXPECT_EQ(testing::rgbBytesOf(*decodeBmp(bmp)), expected);
    }
    CxImage image = imageOf(mono);
    // No picture has 3 bits per pixel here, so the request is refused.
    EXPECT_FALSE(increaseImageBitDepth(image, 3));
    ASSERT_TRUE(increaseImageBitDepth(image, 8));
    EXPECT_FALSE(increaseImageBitDepth(image, 4)) << "raising never lowers";
    EXPECT_EQ(getImageBitDepth(image), 8);
    CxImage empty;
    EXPECT_FALSE(increaseImageBitDepth(empty, 24));
}

TEST(ImageObject, LowersDepthToAnAdaptivePaletteWithOrWithoutDithering) {
    TempFolder folder;
    const Picture plasma = plasmaPicture(folder, 96, 64);
    const ByteBuffer original = testing::rgbBytesOf(plasma);
    for (const int depth : {1, 4, 8}) {
        for (const bool dither : {false, true}) {
            CxImage image = imageOf(plasma);
            ASSERT_TRUE(decreaseImageBitDepth(image, depth, dither)) << depth;
            EXPECT_EQ(getImageBitDepth(image), depth);
            // The bound is 2, 16 or 256 colours for 1, 4 or 8 bits.
            EXPECT_LE(distinctColours(image.picture()).size(), std::size_t{1} << depth);
            // The floor in decibels rises with the depth, since a larger palette comes closer to
            // the original: 8 for two colours, 20 for sixteen, 30 for 256.
            EXPECT_GT(testing::peakSignalToNoise(testing::rgbBytesOf(image.picture()), original),
                      depth == 1 ? 8.0 : (depth == 4 ? 20.0 : 30.0))
                << depth << " " << dither;
        }
    }
    // Without dithering each pixel takes its nearest palette colour; with it, some do not.
    CxImage plain = imageOf(plasma);
    CxImage dithered = imageOf(plasma);
    ASSERT_TRUE(decreaseImageBitDepth(plain, 4, false));
    ASSERT_TRUE(decreaseImageBitDepth(dithered, 4, true));
    EXPECT_NE(plain.picture().indices, dithered.picture().indices);
    const Picture& p = plain.picture();
    for (std::size_t i = 0; i < p.pixelCount(); ++i) {
        const Rgb source = plasma.colours[i];
        // Brute force over the whole palette: the chosen entry may be no farther from the source
        // than any of the sixteen. Equal distances pass, so the choice between ties is left open.
        const int chosen = colourDistance(p.palette[p.indices[i]], source);
        for (std::size_t k = 0; k < 16; ++k) {
            ASSERT_LE(chosen, colourDistance(p.palette[k], source));
        }
    }
}

TEST(ImageObject, LowersDepthOntoAGivenPaletteOrToFewerColours) {
    TempFolder folder;
    const Picture plasma = plasmaPicture(folder, 40, 30);
    // Three colours for a depth that has room for sixteen.
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    CxImage image = imageOf(plasma);
    ASSERT_TRUE(decreaseImageBitDepth(image, 4, false, palette));
    // The given colours must open the palette in their given order, because callers may rely on
    // the index of each.
    EXPECT_EQ(
        std::vector<Rgb>(image.picture().palette.begin(), image.picture().palette.begin() + 3),
        palette);
    // The entries after the third are filler and no pixel may use them.
    for (const std::uint8_t index : image.picture().indices) {
        ASSERT_LT(index, 3);
    }
    CxImage fewer = imageOf(plasma);
    // An empty palette asks for one made from the picture, and the last argument limits it to 5
    // colours where 8 bits would allow 256.
    ASSERT_TRUE(decreaseImageBitDepth(fewer, 8, false, {}, 5));
    EXPECT_LE(distinctColours(fewer.picture()).size(), 5u);
}

TEST(ImageObject, LowersOnlyDownwardsAndKeepsItsDepthOnFailure) {
    TempFolder folder;
    CxImage image = imageOf(plasmaPicture(folder, 8, 8));
    EXPECT_TRUE(decreaseImageBitDepth(image, 24, false)) << "already that depth";
    // 32 would be a raise and 5 is no supported depth. Both are refused, and the check of 24 below
    // shows that the object was left alone.
    EXPECT_FALSE(decreaseImageBitDepth(image, 32, false));
    EXPECT_FALSE(decreaseImageBitDepth(image, 5, false));
    EXPECT_EQ(getImageBitDepth(image), 24);
    EXPECT_TRUE(decreaseImageBitDepth(image, 16, false));
    EXPECT_EQ(getImageBitDepth(image), 16);
    for (std::size_t i = 0; i < image.picture().pixelCount(); ++i) {
        const Rgb c = image.picture().colours[i];
        // A colour that already fits five bits per component comes through the round trip
        // unchanged, so equality shows that the stored colours were really reduced.
        ASSERT_EQ(roundTripThrough555(c), c) << "16 bits hold five bits of each component";
    }
    CxImage empty;
    EXPECT_FALSE(decreaseImageBitDepth(empty, 4, false));
}

TEST(ImageObject, FourBitBmpHasTheFormTheGrfxEncoderReads) {
    TempFolder folder;
    CxImage image;
    const Text path = folder.file("logo.bmp");
    testing::drawWithImageMagick(testing::plasmaSource(640, 480),
                                 {"-type", "TrueColor", "-compress", "none", "BMP3:"}, path);
    ASSERT_TRUE(loadImageFile(image, path, kImageFormatFromContent));
    ASSERT_TRUE(decreaseImageBitDepth(image, 4, false));
    ByteBuffer bmp;
    ASSERT_TRUE(encodeImageToBytes(image, bmp, kImageFormatBmp));
    // 54 bytes of headers, 16 palette entries of 4 bytes and 480 rows of 320 bytes make 153718.
    // Two pixels share a byte, and 320 is a multiple of 4, so rows need no padding.
    EXPECT_EQ(bmp.size(), 54u + 64 + 320 * 480);
    const ByteReader in(bmp);
    // Width and height are four-byte little-endian fields at 18 and 22; their lower halves are
    // enough for these sizes.
    EXPECT_EQ(in.u16(18), 640);
    EXPECT_EQ(in.u16(22), 480);
    EXPECT_EQ(in.u16(28), 4);
    for (std::size_t k = 0; k < 16; ++k) {
        const Rgb c = image.picture().palette[k];
        // Palette entries are stored blue, green, red, zero. Entry 1, for example, takes bytes 58
        // to 61.
        EXPECT_EQ(ByteBuffer(bmp.begin() + 54 + 4 * k, bmp.begin() + 58 + 4 * k),
                  (ByteBuffer{c.b, c.g, c.r, 0}));
    }
    const Text saved = folder.file("TEMP.LOGO");
    // The name has no BMP extension: the format code alone decides what is written, and the file
    // must equal the bytes encoded in memory.
    ASSERT_TRUE(saveImageFile(image, saved, kImageFormatBmp));
    EXPECT_EQ(testing::readBytes(saved), bmp);
    EXPECT_EQ(testing::decodeWithNetpbm("bmptopnm", saved, folder),
              testing::rgbBytesOf(image.picture()));
}

TEST(ImageObject, EncodesPcxThatNetpbmAndImageMagickRead) {
    TempFolder folder;
    // An odd width makes the lines need padding, as PCX lines take an even number of bytes.
    const Picture plasma = plasmaPicture(folder, 33, 17);
    for (const int depth : {24, 8, 4, 1}) {
        CxImage image = imageOf(plasma);
        ASSERT_TRUE(decreaseImageBitDepth(image, depth, false));
        ByteBuffer pcx;
        ASSERT_TRUE(encodeImageToBytes(image, pcx, kImageFormatPcx));
        // Byte 3 is the bits per plane and byte 65 the number of planes. True colour takes three
        // planes of 8 bits; 4-bit and 1-bit pictures are stored like 8-bit ones, one byte for each
        // pixel before run-length coding.
        EXPECT_EQ(pcx[3], 8);
        EXPECT_EQ(pcx[65], depth == 24 ? 3 : 1);
        const Text path = folder.file("ours.pcx");
        testing::writeBytes(path, pcx);
        const ByteBuffer ours = testing::rgbBytesOf(image.picture());
        EXPECT_EQ(testing::decodeWithNetpbm("pcxtoppm", path, folder), ours) << depth;
        EXPECT_EQ(testing::decodeWithImageMagick(path, folder), ours) << depth;
        CxImage back;
        EXPECT_TRUE(decodeImageFromBytes(back, pcx, kImageFormatFromContent));
        EXPECT_EQ(testing::rgbBytesOf(back.picture()), ours);
    }
}

TEST(ImageObject, EmptyObjectsAndUnknownFormatsEncodeNothing) {
    CxImage empty;
    // The same buffer goes through the later failures too, so a write by any of them would show.
    ByteBuffer kept = {1, 2, 3};
    EXPECT_FALSE(encodeImageToBytes(empty, kept, kImageFormatBmp));
    EXPECT_EQ(kept, (ByteBuffer{1, 2, 3}));
    TempFolder folder;
    EXPECT_FALSE(saveImageFile(empty, folder.file("x.bmp"), kImageFormatBmp));
    // A failed save must not even leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.bmp"));

    CxImage image = imageOf(monoPicture());
    EXPECT_FALSE(encodeImageToBytes(image, kept, 2));
    EXPECT_EQ(kept, (ByteBuffer{1, 2, 3}));
    EXPECT_FALSE(encodeImageToBytes(image, kept, 3)) << "only BMP (1) and PCX (8) are written";
    EXPECT_EQ(kept, (ByteBuffer{1, 2, 3}));
    // Destroying empties the object but leaves it usable: the calls below answer as they do for a
    // new one.
    destroyImageVariable(image);
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(getImageBitDepth(image), 0);
    EXPECT_FALSE(encodeImageToBytes(image, kept, kImageFormatBmp));
}

}  // namespace
}  // namespace vantor::imaging
