// Converting the new picture into the format of the logo already in the module.
#include "picture/format_conversion.h"

#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "conversion_checks.h"
#include "fixture_files.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_reader.h"
#include "platform/imaging/picture_decoding.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// The status lines for "the picture format is being converted" and "the picture format conversion
// failed". The tests compare them byte for byte, so a change of wording has to be made here too.
const Text kConverting = "图片格式正在转换";
const Text kFailed = "图片格式转换失败";

// Runs each conversion inside a started window harness, which records the status lines and message
// boxes. Source pictures are drawn into a folder apart from g_workDir, so that a listing of the
// work folder shows just what the conversion wrote.
class ConvertPictureFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        // The tests list g_workDir and look for work files; without a work folder their results
        // would mean nothing, so the test stops here.
        ASSERT_FALSE(g_workDir.empty());
    }

    // A 640x480 picture drawn by ImageMagick in one of its coders, read whole.
    ByteBuffer picture(const std::string& coder, const std::vector<std::string>& options = {}) {
        // The counter keeps the names apart (picture0, picture1). The name has no extension, so
        // the format comes from the coder alone.
        const auto path = pictures / ("picture" + std::to_string(made++));
        makePicture(path, 640, 480, coder, options);
        return readBytes(path);
    }

    ByteBuffer workFile(const char* name) const { return readBytes(workFilePath(name)); }
    bool workFileExists(const char* name) const {
        return std::filesystem::exists(workFilePath(name));
    }

    // The status lines and boxes that one call added.
    struct Reports {
        std::vector<Text> lines;
        std::vector<RecordedBox> boxes;
    };
    // Notes how many lines and boxes exist before the call and returns those added since. With 2
    // lines before and 3 after, the report holds the third one, so several conversions in one test
    // do not disturb each other.
    Reports convert(const ByteBuffer& source, const PictureKind& target, const PictureKind& kind,
                    ByteBuffer& result) {
        const auto linesBefore = harness.statusLines().size();
        const auto boxesBefore = harness.person().boxes.size();
        result = convertPictureFormat(source, target, kind);
        // Kept in a variable so that both iterators below come from the same vector.
        const auto lines = harness.statusLines();
        const auto& boxes = harness.person().boxes;
        return {{lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()},
                {boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.end()}};
    }

    // Success shows in silence: the line announcing the conversion, no second line and no box.
    static void expectSucceeded(const Reports& reports) {
        EXPECT_EQ(reports.lines, std::vector<Text>{kConverting});
        EXPECT_TRUE(reports.boxes.empty());
    }
    // Whole lists are compared, so a failure that is reported twice, or at two levels of the code,
    // does not pass. The box repeats the text of the second status line.
    static void expectFailedOnce(const Reports& reports) {
        EXPECT_EQ(reports.lines, (std::vector<Text>{kConverting, kFailed}));
        EXPECT_EQ(reports.boxes, std::vector<RecordedBox>{(RecordedBox{kFailed, MB_OK, "信息："})});
    }

    WindowHarness harness;
    TempFolder pictures;
    int made = 0;
};

const std::vector<std::string> kTrueColourBmp = {"-type", "TrueColor", "-compress", "none"};
// 200 colours are too many for 4 bits, which leads to 8 bits per pixel; the PCX test below checks
// that before it relies on it.
const std::vector<std::string> kEightBitBmp = {"-type", "Palette",   "-colors",
                                               "200",   "-compress", "none"};

TEST_F(ConvertPictureFormat, ToJpegReencodesInMemoryWithoutWorkFiles) {
    struct Case {
        const char* what;
        PictureKind source;
        ByteBuffer bytes;
    };
    const Case cases[] = {
        {"a 24-bit BMP", "BMP", picture("BMP3", kTrueColourBmp)},
        {"an 8-bit BMP", "BMP", picture("BMP3", kEightBitBmp)},
        {"a PCX", "PCX", picture("PCX")},
    };
    // Taken before the loop, so one comparison at the end covers the three cases together.
    const auto workBefore = filesIn(g_workDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer jpeg;
        expectSucceeded(convert(c.bytes, "JPG", c.source, jpeg));
        ASSERT_GT(jpeg.size(), 2u);
        // FF D8 is the marker that starts a JPEG.
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        // A decoder from outside the program reads the result first. An encoder and a decoder that
        // share one mistake could otherwise agree with each other.
        EXPECT_EQ(decodeWithDjpeg(jpeg, pictures.path()), (PpmSize{640, 480}));
        const auto decoded = imaging::decodeJpeg(jpeg);
        const auto original = imaging::decodePicture(c.bytes);
        ASSERT_TRUE(decoded && original);
        EXPECT_LT(meanColourDifference(*decoded, *original), kJpegLoss);
    }
    EXPECT_EQ(filesIn(g_workDir), workBefore) << "no work file is written on the JPEG road";
}

// Follows both steps of this road: the source is written to one work file, a 24-bit BMP to
// another, and the 8-bit result is made after that. The work files are checked as well as the
// result, so a failure shows which step went wrong.
TEST_F(ConvertPictureFormat, ToBmpGivesAnEightBitBmpThroughTheTwentyFourBitWorkFile) {
    struct Case {
        const char* what;
        PictureKind source;
        ByteBuffer bytes;
    };
    const Case cases[] = {
        {"a JPG", "JPG", picture("JPG")},
        {"a PCX", "PCX", picture("PCX")},
        {"a grey JPG", "JPG", picture("JPG", {"-colorspace", "Gray"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer bmp;
        expectSucceeded(convert(c.bytes, "BMP", c.source, bmp));
        const ByteReader header(bmp);
        EXPECT_EQ(header.u16(0), 0x4D42) << "BM";
        // Byte 28 of a BMP file holds the bits per pixel, 14 bytes of file header and 14 bytes
        // into the next one.
        EXPECT_EQ(header.u16(28), 8) << "bits per pixel";
        EXPECT_EQ(workFile(kConversionSourceFile), c.bytes);
        const ByteBuffer bmp24 = workFile(kConversionBmp24File);
        EXPECT_EQ(ByteReader(bmp24).u16(28), 24);

        const auto result = imaging::decodeBmp(bmp);
        const auto original = imaging::decodePicture(c.bytes);
        const auto intermediate = imaging::decodeBmp(bmp24);
        ASSERT_TRUE(result && original && intermediate);
        EXPECT_EQ(result->width, 640);
        EXPECT_EQ(result->height, 480);
        // The step to 24 bits must lose nothing, so the distance is exactly zero. The loss allowed
        // in the next check belongs to the reduction to 256 colours alone.
        EXPECT_EQ(meanColourDifference(*intermediate, *original), 0.0);
        EXPECT_LT(meanColourDifference(*result, *original), 6.0);
    }
}

TEST_F(ConvertPictureFormat, ToPcxFromAnEightBitBmpKeepsItsPaletteAndIndices) {
    const ByteBuffer bmp = picture("BMP3", kEightBitBmp);
    // Makes sure that ImageMagick really drew 8 bits. With another depth the test would go through
    // the colour reduction and its comparison of indices would be pointless.
    ASSERT_EQ(ByteReader(bmp).u16(28), 8);
    ByteBuffer pcx;
    expectSucceeded(convert(bmp, "PCX", "BMP", pcx));
    ASSERT_FALSE(pcx.empty());
    EXPECT_EQ(pcx[0], 0x0A);
    EXPECT_EQ(workFile(kConversionSourceFile), bmp);
    EXPECT_FALSE(workFileExists(kConversionBmp24File)) << "a BMP needs no 24-bit work file";

    const auto original = imaging::decodeBmp(bmp);
    const auto result = imaging::decodePcx(pcx);
    ASSERT_TRUE(original && result);
    EXPECT_EQ(result->bitDepth, 8);
    EXPECT_EQ(result->width, 640);
    EXPECT_EQ(result->height, 480);
    // Equal indices and an equal palette say more than equal colours: a palette built anew could
    // look the same in a different order.
    EXPECT_EQ(result->indices, original->indices) << "no new palette was made";
    EXPECT_EQ(result->palette, original->palette);
}

TEST_F(ConvertPictureFormat, ToPcxBringsOtherPicturesToEightBits) {
    struct Case {
        const char* what;
        PictureKind source;
        ByteBuffer bytes;
        bool throughBmp24;
    };
    const Case cases[] = {
        {"a JPG", "JPG", picture("JPG"), true},
        {"a 24-bit BMP", "BMP", picture("BMP3", kTrueColourBmp), false},
        {"a 4-bit BMP", "BMP", picture("BMP3", {"-type", "Palette", "-colors", "12"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The JPG case leaves a 24-bit file behind, and the next case would find it and fail.
        // Removing a file that is not there is no error.
        std::filesystem::remove(workFilePath(kConversionBmp24File));
        ByteBuffer pcx;
        expectSucceeded(convert(c.bytes, "PCX", c.source, pcx));
        ASSERT_FALSE(pcx.empty());
        EXPECT_EQ(pcx[0], 0x0A);
        EXPECT_EQ(workFile(kConversionSourceFile), c.bytes);
        // Just the JPG takes the detour through 24 bits; a BMP is read as it is, whatever its
        // depth.
        EXPECT_EQ(workFileExists(kConversionBmp24File), c.throughBmp24);
        if (c.throughBmp24) {
            EXPECT_EQ(ByteReader(workFile(kConversionBmp24File)).u16(28), 24);
        }
        const auto result = imaging::decodePcx(pcx);
        const auto original = imaging::decodePicture(c.bytes);
        ASSERT_TRUE(result && original);
        EXPECT_EQ(result->bitDepth, 8);
        EXPECT_LT(meanColourDifference(*result, *original), 6.0);
    }
}

TEST_F(ConvertPictureFormat, AJpegThatCannotBeConvertedFailsOnceWithAnEmptyResult) {
    const ByteBuffer jpeg = picture("JPG");
    // A good conversion first, so that a work file of that one is there to be mistaken for a
    // result.
    ByteBuffer earlier;
    expectSucceeded(convert(jpeg, "BMP", "JPG", earlier));
    ASSERT_TRUE(workFileExists(kConversionBmp24File));

    struct Case {
        const char* what;
        ByteBuffer bytes;
    };
    // Each of these starts with FF D8, so a look at the first bytes alone would accept it. In the
    // last one the space ends the hex escape; a letter from a to f in its place would become part
    // of it.
    const Case damaged[] = {
        {"cut short", ByteBuffer(jpeg.begin(), jpeg.begin() + 600)},
        {"the start marker alone", {0xFF, 0xD8}},
        {"the start marker and text", toByteBuffer("\xFF\xD8 this is no picture")},
    };
    for (const PictureKind target : {"BMP", "PCX"}) {
        for (const Case& c : damaged) {
            SCOPED_TRACE(target + " from a JPG " + c.what);
            // Starts non-empty, so that the empty result below must come from the call.
            ByteBuffer result = {1};
            expectFailedOnce(convert(c.bytes, target, "JPG", result));
            EXPECT_TRUE(result.empty());
            // The source file is written before the decoding fails, so it holds the damaged bytes
            // and not those of the earlier good conversion.
            EXPECT_EQ(workFile(kConversionSourceFile), c.bytes);
        }
    }
}

TEST_F(ConvertPictureFormat, AnUnreadablePictureFailsOnEveryRoad) {
    // Begins with the BMP signature but has no usable header, so recognising the signature is not
    // enough.
    const ByteBuffer junk = toByteBuffer("BM not really a bitmap");
    struct Case {
        PictureKind target;
        PictureKind source;
    };
    // The five pairs besides BMP from JPG, which the test above covers with damaged files.
    for (const Case& c : {Case{"JPG", "BMP"}, Case{"JPG", "PCX"}, Case{"BMP", "PCX"},
                          Case{"PCX", "BMP"}, Case{"PCX", "JPG"}}) {
        SCOPED_TRACE(c.target + " from " + c.source);
        ByteBuffer result;
        expectFailedOnce(convert(junk, c.target, c.source, result));
        EXPECT_TRUE(result.empty());
    }
}

// Covers a picture that has its target kind already, kinds without a conversion here, lower-case
// names and empty ones. Kinds are compared with their case, so "jpg" is not "JPG". The call still
// announces itself before it fails.
TEST_F(ConvertPictureFormat, AnotherPairOfKindsDoesNothingAndFails) {
    const ByteBuffer bmp = picture("BMP3", kTrueColourBmp);
    const ByteBuffer jpeg = picture("JPG");
    struct Case {
        PictureKind target;
        PictureKind source;
        // A reference, not a copy; the two pictures above outlive the cases.
        const ByteBuffer& bytes;
    };
    const auto workBefore = filesIn(g_workDir);
    for (const Case& c :
         {Case{"JPG", "JPG", jpeg}, Case{"JPG", "GRFX", bmp}, Case{"JPG", "ERROR", bmp},
          Case{"GRFX", "BMP", bmp}, Case{"ERROR", "JPG", jpeg}, Case{"jpg", "BMP", bmp},
          Case{"bmp", "JPG", jpeg}, Case{"", "", bmp}}) {
        SCOPED_TRACE("'" + c.target + "' from '" + c.source + "'");
        ByteBuffer result = {1};
        expectFailedOnce(convert(c.bytes, c.target, c.source, result));
        EXPECT_TRUE(result.empty());
    }
    // A pair that is not handled must be turned away before the source work file is written.
    EXPECT_EQ(filesIn(g_workDir), workBefore) << "nothing was written";
}

}  // namespace
}  // namespace vantor::testing
