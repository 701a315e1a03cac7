// The small logo of module 1A: a 640x80 picture becomes a 16-colour GRFX picture, compressed by
// the real module utility, and Execute pastes it into module 1A.
#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>

#include "common/shared_state.h"
#include "common/unit_names.h"
#include "fixture_files.h"
#include "replace/rom/module_checksum.h"
#include "support/rom_builder.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using fixture::RomBuilder;

// The fixed 16-colour table as red, green, blue.
constexpr std::uint8_t kTable[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0x80, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

// Each test starts from a ROM holding a compressed module 0E and, after it, a compressed module 1A
// that is already selected. executeWith then drives the window like a user and hands back the
// unpacked picture. It finds the module through header, so a test that builds another ROM must set
// that member again before calling it.
class SmallLogo : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        g_programDir = programFolder.path().string();
        RomBuilder builder;
        builder.addModule(
            {.type = 0x0E, .compressedFrom = fixture::patternBytes(9000, 1), .dataSize = 0x10000});
        // The old picture unpacks to 25686 bytes, the same size as the new one: 86 bytes in front
        // of the pixels and 80 rows of 320 bytes.
        smallLogo = builder.addModule(
            {.type = 0x1A, .compressedFrom = fixture::patternBytes(25686, 2), .dataSize = 0x8000});
        image = builder.build();
        header = builder.headerOffset(smallLogo);
        const fs::path rom = files / "SMALL.ROM";
        writeBytes(rom, image);
        harness.chooseRom(rom);
        // The list counts from 0 and module 0E went in first, so 1 is module 1A; the check below
        // stops the test if another module is selected.
        harness.chooseModule(1);
        ASSERT_EQ(g_moduleId, "1A");
    }

    // Chooses the picture, runs Execute and answers the GRFX picture now in module 1A.
    std::optional<ByteBuffer> executeWith(const fs::path& picture) {
        harness.choosePicture(picture);
        QTest::mouseClick(harness.units().执行, Qt::LeftButton);
        const fs::path out = programFolder / "SMALL_LOGO.ROM";
        if (!fs::exists(out)) {
            return std::nullopt;
        }
        const ByteBuffer patched = readBytes(out);
        // A test may call this twice; with the old output left behind, a second run that wrote
        // nothing would still seem to succeed.
        fs::remove(out);
        // The checksum function takes a position counted from 1, hence header + 1. A stored
        // checksum that balances the module makes the result 0. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);
        // The body starts behind the 20-byte module header.
        return unpackCompressedBody(patched, header + 20);
    }

    WindowHarness harness;
    TempFolder files;
    TempFolder programFolder;
    ByteBuffer image;
    int smallLogo = 0;
    std::size_t header = 0;
};

TEST_F(SmallLogo, APictureBecomesAGrfxPictureOnTheFixedTableWhateverTheFormatBox) {
    const fs::path picture = files / "banner.bmp";
    makePicture(picture, 640, 80, "BMP3", {"-type", "TrueColor"});
    std::optional<ByteBuffer> previous;
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        harness.units().转换格式选择框->setChecked(checked);
        // Counted before the picture is chosen, so the picture size line belongs to the four new
        // lines.
        const auto lines = harness.statusLines().size();
        const auto grfx = executeWith(picture);
        ASSERT_TRUE(grfx.has_value());
        ASSERT_EQ(grfx->size(), 25686u);
        EXPECT_EQ(ByteBuffer(grfx->begin(), grfx->begin() + 4), toByteBuffer("GRFX"));
        for (int k = 0; k < 16; ++k) {
            for (int c = 0; c < 3; ++c) {
                // The table starts at byte 32 with three bytes a colour, cut from eight bits to
                // six: 0xFF is stored as 0x3F and 0xC0 as 0x30.
                EXPECT_EQ((*grfx)[32 + 3 * k + c], kTable[k][c] >> 2) << k;
            }
        }
        EXPECT_EQ(readBytes(fs::path(g_workDir) / "TEMP.LOGO"), *grfx);
        EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "BMP.LOGO"));
        // Picture size line, the two checksum lines and the success line: the build adds none.
        EXPECT_EQ(harness.statusLines().size(), lines + 4);
        if (previous) {
            EXPECT_EQ(*grfx, *previous);
        }
        previous = grfx;
    }
}

TEST_F(SmallLogo, ColoursOfTheTableKeepEveryPixel) {
    const fs::path picture = files / "table.bmp";
    // Left half red (index 9), right half light grey (index 8), a dark cyan band (index 6).
    ASSERT_EQ(runTool({"convert", "-size", "640x80", "xc:#FF0000", "-fill", "#C0C0C0", "-draw",
                       "rectangle 320,0 639,79", "-fill", "#008080", "-draw",
                       "rectangle 0,70 639,79", "-type", "TrueColor", "BMP3:" + picture.string()}),
              0);
    const auto grfx = executeWith(picture);
    ASSERT_TRUE(grfx.has_value());
    ASSERT_EQ(grfx->size(), 25686u);
    auto pixel = [&](int x, int y) {
        // Two pixels share a byte, the left one in the high half. Pixel (319, 69) is the low half
        // of byte 86 + 69 * 320 + 159 = 22325.
        const std::uint8_t byte = (*grfx)[86 + static_cast<std::size_t>(y) * 320 + x / 2];
        return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    };
    // The cyan band is at the bottom of the picture, so rows stored bottom first would put index 6
    // here.
    EXPECT_EQ(pixel(0, 0), 9);
    EXPECT_EQ(pixel(319, 69), 9);
    EXPECT_EQ(pixel(320, 0), 8);
    EXPECT_EQ(pixel(639, 69), 8);
    EXPECT_EQ(pixel(0, 70), 6) << "the top row comes first";
    EXPECT_EQ(pixel(639, 79), 6);
}

TEST_F(SmallLogo, JpegAndPcxPicturesGoThroughTheConversionFileWhichIsDeleted) {
    for (const char* format : {"JPG", "PCX"}) {
        SCOPED_TRACE(format);
        const fs::path picture = files / (std::string("banner.") + format);
        makePicture(picture, 640, 80, format);
        const auto grfx = executeWith(picture);
        ASSERT_TRUE(grfx.has_value());
        EXPECT_EQ(grfx->size(), 25686u);
        EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "BMP.LOGO"));
    }
}

TEST_F(SmallLogo, ABmpTheBitmapFacilityDoesNotReadEndsWithTheEncodersBoxAlone) {
    const fs::path picture = files / "rle.bmp";
    makePicture(picture, 640, 80, "BMP3", {"-colors", "16", "-compress", "RLE"});
    // Byte 30 is the low byte of the compression field in the BMP header: 1 is RLE8, 2 is RLE4.
    const std::uint8_t compression = readBytes(picture)[30];
    ASSERT_TRUE(compression == 1 || compression == 2) << "ImageMagick wrote a run-length bitmap";
    harness.choosePicture(picture);
    // Counted after the choice, so whatever choosing the picture reported is left out.
    const auto lines = harness.statusLines().size();
    const auto boxes = harness.person().boxes.size();
    QTest::mouseClick(harness.units().执行, Qt::LeftButton);
    EXPECT_EQ(harness.statusLines().size(), lines);
    ASSERT_EQ(harness.person().boxes.size(), boxes + 1);
    EXPECT_EQ(harness.person().boxes.back(), (RecordedBox{"sdf", MB_OK, "信息："}));
    EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "TEMP.LOGO"));
    EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "AMIMMWIN.EXE"));
    EXPECT_TRUE(fs::is_empty(programFolder.path()));
}

TEST_F(SmallLogo, AFourBitPictureLosesItsOwnColourTable) {
    const fs::path picture = files / "own.bmp";
    makePicture(picture, 640, 80, "BMP3", {"+dither", "-colors", "16", "-type", "Palette"});
    // Byte 28 holds the bits per pixel; 4 means a palette picture with a colour table of its own.
    ASSERT_EQ(readBytes(picture)[28], 4);
    const auto grfx = executeWith(picture);
    ASSERT_TRUE(grfx.has_value());
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ((*grfx)[32 + 3 * k], kTable[k][0] >> 2) << k;
    }
}

TEST_F(SmallLogo, Module1AStoredUncompressedStillTakesTheCompressedSmallLogo) {
    RomBuilder builder;
    const int raw =
        builder.addModule({.type = 0x1A, .flags = 0x80, .data = fixture::noiseBytes(0x8000, 3)});
    // Both members replace the values from SetUp, because executeWith reads the result at header.
    // The file name stays SMALL.ROM, which keeps the output name it looks for.
    image = builder.build();
    header = builder.headerOffset(raw);
    const fs::path rom = files / "SMALL.ROM";
    writeBytes(rom, image);
    harness.chooseRom(rom);
    harness.chooseModule(0);
    const fs::path picture = files / "banner.bmp";
    makePicture(picture, 640, 80, "BMP3");
    const auto grfx = executeWith(picture);
    ASSERT_TRUE(grfx.has_value()) << "the body is taken as compressed: length dword first";
    EXPECT_EQ(grfx->size(), 25686u);
}

}  // namespace
}  // namespace vantor::testing
