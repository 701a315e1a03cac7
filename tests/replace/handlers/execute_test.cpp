// Execute through the real window and the real module utility: the patched image, its checksum,
// the output file, the log, and every stop before anything is written.
#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "common/unit_names.h"
#include "fixture_files.h"
#include "payloads/embedded_payloads.h"
#include "replace/rom/module_checksum.h"
#include "support/rom_builder.h"
#include "support/test_files.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using fixture::MiB;
using fixture::ModuleSpec;
using fixture::RomBuilder;

// Drives the main window the way a person would: choose a ROM, choose a picture, click Execute.
// Inputs are kept in one folder and outputs in another, so a test can show that nothing was
// written by finding the output folder empty.
class Execute : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        // Outputs go beside the program; each test gets a program folder of its own so that tests
        // running side by side do not share LOGO.LOG.
        g_programDir = programFolder.path().string();
    }

    // An existing file of that name is overwritten, which lets a test choose the same ROM again
    // with other bytes.
    fs::path writeRom(const std::string& name, const ByteBuffer& image) {
        const fs::path path = files / name;
        writeBytes(path, image);
        return path;
    }
    void chooseRom(const fs::path& path) { harness.chooseRom(path); }
    // The picture goes in as chosen: these tests are about Execute, not about format matching.
    void choosePicture(const fs::path& path) {
        harness.choosePicture(path);
        harness.units().转换格式选择框->setChecked(false);
    }
    fs::path picture(const std::string& name, int width, int height, const std::string& format) {
        const fs::path path = files / name;
        makePicture(path, width, height, format);
        return path;
    }
    void execute() { QTest::mouseClick(harness.units().执行, Qt::LeftButton); }
    fs::path output(const std::string& name) { return programFolder / name; }
    // first is the number of status lines counted before the action under test. It must not exceed
    // the present number, or the range would be invalid.
    std::vector<Text> linesAfter(std::size_t first) {
        const auto lines = harness.statusLines();
        return std::vector<Text>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
    }

    // The output differs from the input only in the checksum field and the first n data bytes.
    void expectOnlyModuleChanged(const ByteBuffer& in, const ByteBuffer& out, std::size_t header,
                                 std::size_t n) {
        // The loop indexes both buffers with the same i, so a difference in size has to stop the
        // check here.
        ASSERT_EQ(in.size(), out.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            // A module starts with a 20-byte header whose bytes 4 to 7 hold the checksum. For a
            // header at 0x30 the checksum is at 0x34 to 0x37 and the data start at 0x44.
            const bool checksumField = i >= header + 4 && i < header + 8;
            const bool newData = i >= header + 20 && i < header + 20 + n;
            if (!checksumField && !newData && in[i] != out[i]) {
                ADD_FAILURE() << "byte " << i << " changed outside the module's new data";
                // One stray byte is enough; a shifted image would otherwise report nearly every
                // byte.
                return;
            }
        }
    }

    WindowHarness harness;
    TempFolder files;
    TempFolder programFolder;
};

struct RomCase {
    const char* what;
    std::size_t size;
    fixture::Layout layout;
};

// Follows a compressed module from the choice of the files to the finished image, for several
// image sizes and both pointer layouts. The new body is unpacked again and must give back the
// picture byte for byte.
TEST_F(Execute, CompressedRoadPatchesModule0EWithASoundChecksum) {
    for (const RomCase c : {RomCase{"1 MiB far", 1 * MiB, fixture::Layout::farPointer},
                            RomCase{"1 MiB flat", 1 * MiB, fixture::Layout::flatPointer},
                            RomCase{"2 MiB far", 2 * MiB, fixture::Layout::farPointer},
                            RomCase{"512 KiB far", MiB / 2, fixture::Layout::farPointer}}) {
        SCOPED_TRACE(c.what);
        RomBuilder builder(c.size);
        builder.layout(c.layout);
        // The other modules are filled with noise, so a write that strays into them shows up as a
        // changed byte.
        builder.addModule({.type = 0x11, .data = fixture::noiseBytes(0x800, 1)});
        builder.addModule({.type = 0x80, .data = fixture::noiseBytes(0x40, 2)});
        const int logo = builder.addModule(
            {.type = 0x0E, .compressedFrom = fixture::patternBytes(40000, 7), .dataSize = 0x20000});
        const ByteBuffer image = builder.build();
        const fs::path rom = writeRom("BOARD.ROM", image);
        const fs::path bmp = picture("logo.bmp", 640, 480, "BMP3");
        chooseRom(rom);
        choosePicture(bmp);
        harness.units().转换格式选择框->setChecked(false);
        // Counted after both files are chosen, so the lines that choosing them adds are left out
        // of the comparison.
        const auto before = harness.statusLines().size();
        execute();

        const fs::path out = output("BOARD_LOGO.ROM");
        ASSERT_TRUE(fs::exists(out));
        const ByteBuffer patched = readBytes(out);
        const std::size_t header = builder.headerOffset(logo);
        const ByteReader reader(patched);
        // The body begins with its own length, which also bounds the region that may differ from
        // the input. Any change beyond it counts as a stray write.
        const std::uint32_t bodyLength = reader.u32(header + 20);
        const ByteBuffer pictureBytes = readBytes(bmp);
        const auto decoded = unpackCompressedBody(patched, header + 20);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, pictureBytes);
        // The checksum function counts positions from 1, hence the + 1. A result of 0 means that
        // the stored checksum fits the module.
        EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);
        expectOnlyModuleChanged(image, patched, header, bodyLength);
        EXPECT_EQ(readBytes(rom), image) << "the chosen ROM file is never written";

        // The log shows the checksum in capital hex digits without leading zeros: 0x00AB12CD
        // appears as AB12CD.
        const Text newChecksum = [&] {
            char text[16];
            std::snprintf(text, sizeof text, "%X", reader.u32(header + 4));
            return Text(text);
        }();
        EXPECT_EQ(
            linesAfter(before),
            (std::vector<Text>{"被修改的BIOS LOGO 模块 CheckSum：0",
                               "已修改的BIOS LOGO 模块 CheckSum：" + newChecksum + "  已修正！",
                               "LOGO修改完成，BIOS 文件为 " + out.string()}));
        EXPECT_EQ(harness.person().boxes.back(),
                  (RecordedBox{"LOGO修改完成，BIOS 文件为 " + out.string(), MB_OK, "信息"}));
        // The compressed picture is an intermediate file and must be gone from the work folder
        // afterwards.
        EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "LOGO.BM_"));
        EXPECT_FALSE(fs::exists(output("LOGO.LOG"))) << "no log unless asked for";
        // Without this the next round could find the output of this one and pass without writing
        // anything.
        fs::remove(out);
    }
}

TEST_F(Execute, TheCarriedTemplateTakesA24BitAndAn8BitPicture) {
    const fs::path rom =
        writeRom("SPACE.ROM", ByteBuffer(templateRomPayload().begin(), templateRomPayload().end()));
    chooseRom(rom);
    // The ROM is chosen once for both rounds, so the second picture goes into the image as it was
    // loaded and not into the first result.
    for (const char* depth : {"24", "8"}) {
        SCOPED_TRACE(depth);
        const fs::path bmp = files / (std::string("logo") + depth + ".bmp");
        // 200 colours are too many for a 4-bit palette, so the second picture needs 8 bits per
        // pixel.
        makePicture(bmp, 640, 480, "BMP3",
                    std::string(depth) == "8"
                        ? std::vector<std::string>{"+dither", "-colors", "200", "-type", "Palette"}
                        : std::vector<std::string>{});
        choosePicture(bmp);
        execute();
        // rfind from position 0 can match just at the start, so this asks whether the line begins
        // with the text.
        ASSERT_EQ(harness.statusLines().back().rfind("LOGO修改完成", 0), 0u)
            << harness.statusLines().back();
        const ByteBuffer patched = readBytes(output("SPACE_LOGO.ROM"));
        ASSERT_EQ(patched.size(), 1 * MiB);
        // The module's header is at 48, or 0x30: counted from 1 that is 49, and the data follow
        // the 20 header bytes at 0x44.
        EXPECT_EQ(computeModuleChecksum(patched, 49), 0u);
        const auto decoded = unpackCompressedBody(patched, 0x44);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, readBytes(bmp));
        fs::remove(output("SPACE_LOGO.ROM"));
    }
}

TEST_F(Execute, UncompressedRoadPastesThePictureBytesAsTheyAreWithoutTheUtility) {
    const fs::path jpg = picture("photo.jpg", 640, 480, "JPG");
    const ByteBuffer jpegBytes = readBytes(jpg);
    RomBuilder builder;
    // The module has 4001 bytes more than the picture needs. The comparison below shows that this
    // rest keeps its old bytes and is not cleared.
    const int logo = builder.addModule(
        {.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(jpegBytes.size() + 4001, 3)});
    builder.addModule({.type = 0x80, .data = fixture::noiseBytes(64, 4)});
    const ByteBuffer image = builder.build();
    chooseRom(writeRom("RAW.ROM", image));
    choosePicture(jpg);
    harness.units().转换格式选择框->setChecked(false);
    execute();

    const ByteBuffer patched = readBytes(output("RAW_LOGO.ROM"));
    const std::size_t header = builder.headerOffset(logo);
    ASSERT_EQ(patched.size(), image.size());
    EXPECT_TRUE(std::equal(jpegBytes.begin(), jpegBytes.end(), patched.begin() + header + 20));
    expectOnlyModuleChanged(image, patched, header, jpegBytes.size());
    EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u)
        << "the span takes the bytes that fill the last dword too";
    // This road needs neither the utility nor the template ROM, so neither may have been put into
    // the work folder.
    EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "AMIMMWIN.EXE"));
    EXPECT_FALSE(fs::exists(fs::path(g_workDir) / "SPACE.ROM"));
}

// Tries the exact fit and one byte less room, each with the conversion box on and off.
TEST_F(Execute, ABodyThatFillsTheModuleExactlyFitsAndOneByteMoreIsTooLarge) {
    const fs::path bmp = picture("logo.jpg", 640, 480, "JPG");
    const std::size_t length = readBytes(bmp).size();
    for (const bool checked : {true, false}) {
        for (const std::size_t room : {length, length - 1}) {
            SCOPED_TRACE(room);
            // The module holds a JPEG logo, so that the checked box finds the same kind.
            ByteBuffer oldLogo = readBytes(bmp);
            // room is at most the picture's length, so this keeps all of it or drops its last
            // byte.
            oldLogo.resize(room, 0xFF);
            RomBuilder builder;
            builder.addModule({.type = 0x0E, .flags = 0x80, .data = oldLogo});
            chooseRom(writeRom("FIT.ROM", builder.build()));
            choosePicture(bmp);
            // Has to follow choosePicture, which switches the box off.
            harness.units().转换格式选择框->setChecked(checked);
            execute();
            if (room == length) {
                EXPECT_TRUE(fs::exists(output("FIT_LOGO.ROM")));
                fs::remove(output("FIT_LOGO.ROM"));
            } else {
                EXPECT_FALSE(fs::exists(output("FIT_LOGO.ROM")));
                // The advice to try the automatic conversion appears just when the box is off;
                // with the box on it would be of no use.
                const Text message =
                    checked ? "图片太大,无法替换 请修改图片后重试!"
                            : "图片太大,无法替换 请修改图片后重试! 或 请尝试一下自动转换图片格式.";
                EXPECT_EQ(harness.statusLines().back(), message);
                EXPECT_EQ(harness.person().boxes.back(), (RecordedBox{message, MB_OK, "信息："}));
            }
        }
    }
}

// Checks the pairing both ways: a picture 80 lines high needs module 1A, and module 1A needs such
// a picture.
TEST_F(Execute, PictureHeightAndModuleMustAgree) {
    RomBuilder builder;
    builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(0x20000, 1)});
    builder.addModule({.type = 0x1A, .compressedFrom = fixture::patternBytes(25686, 2)});
    chooseRom(writeRom("PAIR.ROM", builder.build()));

    // Module 0E is the one in use at this point, so the low picture is refused and the message
    // asks for 1A.
    choosePicture(picture("small.bmp", 640, 80, "BMP3"));
    execute();
    EXPECT_EQ(harness.person().boxes.back(),
              (RecordedBox{"图片的分辨率为 640*80 请选择1A模块!", MB_OK, "信息"}));
    EXPECT_EQ(harness.statusLines().back(), "图片的分辨率为 640*80 请选择1A模块!");

    harness.choosePicture(std::nullopt);  // cancel: empty box
    // Modules are counted from 0 in the order in which they were added, so 1 is the 1A module.
    harness.chooseModule(1);
    ASSERT_EQ(g_moduleId, "1A");
    choosePicture(picture("full.bmp", 640, 480, "BMP3"));
    execute();
    EXPECT_EQ(harness.person().boxes.back(),
              (RecordedBox{"修改的是1A模块 请选择分辨率为 640*80 的图片!", MB_OK, "信息"}));
    // Covers both refusals, as nothing has been removed from the folder in between.
    EXPECT_TRUE(fs::is_empty(programFolder.path())) << "nothing written";
}

TEST_F(Execute, AStoredChecksumOneBelowTheSoundValueIsRefused) {
    RomBuilder builder;
    const int logo =
        builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(0x20000, 6)});
    // The log shows the residue of the sum: 0 for a sound module and 1 for a stored value that is
    // one too low.
    builder.breakChecksum(logo);
    chooseRom(writeRom("BAD.ROM", builder.build()));
    choosePicture(picture("logo.jpg", 640, 480, "JPG"));
    // The log is asked for, so its absence below comes from the refusal and not from the box.
    harness.units().记录日志选择框->setChecked(true);
    const auto before = harness.statusLines().size();
    execute();
    EXPECT_EQ(linesAfter(before), (std::vector<Text>{"被修改的BIOS LOGO 模块 CheckSum：1",
                                                     "原BIOS LOGO模块Cheksum有问题！"}));
    EXPECT_TRUE(fs::is_empty(programFolder.path())) << "no output and no log";
}

// The checksum works on whole dwords. A module of 0x20001 bytes leaves one byte in its last dword,
// so the three bytes behind the data are part of the sum, both when the old module is checked and
// when the new checksum is made.
TEST_F(Execute, BytesAfterAnUnalignedModuleCountInBothSums) {
    const fs::path bmp = picture("logo.jpg", 640, 480, "JPG");
    RomBuilder builder;
    const int logo =
        builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(0x20001, 8)});
    ByteBuffer image = builder.build();
    const std::size_t header = builder.headerOffset(logo);
    // Makes sure that the builder did not round the size up, which would leave no bytes behind the
    // data to test.
    ASSERT_EQ(ByteReader(image).u32(header) % 4, 1u);

    chooseRom(writeRom("ODD.ROM", image));
    choosePicture(bmp);
    execute();
    const ByteBuffer patched = readBytes(output("ODD_LOGO.ROM"));
    EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);

    // One of the three bytes after the data changed: the old residue is no longer 0.
    image[header + 20 + 0x20001 + 1] ^= 0x5A;
    // The output of the first run has to go, or the last check would find it.
    fs::remove(output("ODD_LOGO.ROM"));
    // The image was changed in memory, so it is written and chosen again for the window to load
    // the new bytes.
    chooseRom(writeRom("ODD.ROM", image));
    choosePicture(bmp);
    execute();
    EXPECT_EQ(harness.statusLines().back(), "原BIOS LOGO模块Cheksum有问题！");
    EXPECT_FALSE(fs::exists(output("ODD_LOGO.ROM")));
}

TEST_F(Execute, ASpanReachingTheImageEndCountsMissingBytesAsZero) {
    const fs::path bmp = picture("logo.jpg", 640, 480, "JPG");
    const std::size_t length = readBytes(bmp).size();
    // The module's data end at the image's last byte and their size is not a multiple of 4, so
    // the last dword of the span reaches 2 bytes past the end.
    const std::size_t size = 1 * MiB;
    // For example, a sum of 20000 becomes 20003 and then 20002, which is 4 * 5000 + 2. The last
    // dword then has two data bytes and two positions past the end.
    const std::size_t dataSize = ((length + 0x1000) | 3) - 1;  // 2 more than a multiple of 4
    // Chosen so that the header, its 20 bytes and the data add up to exactly the image size.
    const std::size_t header = size - 20 - dataSize;
    RomBuilder builder(size);
    builder.coreEnd(0x80000);
    const int logo = builder.addModule(
        {.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(dataSize, 9), .at = header});
    const ByteBuffer image = builder.build();
    ASSERT_EQ(builder.headerOffset(logo), header);
    // The old module must be sound by the same rule, or Execute would refuse it before patching
    // and this test would prove nothing.
    ASSERT_EQ(computeModuleChecksum(image, static_cast<std::int64_t>(header) + 1), 0u);
    chooseRom(writeRom("END.ROM", image));
    choosePicture(bmp);
    execute();
    const ByteBuffer patched = readBytes(output("END_LOGO.ROM"));
    ASSERT_EQ(patched.size(), image.size());
    EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);
}

TEST_F(Execute, AModuleClaimingMoreDataThanTheImageHoldsIsRefusedBeforeWriting) {
    const fs::path bmp = picture("logo.jpg", 640, 480, "JPG");
    const std::size_t size = 1 * MiB;
    // 0x1000 bytes before the end leave room for the header and 4076 bytes of data, far less than
    // the module claims.
    const std::size_t header = size - 0x1000;
    RomBuilder builder(size);
    builder.coreEnd(0x80000);
    // The claimed size still fits a signed 32-bit number, but adding the header's position to it
    // does not. A range check done in 32 bits would wrap to a negative end and let the module
    // through.
    builder.addModule({.type = 0x0E,
                       .flags = 0x80,
                       .data = fixture::noiseBytes(0x100, 1),
                       .at = header,
                       .dataSize = 0x7FFFFFF0});
    chooseRom(writeRom("CLAIM.ROM", builder.build()));
    choosePicture(bmp);
    harness.units().记录日志选择框->setChecked(true);
    execute();
    // The picture itself would fit the claimed size, so the refusal has to come from comparing the
    // claim with the image.
    EXPECT_EQ(harness.statusLines().back(), "模块容量超出了BIOS文件的范围,无法替换!");
    EXPECT_TRUE(fs::is_empty(programFolder.path()));
}

// The name is cut by count, not at the dot. "board.v2.bin" loses ".bin" and keeps its inner dot,
// "A.RO" has just four bytes and loses them all, and "ROM" is shorter than four and also ends up
// empty.
TEST_F(Execute, OutputNamesKeepAllButTheLastFourBytes) {
    struct Case {
        const char* rom;
        const char* output;
    };
    const fs::path bmp = picture("logo.jpg", 640, 480, "JPG");
    for (const Case c : {Case{"abcd.rom", "abcd_LOGO.ROM"}, Case{"A.RO", "_LOGO.ROM"},
                         Case{"ROM", "_LOGO.ROM"}, Case{"board.v2.bin", "board.v2_LOGO.ROM"}}) {
        SCOPED_TRACE(c.rom);
        RomBuilder builder;
        builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(0x20000, 2)});
        chooseRom(writeRom(c.rom, builder.build()));
        choosePicture(bmp);
        execute();
        EXPECT_TRUE(fs::exists(output(c.output)));
        // Two of the rows share the name "_LOGO.ROM", so a file left behind would let the second
        // pass unwritten.
        fs::remove(output(c.output));
    }
}

TEST_F(Execute, LogHoldsEveryStatusLineWithCrLfWhenAskedAndTwoRunsGiveTheSameFile) {
    RomBuilder builder;
    builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(0x20000, 3)});
    chooseRom(writeRom("LOG.ROM", builder.build()));
    choosePicture(picture("logo.jpg", 640, 480, "JPG"));

    // An old log with known content shows whether a run touches the file.
    writeBytes(output("LOGO.LOG"), asBytes("old log"));
    execute();
    EXPECT_EQ(readBytes(output("LOGO.LOG")), toByteBuffer("old log"))
        << "an unchecked box leaves an earlier log alone";
    const ByteBuffer first = readBytes(output("LOG_LOGO.ROM"));

    harness.units().记录日志选择框->setChecked(true);
    execute();
    // The second run overwrites the first output with the same bytes, so the result depends on
    // nothing but the two chosen files.
    EXPECT_EQ(readBytes(output("LOG_LOGO.ROM")), first);
    Text expected;
    // statusLines holds the lines of the whole session, so the expected log also covers the first
    // run and the choosing of the files.
    for (const Text& line : harness.statusLines()) {
        expected += line + "\r\n";
    }
    // The whole file is compared: the old log must be replaced, not appended to, and the last line
    // ends in CR LF too.
    EXPECT_EQ(readBytes(output("LOGO.LOG")), toByteBuffer(expected));
    EXPECT_EQ(harness.statusLines().back().rfind("LOGO修改完成", 0), 0u);
}

TEST_F(Execute, AnOutputThatCannotBeWrittenShowsNothingButTheLogIsStillWritten) {
    RomBuilder builder;
    builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(0x20000, 3)});
    chooseRom(writeRom("LOCKED.ROM", builder.build()));
    choosePicture(picture("logo.jpg", 640, 480, "JPG"));
    fs::create_directory(output("LOCKED_LOGO.ROM"));  // a folder of that name: the write fails
    harness.units().记录日志选择框->setChecked(true);
    // Choosing the files may already have shown boxes, so the number is compared and not checked
    // against zero.
    const auto boxes = harness.person().boxes.size();
    execute();
    EXPECT_EQ(harness.person().boxes.size(), boxes);
    // The run gets as far as the new checksum. The line that announces the finished file does not
    // follow, because the file was not written.
    EXPECT_EQ(harness.statusLines().back().rfind("已修改的BIOS LOGO 模块 CheckSum：", 0), 0u);
    const ByteBuffer log = readBytes(output("LOGO.LOG"));
    const Text text(log.begin(), log.end());
    EXPECT_NE(text.find("已修改的BIOS LOGO 模块 CheckSum："), Text::npos);
    // The log tells the same story as the window and must not claim success.
    EXPECT_EQ(text.find("LOGO修改完成"), Text::npos);
}

}  // namespace
}  // namespace vantor::testing
