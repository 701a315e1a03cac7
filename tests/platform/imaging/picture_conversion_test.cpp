// The picture conversion facility: JPEG, PCX and BMP files (by content) to 24-bit BMP files.
#include "platform/imaging/picture_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_reader.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/jpeg_codec.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// One source file and how far its conversion may stray. The tolerance is the largest difference in
// a single colour sample: 0 for the lossless kinds, and 1 for JPEG, where two decoders may round
// differently.
struct Source {
    const char* name;  // the source's file name; its extension need not fit the content
    std::vector<std::string> output;
    int tolerance;  // against ImageMagick's decoding of the source
};

void PrintTo(const Source& value, std::ostream* out) {
    *out << value.name;
}

class ConvertToBmp24 : public ::testing::TestWithParam<Source> {};

// The header is checked field by field, then the pixels are compared through two outside decoders.
TEST_P(ConvertToBmp24, WritesAnUncompressed24BitBmpOfTheSamePixels) {
    const Source& source = GetParam();
    TempFolder folder;
    const Text input = folder.file(source.name);
    testing::drawWithImageMagick(testing::plasmaSource(41, 23), source.output, input);
    // The target's extension names no picture format, so the output format cannot come from the
    // file name.
    const Text target = folder.file("BMP.LOGO");

    ASSERT_EQ(convertImageFileToBmp24(input, target), 1);
    const ByteBuffer bmp = testing::readBytes(target);
    const ByteReader in(bmp);
    // 14 bytes of file header and 40 of info header; the fields read below all lie within them.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(in.u32(14), 40u);
    EXPECT_EQ(in.u16(28), 24);
    EXPECT_EQ(in.u32(30), 0u);
    // In a BMP a positive height means that the bottom row comes first; a top-down file would hold
    // -23 here.
    EXPECT_EQ(in.s32(22), 23) << "rows bottom-up";
    // BMP rows are padded to a multiple of four bytes, so 123 becomes 124 and the whole file 54 +
    // 2852 = 2906 bytes.
    EXPECT_EQ(bmp.size(), 54u + 124 * 23) << "41 pixels of 3 bytes padded to 124";
    // Kept in memory because decoding the input below writes to the same scratch file in the
    // folder.
    const ByteBuffer converted = testing::decodeWithImageMagick(target, folder);
    EXPECT_LE(testing::largestDifference(converted, testing::decodeWithImageMagick(input, folder)),
              source.tolerance);
    // The target is uncompressed, so the two tools have nothing to round and must agree exactly,
    // even where the source was a JPEG.
    EXPECT_EQ(testing::decodeWithNetpbm("bmptopnm", target, folder), converted);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConvertToBmp24,
    ::testing::Values(Source{"photo.jpg", {"-quality", "75", "JPEG:"}, 1},
                      Source{"progressive.jpg", {"-interlace", "Plane", "JPEG:"}, 1},
                      Source{"grey.jpg", {"-colorspace", "Gray", "JPEG:"}, 1},
                      Source{"picture.pcx", {"-colors", "200", "PCX:"}, 0},
                      Source{"truecolour.pcx", {"-type", "TrueColor", "PCX:"}, 0},
                      Source{"rle.bmp", {"-colors", "50", "-compress", "RLE", "BMP3:"}, 0},
                      Source{"four.bmp", {"-colors", "16", "-compress", "none", "BMP3:"}, 0},
                      Source{"v5.bmp", {"BMP:"}, 0}, Source{"jpeg-named.pcx", {"JPEG:"}, 1}),
    [](const auto& info) {
        // GoogleTest wants letters, digits and underscores in test names, so jpeg-named.pcx
        // becomes jpeg_named_pcx. The cast matters because isalnum is undefined for negative char
        // values.
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// A negative code alone is not enough: a failed conversion must also leave no partial target
// behind.
TEST(ConvertToBmp24Failures, GiveNegativeCodesAndWriteNoFile) {
    TempFolder folder;
    const Text png = folder.file("picture.png");
    testing::drawWithImageMagick(testing::plasmaSource(16, 16), {"PNG:"}, png);
    const Text damaged = folder.file("damaged.jpg");
    {
        testing::drawWithImageMagick(testing::plasmaSource(64, 64), {"JPEG:"}, damaged);
        ByteBuffer bytes = testing::readBytes(damaged);
        // Half the file keeps the JPEG's beginning, so the content is still recognisable as a JPEG
        // and the failure has to come from decoding it.
        bytes.resize(bytes.size() / 2);
        testing::writeBytes(damaged, bytes);
    }
    const Text empty = folder.file("empty.jpg");
    testing::writeBytes(empty, {});
    // In order: a sound picture of an unsupported kind, a damaged one, an empty file, a path
    // without a file, and an empty path.
    for (const Text& source : {png, damaged, empty, folder.file("missing.jpg"), Text{}}) {
        const Text target = folder.file("BMP.LOGO");
        EXPECT_LT(convertImageFileToBmp24(source, target), 0) << source;
        EXPECT_FALSE(std::filesystem::exists(target)) << source;
    }

    const Text good = folder.file("good.jpg");
    testing::drawWithImageMagick(testing::plasmaSource(16, 16), {"JPEG:"}, good);
    // From here the source is good, so a negative code can only come from the target side.
    EXPECT_LT(convertImageFileToBmp24(good, folder.file("no-such-folder/BMP.LOGO")), 0);
    // A folder where the target should go is left alone.
    std::filesystem::create_directory(folder.path() / "taken");
    EXPECT_LT(convertImageFileToBmp24(good, folder.file("taken")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken"));
}

TEST(ConvertToBmp24Failures, ReplacesAnEarlierTarget) {
    TempFolder folder;
    const Text target = folder.file("NGS.LOGO");
    // The old file is far longer than the new one, so bytes left over from it would show in the
    // size.
    testing::writeBytes(target, ByteBuffer(100000, 0xAB));
    const Text source = folder.file("source.pcx");
    testing::drawWithImageMagick(testing::plasmaSource(8, 4), {"PCX:"}, source);
    ASSERT_EQ(convertImageFileToBmp24(source, target), 1);
    // Eight pixels take 24 bytes, already a multiple of four, so no padding is added and the file
    // has 54 + 96 = 150 bytes.
    EXPECT_EQ(testing::readBytes(target).size(), 54u + 24 * 4);
}

}  // namespace
}  // namespace vantor::imaging
