// Converting the new picture into a GRFX picture through a 4-bit image.
#include "picture/grfx_conversion.h"

#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "conversion_checks.h"
#include "fixture_files.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/picture_decoding.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// The same two texts as for the other conversions: under way, and failed.
const Text kConverting = "图片格式正在转换";
const Text kFailed = "图片格式转换失败";

// The GRFX picture read back: its palette widened to 8 bits per component and its pixels, rows
// top-down as stored, one index per pixel.
imaging::Picture readGrfx(const ByteBuffer& grfx) {
    const ByteReader reader(grfx);
    imaging::Picture picture;
    // Width and height lie low byte first at 18 and 20: 80 02 is 0x0280, or 640.
    picture.width = reader.u16(18);
    picture.height = reader.u16(20);
    picture.bitDepth = 4;
    for (std::size_t k = 0; k < 16; ++k) {
        // Stored components have six bits. The shift brings them to the 8-bit scale, but 63
        // becomes 252 and not 255, so white comes back slightly darker.
        picture.palette.push_back({static_cast<std::uint8_t>(reader.u8(32 + 3 * k) << 2),
                                   static_cast<std::uint8_t>(reader.u8(33 + 3 * k) << 2),
                                   static_cast<std::uint8_t>(reader.u8(34 + 3 * k) << 2)});
    }
    for (std::size_t pixel = 0;
         pixel < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
         ++pixel) {
        // Pixels start at 32 + 48 + 6 = 86, two to a byte with the left one in the high half: 0x3A
        // gives index 3, then 10. The count runs on from row to row, which fits widths that are
        // even, such as 640.
        const std::uint8_t pair = reader.u8(86 + pixel / 2);
        picture.indices.push_back(
            static_cast<std::uint8_t>(pixel % 2 == 0 ? pair >> 4 : pair & 15));
    }
    return picture;
}

// Draws pictures of a chosen size and coder and converts them under a started harness, whose lists
// of status lines and boxes grow through the whole test.
class ConvertPictureToGrfx : public ::testing::Test {
  protected:
    void SetUp() override { harness.start(); }

    ByteBuffer picture(int width, int height, const std::string& coder,
                       const std::vector<std::string>& options = {}) {
        const auto path = pictures / ("picture" + std::to_string(made++));
        makePicture(path, width, height, coder, options);
        return readBytes(path);
    }

    WindowHarness harness;
    TempFolder pictures;
    int made = 0;
};

TEST_F(ConvertPictureToGrfx, LowersA640By480PictureToSixteenColours) {
    struct Case {
        const char* what;
        ByteBuffer bytes;
    };
    const Case cases[] = {
        {"a 24-bit BMP", picture(640, 480, "BMP3", {"-type", "TrueColor", "-compress", "none"})},
        {"an 8-bit BMP", picture(640, 480, "BMP3", {"-type", "Palette", "-colors", "200"})},
        {"a JPG", picture(640, 480, "JPG")},
        {"a PCX", picture(640, 480, "PCX")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto linesBefore = harness.statusLines().size();
        const ByteBuffer grfx = convertPictureToGrfx(c.bytes);
        // 86 + 640 x 480 / 2 = 153686 bytes.
        ASSERT_EQ(grfx.size(), 153686u);
        EXPECT_EQ(Text(grfx.begin(), grfx.begin() + 4), "GRFX");
        // 640 and 480 as stored, low byte first: 0x0280 and 0x01E0.
        EXPECT_EQ(ByteBuffer(grfx.begin() + 18, grfx.begin() + 22),
                  (ByteBuffer{0x80, 0x02, 0xE0, 0x01}));
        const auto lines = harness.statusLines();
        // Just the lines added by this case, since the list still holds those of the cases before
        // it.
        EXPECT_EQ(std::vector<Text>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                    lines.end()),
                  std::vector<Text>{kConverting});

        // The gradient survives, the right way up, within what 16 colours of 6 bits can hold.
        const auto original = imaging::decodePicture(c.bytes);
        ASSERT_TRUE(original);
        // The bound is looser than for the 8-bit formats, because 16 colours have to stand for the
        // whole gradient.
        EXPECT_LT(meanColourDifference(readGrfx(grfx), *original), 12.0);
    }
    EXPECT_TRUE(harness.person().boxes.empty());
}

TEST_F(ConvertPictureToGrfx, RaisesSmallerDepthsAndKeepsFourBitsAsTheyAre) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int depth;
    };
    // Pictures that already fit into 16 colours. The 1-bit one is widened with its indices 0 and 1
    // unchanged; the last has fewer colours than its depth could hold.
    const Case cases[] = {
        {"1 bit", {"-type", "Bilevel", "-compress", "none"}, 1},
        {"4 bits", {"-type", "Palette", "-colors", "16", "-compress", "none"}, 4},
        {"4 bits of fewer colours", {"-type", "Palette", "-colors", "5", "-compress", "none"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteBuffer bmp = picture(640, 80, "BMP3", c.options);
        // The depth is what the case is about, so a picture drawn with another one stops the test.
        ASSERT_EQ(ByteReader(bmp).u16(28), c.depth) << "ImageMagick drew another depth";
        const auto original = imaging::decodeBmp(bmp);
        ASSERT_TRUE(original);

        const ByteBuffer grfx = convertPictureToGrfx(bmp);
        ASSERT_EQ(grfx.size(), 25686u);
        const imaging::Picture back = readGrfx(grfx);
        // Neither the indices nor the colours they name were chosen anew.
        EXPECT_EQ(back.indices, original->indices);
        // Runs over the entries the source has. A 1-bit picture has fewer than the 16 that the
        // GRFX picture stores, and what fills the rest is not checked.
        for (std::size_t k = 0; k < original->palette.size(); ++k) {
            const imaging::Rgb colour = original->palette[k];
            // The mask drops the two low bits, as the way to six bits and back does: 0xFF becomes
            // 0x3F and then 0xFC.
            EXPECT_EQ(back.palette[k], (imaging::Rgb{static_cast<std::uint8_t>(colour.r & 0xFC),
                                                     static_cast<std::uint8_t>(colour.g & 0xFC),
                                                     static_cast<std::uint8_t>(colour.b & 0xFC)}))
                << "entry " << k;
        }
    }
    EXPECT_TRUE(harness.person().boxes.empty());
    // One line for each of the three cases, and no failure among them.
    EXPECT_EQ(harness.statusLines(), std::vector<Text>(3, kConverting));
}

TEST_F(ConvertPictureToGrfx, AnUndecodablePictureShowsTheEncodersBoxThenTheFailure) {
    const ByteBuffer jpeg = picture(640, 80, "JPG");
    const ByteBuffer png = picture(640, 80, "PNG");
    struct Case {
        const char* what;
        ByteBuffer bytes;
    };
    // The PNG is a good picture of a format that is not decoded here, and the text starts with the
    // name of the target format, which must not let it through.
    const Case cases[] = {
        {"no bytes", {}},
        {"a PNG", png},
        {"a JPG cut short", ByteBuffer(jpeg.begin(), jpeg.begin() + 600)},
        {"text", toByteBuffer("GRFX is not a picture to decode")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the list below holds the boxes of one call. The status
        // lines are left to grow and are told apart by their count.
        harness.person().boxes.clear();
        const auto linesBefore = harness.statusLines().size();
        EXPECT_TRUE(convertPictureToGrfx(c.bytes).empty());
        // Two boxes in this order: the encoder reports first, then the conversion that called it.
        // The status lines show the failure once.
        EXPECT_EQ(harness.person().boxes,
                  (std::vector<RecordedBox>{{"sdf", MB_OK, "信息："}, {kFailed, MB_OK, "信息："}}));
        const auto lines = harness.statusLines();
        EXPECT_EQ(std::vector<Text>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                    lines.end()),
                  (std::vector<Text>{kConverting, kFailed}));
    }
}

TEST_F(ConvertPictureToGrfx, WritesNoWorkFile) {
    // Taken before both calls, so the comparison covers a conversion that succeeds and one that
    // fails. The source picture is drawn into the other folder and does not count.
    const auto before = filesIn(g_workDir);
    EXPECT_EQ(convertPictureToGrfx(picture(640, 80, "JPG")).size(), 25686u);
    EXPECT_TRUE(convertPictureToGrfx({}).empty());
    EXPECT_EQ(filesIn(g_workDir), before);
}

}  // namespace
}  // namespace vantor::testing
