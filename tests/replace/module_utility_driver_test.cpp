// The compressed body built through the real module utility in the work folder, and the verdict
// the tool reads from its output.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QTest>
#include <filesystem>

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "fixture_files.h"
#include "payloads/embedded_payloads.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "replace/body_builders.h"
#include "replace/module_utility_driver.h"
#include "support/rom_builder.h"
#include "support/test_files.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// The tests call the build steps directly, without clicking Execute. SetUp chooses a copy of the
// template ROM, choosePicture fills the shared picture name, and the build then works in the
// folder named by g_workDir, where the tests look at the files it leaves.
class CompressedBody : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        const fs::path rom = files / "SPACE.ROM";
        writeBytes(rom, templateRomPayload());
        harness.chooseRom(rom);
    }

    // The picture goes in as chosen, without format matching.
    void choosePicture(const fs::path& path) {
        harness.choosePicture(path);
        // The round trip compares the unpacked body with the picture file byte for byte, so the
        // picture must not be converted.
        harness.units().转换格式选择框->setChecked(false);
        ASSERT_EQ(g_logoName, path.filename().string());
    }

    fs::path work(const std::string& name) { return fs::path(g_workDir) / name; }

    // Stands in for the utility to give the verdict a real one cannot be made to print.
    void putScriptedUtility(const std::string& output) {
        // printf '%s' adds no newline, so an empty text gives a truly empty output. The text
        // stands in single quotes and must not contain one itself.
        writeBytes(work("AMIMMWIN.EXE"), asBytes("#!/bin/sh\nprintf '%s' '" + output + "'\n"));
        // The shell can start the script only with the execute bit set.
        fs::permissions(work("AMIMMWIN.EXE"), fs::perms::owner_all);
    }

    WindowHarness harness;
    TempFolder files;
};

// Several names hold quotes, blanks or shell characters. A quote passed on unescaped would end the
// quoted name and let touch run, which would leave a file PWNED. The body has two dwords, its own
// length and the unpacked length, and the LH5 data from byte 8 on.
TEST_F(CompressedBody, LeavesTheNewBodyWhoseFirstDwordIsItsLengthForAnyPictureName) {
    for (const char* name : {"logo.bmp", "with blanks.bmp", "a\"quote\".bmp",
                             "x\"; touch PWNED; \".bmp", "$HOME`id`;&|<>*.bmp", "back\\\\\".bmp"}) {
        SCOPED_TRACE(name);
        const fs::path picture = files / name;
        makePicture(picture, 640, 480, "BMP3");
        choosePicture(picture);
        ASSERT_TRUE(buildCompressedLogoBody());
        const ByteBuffer body = readBytes(work("LOGO.BM_"));
        ASSERT_GE(body.size(), 8u);
        const ByteReader reader(body);
        EXPECT_EQ(reader.u32(0), body.size());
        const ByteBuffer original = readBytes(picture);
        ASSERT_EQ(reader.u32(4), original.size());
        const auto decoded = lh5::decompressLh5(Bytes(body).subspan(8), original.size());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, original);
        EXPECT_FALSE(fs::exists(work("PWNED")));
        EXPECT_FALSE(fs::exists(files / "PWNED"));
        EXPECT_EQ(fs::current_path(), fs::path(g_workDir)) << "the work folder stays current";
        // Removed so that the next name cannot pass on the body of this one.
        fs::remove(work("LOGO.BM_"));
    }
}

// The second picture is built alone, then again after the first. Equal SPACE.ROM bytes show that
// no trace of the build in between remains.
TEST_F(CompressedBody, EveryBuildStartsFromTheUnchangedTemplate) {
    const fs::path first = files / "first.bmp";
    const fs::path second = files / "second.bmp";
    makePicture(first, 640, 480, "BMP3");
    makePicture(second, 640, 480, "BMP3", {"-rotate", "180"});
    choosePicture(second);
    ASSERT_TRUE(buildCompressedLogoBody());
    const ByteBuffer secondAlone = readBytes(work("SPACE.ROM"));

    choosePicture(first);
    ASSERT_TRUE(buildCompressedLogoBody());
    choosePicture(second);
    ASSERT_TRUE(buildCompressedLogoBody());
    EXPECT_EQ(readBytes(work("SPACE.ROM")), secondAlone);
    EXPECT_EQ(readBytes(work("AMIMMWIN.EXE")),
              ByteBuffer(moduleToolPayload().begin(), moduleToolPayload().end()));
    EXPECT_EQ(fs::status(work("AMIMMWIN.EXE")).permissions() & fs::perms::all, fs::perms::owner_all)
        << "the utility is the user's alone";
}

TEST_F(CompressedBody, AReplaceTheUtilityRefusesReportsOnceAndLeavesNoBody) {
    // A missing work copy: the utility cannot read the file and says so.
    choosePicture([&] {
        const fs::path p = files / "gone.bmp";
        makePicture(p, 640, 480, "BMP3");
        return p;
    }());
    fs::remove(fs::path(g_workDir) / pictureWorkCopyName());
    const auto lines = harness.statusLines().size();
    EXPECT_FALSE(buildCompressedLogoBody());
    EXPECT_EQ(harness.statusLines().size(), lines + 1);
    EXPECT_EQ(harness.statusLines().back(), "图片太大,无法替换 请修改图片后重试!");
    EXPECT_EQ(harness.person().boxes.back(),
              (RecordedBox{"图片太大,无法替换 请修改图片后重试!", MB_OK, "信息："}));
    EXPECT_FALSE(fs::exists(work("LOGO.BM_")));
    EXPECT_TRUE(fs::exists(work("TEMP.TXT")));
    EXPECT_TRUE(fs::exists(work("SPACE.ROM")));
    EXPECT_TRUE(fs::exists(work("AMIMMWIN.EXE")));
}

TEST_F(CompressedBody, TheVerdictIsFoundInAnyLetterCaseAndAnEmptyOutputFails) {
    struct Case {
        const char* output;
        bool passes;
    };
    // The text is searched for inside the output: "10 Warning, 0 Error occurred." passes because
    // it contains "0 Warning, 0 Error occurred.", while the line with "1 Warning" does not.
    for (const Case c : {Case{"AMIMMWIN\n0 WARNING, 0 error Occurred.\n", true},
                         Case{"0 Warning, 0 Error occurred.", true}, Case{"", false},
                         Case{"1 Warning, 0 Error occurred.\n", false},
                         Case{"10 Warning, 0 Error occurred.", true}}) {
        SCOPED_TRACE(c.output);
        putScriptedUtility(c.output);
        const auto boxes = harness.person().boxes.size();
        EXPECT_EQ(runReplaceCommand("TEMP.LOGO"), c.passes);
        EXPECT_EQ(harness.person().boxes.size(), boxes + (c.passes ? 0 : 1));
    }
}

}  // namespace
}  // namespace vantor::testing
