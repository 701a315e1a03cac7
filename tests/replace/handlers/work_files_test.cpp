// Through the real window and the real module utility: whatever the user's files are called, and
// whatever earlier passes left in the work folder, Execute gives the right image or a refusal.
#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "fixture_files.h"
#include "replace/logo_patch.h"
#include "replace/rom/module_checksum.h"
#include "support/rom_builder.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using fixture::RomBuilder;

constexpr const char* kSuccessStart = "LOGO修改完成，BIOS 文件为 ";

class WorkFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        g_programDir = programFolder.path().string();
    }

    // Writes a ROM under that name whose modules 0E hold these logos, each with 384 KiB of room,
    // compressed or as they are; returns the header offsets.
    std::vector<std::size_t> writeRom(const fs::path& path, const std::vector<ByteBuffer>& logos,
                                      bool compressed = true) {
        constexpr std::uint32_t kRoom = 0x60000;
        RomBuilder builder(2 * fixture::MiB);
        builder.placementStart(fixture::MiB);
        builder.addModule({.type = 0x11, .data = fixture::noiseBytes(0x400, 1)});
        std::vector<int> indices;
        std::size_t at = fixture::MiB + 0x1000;
        for (const ByteBuffer& logo : logos) {
            ByteBuffer stored = logo;
            stored.resize(kRoom, 0xFF);
            indices.push_back(
                compressed
                    ? builder.addModule(
                          {.type = 0x0E, .compressedFrom = logo, .at = at, .dataSize = kRoom})
                    : builder.addModule({.type = 0x0E, .flags = 0x80, .data = stored, .at = at}));
            at += kRoom + 0x1000;
        }
        const ByteBuffer image = builder.build();
        writeBytes(path, image);
        std::vector<std::size_t> headers;
        for (const int i : indices) {
            headers.push_back(builder.headerOffset(i));
        }
        return headers;
    }

    fs::path picture(const fs::path& path, const std::string& format,
                     const std::vector<std::string>& options = {}) {
        fs::create_directories(path.parent_path());
        makePicture(path, 640, 480, format, options);
        return path;
    }

    void execute() {
        linesBefore = harness.statusLines().size();
        QTest::mouseClick(harness.units().执行, Qt::LeftButton);
    }
    std::vector<Text> newLines() {
        const auto lines = harness.statusLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()};
    }
    bool reportedSuccess() {
        const auto lines = newLines();
        return !lines.empty() && lines.back().rfind(kSuccessStart, 0) == 0;
    }
    // The unpacked logo of the output's module whose header is at that offset.
    std::optional<ByteBuffer> logoInOutput(const fs::path& output, std::size_t header) {
        if (!fs::exists(output)) {
            return std::nullopt;
        }
        const ByteBuffer patched = readBytes(output);
        EXPECT_EQ(computeModuleChecksum(patched, static_cast<std::int64_t>(header) + 1), 0u);
        return unpackCompressedBody(patched, header + 20);
    }

    WindowHarness harness;
    TempFolder files;
    TempFolder programFolder;
    std::size_t linesBefore = 0;
};

// The names of the fixed work files, in the letter case the tool writes them and in another.
TEST_F(WorkFiles, UserFilesNamedLikeWorkFilesGiveTheRightImage) {
    struct Case {
        const char* rom;
        const char* picture;
    };
    const Case cases[] = {
        {"SPACE.ROM", "logo.jpg"},
        {"space.rom", "logo.jpg"},
        {"AMIMMWIN.EXE", "logo.jpg"},
        {"TEMP.TXT", "logo.jpg"},
        {"LOGO_OLD.UK", "logo.jpg"},
        {"LOGO.BM_", "logo.jpg"},
        {"BOARD.ROM", "TEMP.TXT"},
        {"BOARD.ROM", "temp.txt"},
        {"BOARD.ROM", "LOGO_OLD.UK"},
        {"BOARD.ROM", "AMIMMWIN.EXE"},
        {"BOARD.ROM", "SPACE.ROM"},
        {"BOARD.ROM", "TEMP.LOGO"},
        {"BOARD.ROM", "Good.LG"},
        {"BOARD.ROM", "LOGO.BM_"},
        {"BOARD.ROM", "BMP.LOGO"},
        {"SPACE.ROM", "SPACE.ROM"},
        {"BIOS", "LOGO"},
    };
    // The module holds a JPEG logo; a JPEG picture then goes in unchanged.
    const ByteBuffer oldLogo = readBytes(picture(files / "old" / "old.jpg", "JPG"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rom) + " with " + c.picture);
        const fs::path rom = files / "roms" / c.rom;
        fs::create_directories(rom.parent_path());
        const std::size_t header = writeRom(rom, {oldLogo}).front();
        const ByteBuffer romBytes = readBytes(rom);
        const fs::path pic = picture(files / "pictures" / c.picture, "JPG",
                                     {"-fill", "blue", "-draw", "circle 320,240 320,400"});
        const ByteBuffer pictureBytes = readBytes(pic);
        harness.chooseRom(rom);
        harness.choosePicture(pic);
        ASSERT_TRUE(harness.units().转换格式选择框->isChecked());
        execute();
        const auto lines = newLines();
        EXPECT_EQ(
            std::vector<Text>(lines.begin(),
                              lines.begin() + std::min<std::ptrdiff_t>(2, std::ssize(lines))),
            (std::vector<Text>{"原BIOS中的LOGO格式为 JPG 格式", "新LOGO图片格式为 JPG 格式"}));
        EXPECT_TRUE(reportedSuccess());
        const fs::path output = programFolder / outputRomName(c.rom);
        EXPECT_EQ(logoInOutput(output, header), pictureBytes);
        EXPECT_EQ(readBytes(rom), romBytes) << "the chosen ROM is never written";
        EXPECT_EQ(readBytes(pic), pictureBytes) << "the chosen picture is never written";
        fs::remove(output);
    }
}

TEST_F(WorkFiles, AFailedOldLogoExtractNeverUsesTheLogoOfAnEarlierPass) {
    const fs::path first = files / "FIRST.ROM";
    const ByteBuffer bmpLogo = readBytes(picture(files / "old.bmp", "BMP3"));
    writeRom(first, {bmpLogo});
    harness.chooseRom(first);
    harness.choosePicture(picture(files / "new.bmp", "BMP3"));
    execute();
    ASSERT_TRUE(reportedSuccess());
    ASSERT_TRUE(fs::exists(fs::path(g_workDir) / "LOGO_OLD.UK"));

    // The second image's logo body claims more unpacked bytes than its stream holds.
    const fs::path second = files / "SECOND.ROM";
    const std::size_t header = writeRom(second, {bmpLogo}).front();
    ByteBuffer broken = readBytes(second);
    putU32(broken, header + 20 + 4, ByteReader(broken).u32(header + 20 + 4) + 1000);
    writeBytes(second, broken);
    harness.chooseRom(second);
    harness.choosePicture(files / "new.bmp");
    execute();
    const Text message = "原BIOS中的LOGO格式无法识别,请确认LOGO是否位于 0E 模块后重试!";
    EXPECT_EQ(newLines(), std::vector<Text>{message});
    EXPECT_EQ(harness.person().boxes.back(), (RecordedBox{message, MB_OK, "信息："}));
    EXPECT_FALSE(fs::exists(programFolder / "SECOND_LOGO.ROM"));
}

TEST_F(WorkFiles, TheOldLogoIsTakenFromTheChosenModuleOfSeveralOfItsType) {
    const ByteBuffer jpegLogo = readBytes(picture(files / "old.jpg", "JPG"));
    const ByteBuffer bmpLogo = readBytes(picture(files / "old.bmp", "BMP3"));
    const fs::path rom = files / "TWO.ROM";
    const std::vector<std::size_t> headers = writeRom(rom, {jpegLogo, bmpLogo});
    const fs::path pic = picture(files / "new.bmp", "BMP3");
    struct Case {
        int item;  // the combo items: 11, then the two modules 0E
        const char* oldKind;
        std::uint8_t firstByte;  // of the new logo in that module
    };
    for (const Case c : {Case{1, "JPG", 0xFF}, Case{2, "BMP", 'B'}}) {
        SCOPED_TRACE(c.oldKind);
        harness.chooseRom(rom);
        harness.choosePicture(pic);
        harness.chooseModule(c.item);
        ASSERT_EQ(g_moduleHeaderPos, static_cast<int>(headers[c.item - 1]) + 1);
        execute();
        ASSERT_FALSE(newLines().empty());
        EXPECT_EQ(newLines().front(), Text("原BIOS中的LOGO格式为 ") + c.oldKind + " 格式");
        ASSERT_TRUE(reportedSuccess()) << ::testing::PrintToString(newLines());
        const auto logo = logoInOutput(programFolder / "TWO_LOGO.ROM", headers[c.item - 1]);
        ASSERT_TRUE(logo.has_value());
        ASSERT_FALSE(logo->empty());
        EXPECT_EQ(logo->front(), c.firstByte);
    }
}

// A picture whose work copy is gone (the dialog reopened and cancelled) under a name spelled like
// the utility's summary: the failed replace must not pass.
TEST_F(WorkFiles, APictureNamedLikeTheSummaryLineCannotPassAFailedReplace) {
    const fs::path rom = files / "BOARD.ROM";
    writeRom(rom, {readBytes(picture(files / "old.bmp", "BMP3"))});
    harness.chooseRom(rom);
    harness.choosePicture(picture(files / "0 Warning, 0 Error occurred.bmp", "BMP3"));
    harness.choosePicture(std::nullopt);
    ASSERT_TRUE(harness.units().执行->isEnabled());
    harness.units().转换格式选择框->setChecked(false);
    execute();
    const Text message = "图片太大,无法替换 请修改图片后重试!";
    EXPECT_EQ(newLines(), std::vector<Text>{message});
    EXPECT_FALSE(fs::exists(programFolder / "BOARD_LOGO.ROM"));
}

TEST_F(WorkFiles, AnEmptyBodyStopsExecuteWithoutWritingAnything) {
    struct Case {
        const char* what;
        bool compressed;
        std::vector<Text> lines;
    };
    const Case cases[] = {
        // The picture's work copy is gone: its body is empty, and that says nothing further.
        {"uncompressed module", false, {}},
        // The utility could not write LOGO.BM_ (a folder stands there): an empty compressed body.
        {"compressed module", true, {"图片压缩有问题！"}},
    };
    const ByteBuffer oldLogo = readBytes(picture(files / "old.bmp", "BMP3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path rom = files / "BOARD.ROM";
        writeRom(rom, {oldLogo}, c.compressed);
        harness.chooseRom(rom);
        harness.choosePicture(picture(files / "new.bmp", "BMP3"));
        if (c.compressed) {
            fs::create_directory(fs::path(g_workDir) / "LOGO.BM_");
        } else {
            harness.choosePicture(std::nullopt);
        }
        harness.units().转换格式选择框->setChecked(false);
        const auto boxes = harness.person().boxes.size();
        execute();
        EXPECT_EQ(newLines(), c.lines);
        EXPECT_EQ(harness.person().boxes.size(), boxes + c.lines.size());
        EXPECT_TRUE(fs::is_empty(programFolder.path())) << "no output, no log";
        fs::remove(fs::path(g_workDir) / "LOGO.BM_");
    }
}

// A link named like an output never leads the write elsewhere: the link itself is replaced.
TEST_F(WorkFiles, AnOutputNamedByALinkReplacesTheLinkAndNotItsTarget) {
    const fs::path rom = files / "BOARD.ROM";
    const std::size_t header = writeRom(rom, {readBytes(picture(files / "old.bmp", "BMP3"))})[0];
    const ByteBuffer romBytes = readBytes(rom);
    fs::create_symlink(rom, programFolder / "BOARD_LOGO.ROM");
    fs::create_symlink(rom, programFolder / "LOGO.LOG");
    harness.chooseRom(rom);
    const fs::path pic = picture(files / "new.bmp", "BMP3");
    harness.choosePicture(pic);
    harness.units().转换格式选择框->setChecked(false);
    harness.units().记录日志选择框->setChecked(true);
    execute();
    EXPECT_TRUE(reportedSuccess());
    EXPECT_EQ(readBytes(rom), romBytes);
    for (const char* name : {"BOARD_LOGO.ROM", "LOGO.LOG"}) {
        EXPECT_FALSE(fs::is_symlink(programFolder / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(programFolder / name)) << name;
    }
    EXPECT_EQ(logoInOutput(programFolder / "BOARD_LOGO.ROM", header), readBytes(pic));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(programFolder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "no temporary file stays behind";
}

}  // namespace
}  // namespace vantor::testing
