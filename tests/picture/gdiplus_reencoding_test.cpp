// Re-encoding a picture held in memory as JPEG.
#include "picture/gdiplus_reencoding.h"

#include <gtest/gtest.h>

#include "common/shared_state.h"
#include "conversion_checks.h"
#include "fixture_files.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/gdiplus.h"
#include "platform/imaging/jpeg_codec.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// The harness is started for each test, and GDI+ runs from then on under g_gdiplusToken; the last
// test ends and restarts that session.
class ReencodeWithGdiplus : public ::testing::Test {
  protected:
    void SetUp() override { harness.start(); }

    ByteBuffer bmp(int width, int height, const std::vector<std::string>& options) {
        const auto path = pictures / ("picture" + std::to_string(made++) + ".bmp");
        makePicture(path, width, height, "BMP3", options);
        return readBytes(path);
    }

    WindowHarness harness;
    TempFolder pictures;
    int made = 0;
};

TEST_F(ReencodeWithGdiplus, TurnsA640By480BmpIntoAJpegOfThatPicture) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"24 bits", {"-type", "TrueColor", "-compress", "none"}},
        {"8 bits", {"-type", "Palette", "-colors", "200", "-compress", "none"}},
        {"8 bits, run-length compressed",
         {"-type", "Palette", "-colors", "200", "-compress", "RLE"}},
        {"4 bits", {"-type", "Palette", "-colors", "16", "-compress", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteBuffer source = bmp(640, 480, c.options);
        // A copy to compare with, since the source is handed over as a variable that the call
        // could change.
        const ByteBuffer sourceBefore = source;
        // Old contents that must be replaced: if the JPEG were appended, the first byte would be 7
        // and not FF.
        ByteBuffer output = {7, 7, 7};
        ASSERT_EQ(reencodeWithGdiplus(source, output), 1);
        EXPECT_EQ(source, sourceBefore) << "the source is only read";
        ASSERT_GT(output.size(), 4u);
        EXPECT_EQ(output[0], 0xFF);
        EXPECT_EQ(output[1], 0xD8);
        // FF D9 is the marker that ends a JPEG. Finding it in the last two bytes shows that the
        // output was neither cut short nor left with spare bytes behind it.
        EXPECT_EQ(output[output.size() - 2], 0xFF);
        EXPECT_EQ(output[output.size() - 1], 0xD9) << "the JPEG ends with its end marker";
        EXPECT_EQ(decodeWithDjpeg(output, pictures.path()), (PpmSize{640, 480}));
        const auto decoded = imaging::decodeJpeg(output);
        const auto original = imaging::decodeBmp(source);
        ASSERT_TRUE(decoded && original);
        EXPECT_LT(meanColourDifference(*decoded, *original), kJpegLoss);
    }
    EXPECT_TRUE(harness.statusLines().empty()) << "re-encoding reports nothing";
    EXPECT_TRUE(harness.person().boxes.empty());
}

// With one variable in both places, the source must be read to its end before the output is
// stored; storing piece by piece would destroy what is still to be read.
TEST_F(ReencodeWithGdiplus, OneVariableForSourceAndOutputEndsHoldingTheJpeg) {
    ByteBuffer picture = bmp(640, 480, {"-type", "TrueColor", "-compress", "none"});
    // Decoded before the call, because afterwards the variable holds the JPEG and the BMP is gone.
    const auto original = imaging::decodeBmp(picture);
    ASSERT_TRUE(original);
    ASSERT_EQ(reencodeWithGdiplus(picture, picture), 1);
    ASSERT_GT(picture.size(), 2u);
    EXPECT_EQ(picture[0], 0xFF);
    EXPECT_EQ(picture[1], 0xD8);
    const auto decoded = imaging::decodeJpeg(picture);
    ASSERT_TRUE(decoded);
    EXPECT_LT(meanColourDifference(*decoded, *original), kJpegLoss);
}

// A return of 0 goes together with an untouched output, so a caller can keep using what it had.
// This matters most where source and output are one variable: clearing the output first would lose
// the picture.
TEST_F(ReencodeWithGdiplus, AnEncodingThatWritesNothingGivesZeroAndKeepsTheOutput) {
    const ByteBuffer whole = bmp(64, 48, {"-type", "TrueColor", "-compress", "none"});
    const auto pcxPath = pictures / "picture.pcx";
    makePicture(pcxPath, 64, 48, "PCX");
    struct Case {
        const char* what;
        ByteBuffer source;
    };
    // Half a BMP has complete headers but lacks pixel rows, so the failure comes later than for
    // the bare signature. The PCX is a sound picture of a kind this function does not take.
    const Case cases[] = {
        {"no bytes", {}},
        {"a PCX, which is not decoded here", readBytes(pcxPath)},
        {"half a BMP", ByteBuffer(whole.begin(), whole.begin() + whole.size() / 2)},
        {"the BMP signature alone", {'B', 'M'}},
        {"text", toByteBuffer("not a picture")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer output = {1, 2, 3};
        EXPECT_EQ(reencodeWithGdiplus(c.source, output), 0);
        EXPECT_EQ(output, (ByteBuffer{1, 2, 3}));

        ByteBuffer both = c.source;
        EXPECT_EQ(reencodeWithGdiplus(both, both), 0);
        EXPECT_EQ(both, c.source) << "one variable for both still holds the source";
    }
    EXPECT_TRUE(harness.statusLines().empty());
    EXPECT_TRUE(harness.person().boxes.empty());
}

TEST_F(ReencodeWithGdiplus, WithoutGdiplusRunningNothingIsEncoded) {
    const ByteBuffer source = bmp(64, 48, {"-type", "TrueColor", "-compress", "none"});
    // Ends the session the harness started. The source is a good BMP, so the 0 below can come from
    // the missing session alone.
    GdiplusShutdown(g_gdiplusToken);
    ByteBuffer output = {4, 5};
    EXPECT_EQ(reencodeWithGdiplus(source, output), 0);
    EXPECT_EQ(output, (ByteBuffer{4, 5}));

    const GdiplusStartupInput input{};
    // Started into the same global, so that g_gdiplusToken names a running session again before
    // the test ends.
    ASSERT_EQ(GdiplusStartup(&g_gdiplusToken, &input, nullptr), GpStatus::Ok);
    // The output left alone by the failed call is now replaced, with the same source.
    EXPECT_EQ(reencodeWithGdiplus(source, output), 1) << "and once it runs again, it is";
}

}  // namespace
}  // namespace vantor::testing
