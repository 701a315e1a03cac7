// With the conversion box checked, the new picture is first brought to the format and colour depth
// of the logo that the chosen module holds: through the real window and the real module utility.
#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "fixture_files.h"
#include "replace/rom/module_checksum.h"
#include "support/rom_builder.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using fixture::RomBuilder;

// A GRFX picture as the small-logo format stores it: header, palette, marker, 4-bit rows.
ByteBuffer grfxPicture(int width, int height) {
    // The fixed header is 32 bytes long. The bytes at offsets 18 to 21 are zero here because the
    // picture's width and height are written over them next.
    ByteBuffer grfx = {0x47, 0x52, 0x46, 0x58, 0x01, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0x4D, 0x41};
    putU16(grfx, 18, static_cast<std::uint16_t>(width));
    putU16(grfx, 20, static_cast<std::uint16_t>(height));
    // 48 palette bytes make three for each of the 16 values a 4-bit pixel can take. k stays below
    // 48, so the modulo never wraps and the bytes simply run from 0 to 47.
    for (int k = 0; k < 48; ++k) {
        grfx.push_back(static_cast<std::uint8_t>(k % 64));
    }
    // The explicit length 6 keeps the two leading zero bytes. Without it the string would end at
    // the first zero and the marker would be empty.
    for (const char c : std::string("\0\0NEWL", 6)) {
        grfx.push_back(static_cast<std::uint8_t>(c));
    }
    // Two pixels share a byte, and the product is worked out from the left: 640 / 2 * 480 gives
    // 153600 bytes. At width 640 a row takes 320 bytes, so i / 320 fills each row with its own row
    // number, and row 256 starts again at 0.
    for (int i = 0; i < width / 2 * height; ++i) {
        grfx.push_back(static_cast<std::uint8_t>((i / 320) & 0xFF));
    }
    return grfx;
}

class FormatMatching : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        // Set after start(), because starting the window puts the folder of the running program in
        // this global. Pointing it at a temporary folder lets the tests look there for the patched
        // ROM.
        g_programDir = programFolder.path().string();
    }

    // A ROM whose module 0E holds the old logo, compressed or as it is; returns its header offset.
    std::size_t chooseRomHolding(const ByteBuffer& oldLogo, bool compressed) {
        RomBuilder builder(2 * fixture::MiB);
        builder.placementStart(fixture::MiB);  // room after the logo for its larger size field
        builder.addModule({.type = 0x11, .data = fixture::noiseBytes(0x400, 1)});
        ByteBuffer stored = oldLogo;
        // The logo module gets 0x60000 (393216) bytes in both forms, so a new picture that comes
        // out longer than the old logo still finds space.
        const std::size_t room = 0x60000;
        int logo = 0;
        if (compressed) {
            logo = builder.addModule({.type = 0x0E,
                                      .compressedFrom = oldLogo,
                                      .dataSize = static_cast<std::uint32_t>(room)});
        } else {
            // The uncompressed logo is padded with 0xFF up to the full room. The module's data is
            // therefore longer than the picture inside it, which is why reading it back needs a
            // length from elsewhere.
            stored.resize(room, 0xFF);
            logo = builder.addModule({.type = 0x0E, .flags = 0x80, .data = stored});
        }
        // Kept in the fixture so that a test can compare the patched file's size with the
        // original.
        image = builder.build();
        const fs::path rom = files / "BOARD.ROM";
        writeBytes(rom, image);
        harness.chooseRom(rom);
        // The offset counts from zero and points at the module header. The module's data starts 20
        // bytes later.
        return builder.headerOffset(logo);
    }

    fs::path picture(const std::string& name, const std::string& format,
                     const std::vector<std::string>& options = {}) {
        const fs::path path = files / name;
        // The size is fixed at 640*480, one of the two the window accepts, so the tests vary only
        // the format and the depth.
        makePicture(path, 640, 480, format, options);
        return path;
    }

    // Chooses the picture and runs Execute with the box checked; the module's new data.
    std::optional<ByteBuffer> execute(const fs::path& newPicture, std::size_t header,
                                      bool compressed) {
        harness.choosePicture(newPicture);
        // No test here checks the box itself, so this also pins down that the box starts out
        // checked.
        EXPECT_TRUE(harness.units().转换格式选择框->isChecked());
        // Counted after the picture is chosen, since that choice adds a status line of its own.
        // newLines() then returns only what Execute wrote.
        linesBefore = harness.statusLines().size();
        QTest::mouseClick(harness.units().执行, Qt::LeftButton);
        // The output takes the name of BOARD.ROM with _LOGO added before the extension.
        const fs::path out = programFolder / "BOARD_LOGO.ROM";
        if (!fs::exists(out)) {
            return std::nullopt;
        }
        const ByteBuffer patched = readBytes(out);
        // Removed at once so that in a looping test the next pass cannot mistake this file for its
        // own result.
        fs::remove(out);
        // The checksum function takes the header position counted from 1, hence the + 1. A result
        // of 0 means the module's checksum balances after the new data went in.
        EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);
        // An uncompressed module carries padding after the picture, so the caller must set
        // newLength before this call. Left at 0, it would yield an empty buffer.
        if (!compressed) {
            return ByteBuffer(patched.begin() + static_cast<std::ptrdiff_t>(header + 20),
                              patched.begin() + static_cast<std::ptrdiff_t>(header + 20) +
                                  static_cast<std::ptrdiff_t>(newLength));
        }
        return unpackCompressedBody(patched, header + 20);
    }

    std::vector<Text> newLines() {
        // Held in a local so that both iterators below come from the same container.
        const auto lines = harness.statusLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()};
    }

    WindowHarness harness;
    TempFolder files;
    TempFolder programFolder;
    ByteBuffer image;
    std::size_t linesBefore = 0;
    // Read by execute() only for an uncompressed module; a compressed body is unpacked without it.
    std::size_t newLength = 0;
};

TEST_F(FormatMatching, AGrfxLogoMakesTheNewPictureAGrfxPicture) {
    const std::size_t header = chooseRomHolding(grfxPicture(640, 480), true);
    const auto body = execute(picture("logo.bmp", "BMP3"), header, true);
    ASSERT_TRUE(body.has_value());
    // 32 header bytes, 48 palette bytes, 6 marker bytes and 153600 bytes of pixels add up to
    // 153686.
    EXPECT_EQ(body->size(), 153686u);
    EXPECT_EQ(ByteBuffer(body->begin(), body->begin() + 4), toByteBuffer("GRFX"));
    const auto lines = newLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "原BIOS中的LOGO格式为 GRFX 格式");
    EXPECT_EQ(lines[1], "新LOGO图片格式为 BMP 格式");
    EXPECT_EQ(lines[2], "图片格式正在转换");
    EXPECT_EQ(lines[3], "图片格式转换完毕");
}

TEST_F(FormatMatching, AJpegLogoInAnUncompressedModuleMakesTheNewPictureAJpeg) {
    const fs::path oldJpeg = picture("old.jpg", "JPG");
    const std::size_t header = chooseRomHolding(readBytes(oldJpeg), false);
    const fs::path bmp =
        picture("new.bmp", "BMP3", {"+dither", "-colors", "64", "-type", "Palette"});
    // execute() is not used here, because the length of the converted JPEG is known only once
    // TEMP.LOGO has been written.
    harness.choosePicture(bmp);
    QTest::mouseClick(harness.units().执行, Qt::LeftButton);
    const ByteBuffer converted = readBytes(fs::path(g_workDir) / "TEMP.LOGO");
    ASSERT_GE(converted.size(), 2u);
    // FF D8 is the marker that every JPEG stream starts with.
    EXPECT_EQ(converted[0], 0xFF);
    EXPECT_EQ(converted[1], 0xD8);
    const ByteBuffer patched = readBytes(programFolder / "BOARD_LOGO.ROM");
    // Equal sizes show that the module was patched in its place, without shifting what follows it.
    ASSERT_EQ(patched.size(), image.size());
    EXPECT_TRUE(std::equal(converted.begin(), converted.end(),
                           patched.begin() + static_cast<std::ptrdiff_t>(header + 20)));
    EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);
}

TEST_F(FormatMatching, BmpPicturesTakeTheDepthOfTheBmpLogo) {
    struct Case {
        const char* what;
        std::vector<std::string> oldOptions, newOptions;
        int expectedDepth;
    };
    const Case cases[] = {
        {"8-bit logo, 24-bit picture",
         {"+dither", "-colors", "200", "-type", "Palette"},
         {"-type", "TrueColor"},
         8},
        {"24-bit logo, 8-bit picture",
         {"-type", "TrueColor"},
         {"+dither", "-colors", "200", "-type", "Palette"},
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path oldLogo = picture("old.bmp", "BMP3", c.oldOptions);
        const std::size_t header = chooseRomHolding(readBytes(oldLogo), true);
        // Dropped before each run so that the comparison with Good.LG below cannot pass on a file
        // from the previous case.
        fs::remove(fs::path(g_workDir) / "Good.LG");
        const auto body = execute(picture("new.bmp", "BMP3", c.newOptions), header, true);
        ASSERT_TRUE(body.has_value());
        // Offset 28 of a BMP file holds the bits per pixel: 14 bytes of file header, then 14 bytes
        // into the info header.
        EXPECT_EQ(ByteReader(*body).u16(28), c.expectedDepth);
        EXPECT_EQ(*body, readBytes(fs::path(g_workDir) / "Good.LG"));
        EXPECT_EQ(newLines().front(), "原BIOS中的LOGO格式为 BMP 格式");
    }
}

TEST_F(FormatMatching, APictureOfTheLogosKindAndDepthGoesInUnchanged) {
    struct Case {
        const char* format;
        std::vector<std::string> options;
        bool compressed;
    };
    for (const Case& c : {Case{"BMP3", {"+dither", "-colors", "100", "-type", "Palette"}, true},
                          Case{"JPG", {}, true}, Case{"PCX", {}, true}, Case{"JPG", {}, false}}) {
        SCOPED_TRACE(c.format + std::string(c.compressed ? " compressed" : " as it is"));
        const fs::path oldLogo = picture("old.pic", c.format, c.options);
        const std::size_t header = chooseRomHolding(readBytes(oldLogo), c.compressed);
        fs::remove(fs::path(g_workDir) / "Good.LG");
        const fs::path newPicture = picture("new.pic", c.format, c.options);
        const ByteBuffer expected = readBytes(newPicture);
        // Needed by the uncompressed case, where execute() cuts the picture out of the padded
        // module by this length.
        newLength = expected.size();
        const auto body = execute(newPicture, header, c.compressed);
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(*body, expected);
        // Good.LG is where a converted BMP lands, so its absence after the removal above shows
        // that the picture was not converted.
        EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "Good.LG"));
        EXPECT_EQ(newLines().size(), 5u) << "two kind lines, two checksum lines, the success line";
    }
}

TEST_F(FormatMatching, ALogoOfNoKnownKindStopsWithItsMessageNamingTheModule) {
    const std::size_t header = chooseRomHolding(fixture::noiseBytes(5000, 9), true);
    (void)header;
    harness.choosePicture(picture("new.bmp", "BMP3"));
    QTest::mouseClick(harness.units().执行, Qt::LeftButton);
    const Text message = "原BIOS中的LOGO格式无法识别,请确认LOGO是否位于 0E 模块后重试!";
    EXPECT_EQ(harness.statusLines().back(), message);
    EXPECT_EQ(harness.person().boxes.back(), (RecordedBox{message, MB_OK, "信息："}));
    // The run has to end before any ROM is written, so the program folder stays empty.
    EXPECT_TRUE(fs::is_empty(programFolder.path()));
    EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "LOGO.BM_"));
}

}  // namespace
}  // namespace vantor::testing
