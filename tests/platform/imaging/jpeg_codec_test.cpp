// JPEG through libjpeg, against ImageMagick's and netpbm's decoding of the same files.
#include <gtest/gtest.h>

#include "platform/imaging/jpeg_codec.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// Checks decodeJpeg and encodeJpeg against other programs. For decoding, ImageMagick draws one
// picture in several JPEG forms, and our pixels must stay within each form's tolerance of two
// other decoders. For encoding, the stream is first taken apart into its marker segments to
// inspect frame type and tables, and then decoded by our decoder, netpbm and ImageMagick. A
// refused stream shows as an empty optional and a picture that cannot be encoded as an empty
// buffer. JpegForm holds one decoding case, its grey flag choosing between an expected depth of 8
// and 24.
struct JpegForm {
    const char* name;
    std::vector<std::string> output;
    bool grey;
    int tolerance;  // largest difference from ImageMagick's decoding of any component
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of JpegForm; a
// failing case is then shown by name and not as raw bytes.
void PrintTo(const JpegForm& value, std::ostream* out) {
    *out << value.name;
}

class ImageMagickJpeg : public ::testing::TestWithParam<JpegForm> {};

TEST_P(ImageMagickJpeg, DecodesAsImageMagickAndNetpbmDo) {
    const JpegForm& form = GetParam();
    TempFolder folder;
    const Text path = folder.file("made.jpg");
    // Neither side is a multiple of 16, so with 2x2 sampling the last blocks are only partly
    // picture: 61 is 3 * 16 + 13 and 35 is 2 * 16 + 3.
    testing::drawWithImageMagick(testing::plasmaSource(61, 35), form.output, path);
    const auto picture = decodeJpeg(testing::readBytes(path));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 61);
    EXPECT_EQ(picture->height, 35);
    EXPECT_EQ(picture->bitDepth, form.grey ? 8 : 24);
    const ByteBuffer ours = testing::rgbBytesOf(*picture);
    EXPECT_LE(testing::largestDifference(ours, testing::decodeWithImageMagick(path, folder)),
              form.tolerance);
    EXPECT_LE(
        testing::largestDifference(ours, testing::decodeWithNetpbm("jpegtopnm", path, folder)),
        form.tolerance);
}

// Cmyk is allowed a difference of 2 because its four components must still be turned into three.
// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, ImageMagickJpeg,
    ::testing::Values(
        JpegForm{"Baseline420", {"-quality", "75", "-sampling-factor", "2x2", "JPEG:"}, false, 1},
        JpegForm{"Baseline444", {"-quality", "95", "-sampling-factor", "1x1", "JPEG:"}, false, 1},
        JpegForm{"Progressive", {"-interlace", "Plane", "JPEG:"}, false, 1},
        JpegForm{"Grey", {"-colorspace", "Gray", "JPEG:"}, true, 1},
        JpegForm{
            "GreyProgressive", {"-colorspace", "Gray", "-interlace", "Plane", "JPEG:"}, true, 1},
        JpegForm{"Cmyk", {"-colorspace", "CMYK", "JPEG:"}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The marker segments of a JPEG stream up to the start of its scan: code and body.
std::vector<std::pair<std::uint8_t, ByteBuffer>> headerSegments(const ByteBuffer& jpeg) {
    std::vector<std::pair<std::uint8_t, ByteBuffer>> segments;
    // Skips the two-byte start marker, which has no length field.
    std::size_t at = 2;
    // A segment needs four readable bytes, two of marker and two of length; anything shorter ends
    // the walk.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t code = jpeg[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. A table
        // segment with length 67 thus has a body of 65 bytes, and the next marker is 69 bytes on.
        // The end of the body is capped at the end of the data, in case the stream is cut short.
        const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
        segments.emplace_back(code,
                              ByteBuffer(jpeg.begin() + at + 4,
                                         jpeg.begin() + std::min(jpeg.size(), at + 2 + length)));
        // After the scan header comes coded data without lengths, so the walk cannot go on. The
        // header itself has already been added.
        if (code == 0xDA) {
            break;
        }
        at += 2 + length;
    }
    return segments;
}

TEST(JpegEncoder, WritesBaselineQuality75WithOptimisedTablesThatDecodeEverywhere) {
    TempFolder folder;
    const Text source = folder.file("source.bmp");
    testing::drawWithImageMagick(testing::plasmaSource(160, 120), {"-type", "TrueColor", "BMP3:"},
                                 source);
    const ByteBuffer original = testing::decodeWithImageMagick(source, folder);
    // Built from ImageMagick's RGB bytes, three for each pixel, so the encoder is tested without
    // our BMP reader.
    Picture picture = *makeTrueColourPicture(160, 120, 24);
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        picture.colours[i] = {original[3 * i], original[3 * i + 1], original[3 * i + 2]};
    }

    const ByteBuffer jpeg = encodeJpeg(picture);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const auto segments = headerSegments(jpeg);
    bool baselineFrame = false;
    bool otherFrame = false;
    ByteBuffer firstQuantTable;
    ByteBuffer firstHuffmanTable;
    for (const auto& [code, body] : segments) {
        baselineFrame = baselineFrame || code == 0xC0;
        // C0 to CF are frame types except C4, C8 and CC, which mark Huffman tables, a reserved
        // code and arithmetic coding conditions. Any frame type but C0 would mean the stream is
        // not baseline.
        otherFrame = otherFrame ||
                     (code >= 0xC1 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC);
        // Only the first table is kept, the one compared below.
        if (code == 0xDB && firstQuantTable.empty()) {
            firstQuantTable = body;
        }
        if (code == 0xC4 && firstHuffmanTable.empty()) {
            firstHuffmanTable = body;
        }
    }
    EXPECT_TRUE(baselineFrame);
    EXPECT_FALSE(otherFrame);

    // ImageMagick at quality 75 uses libjpeg's scaled standard tables too: the same bytes.
    const Text reference = folder.file("reference.jpg");
    testing::runToolOrFail({"convert", source, "-quality", "75", "JPEG:" + reference});
    ByteBuffer referenceQuant;
    for (const auto& [code, body] : headerSegments(testing::readBytes(reference))) {
        if (code == 0xDB && referenceQuant.empty()) {
            referenceQuant = body;
        }
    }
    ASSERT_FALSE(firstQuantTable.empty());
    EXPECT_EQ(firstQuantTable, referenceQuant);
    // Byte 0 holds precision and table number, so the values start at 1. Quality 75 scales by 200
    // - 2 * 75 = 50 percent, and (16 * 50 + 50) / 100 is 8 in whole numbers.
    EXPECT_EQ(firstQuantTable[1], 8) << "16 scaled to quality 75";

    // The standard DC luminance table counts {0, 1, 5, 1, 1, 1, 1, 1, 1, 0 ...} codes per length;
    // optimised tables are made for this picture's statistics instead.
    ASSERT_GE(firstHuffmanTable.size(), 17u);
    const ByteBuffer standardCounts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_NE(ByteBuffer(firstHuffmanTable.begin() + 1, firstHuffmanTable.begin() + 17),
              standardCounts);

    const Text ours = folder.file("ours.jpg");
    testing::writeBytes(ours, jpeg);
    const auto back = decodeJpeg(jpeg);
    ASSERT_TRUE(back.has_value());
    const ByteBuffer decoded = testing::rgbBytesOf(*back);
    // Both netpbm programs must match our pixels exactly, while ImageMagick is allowed one step of
    // rounding.
    EXPECT_EQ(testing::decodeWithNetpbm("jpegtopnm", ours, folder), decoded);
    EXPECT_EQ(testing::decodeWithNetpbm("djpeg", ours, folder), decoded);
    EXPECT_LE(testing::largestDifference(testing::decodeWithImageMagick(ours, folder), decoded), 1);
    EXPECT_GT(testing::peakSignalToNoise(decoded, original), 30.0);
}

TEST(JpegEncoder, EncodesIndexedPicturesInColour) {
    Picture picture = *makeIndexedPicture(16, 16, 4);
    picture.palette[1] = {255, 0, 0};
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        // The first 128 of 256 pixels are the upper eight rows, so the colour edge falls between
        // two rows of 8x8 blocks.
        picture.indices[i] = i < 128 ? 1 : 0;
    }
    const auto back = decodeJpeg(encodeJpeg(picture));
    ASSERT_TRUE(back.has_value());
    // The palette does not survive: a JPEG in colour comes back as true colour.
    EXPECT_EQ(back->bitDepth, 24);
    // First and last pixel lie in opposite corners, far from the edge. The limits are wide because
    // JPEG does not keep exact values.
    EXPECT_GT(back->colours[0].r, 200);
    EXPECT_LT(back->colours[0].g, 50);
    EXPECT_LT(back->colours[255].r, 50);
    EXPECT_TRUE(encodeJpeg(Picture{}).empty());
}

TEST(JpegDecoder, RefusesDamagedStreamsWithoutEndingTheProcess) {
    TempFolder folder;
    const Text path = folder.file("made.jpg");
    // Progressive, so the picture is spread over several scans and a stream cut in half still has
    // some of them.
    testing::drawWithImageMagick(testing::plasmaSource(64, 48), {"-interlace", "Plane", "JPEG:"},
                                 path);
    const ByteBuffer good = testing::readBytes(path);
    ASSERT_TRUE(decodeJpeg(good).has_value());
    // The last but one case lacks only the final FF D9. libjpeg by default warns about data that
    // ends early and carries on, so refusing it takes stricter handling in the decoder.
    const std::vector<std::pair<const char*, ByteBuffer>> cases = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"cut in the header", ByteBuffer(good.begin(), good.begin() + 100)},
        {"cut in the scans", ByteBuffer(good.begin(), good.begin() + good.size() / 2)},
        {"no end marker", ByteBuffer(good.begin(), good.end() - 2)},
        {"not a JPEG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}},
    };
    // libjpeg's default error handler ends the process, so merely reaching the next case is part
    // of what is tested.
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(decodeJpeg(bytes).has_value()) << name;
    }
}

}  // namespace
}  // namespace vantor::imaging
