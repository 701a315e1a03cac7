// Choosing the new logo picture through the real window: each way out of the picture row.
#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>

#include "common/shared_state.h"
#include "common/unit_names.h"
#include "fixture_files.h"
#include "payloads/embedded_payloads.h"
#include "support/test_files.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

class PictureSelection : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        // A ROM image the tool accepts: the template it carries, with its module 0E.
        rom = pictures.path() / "SPACE.ROM";
        writeBytes(rom, templateRomPayload());
        harness.chooseRom(rom);
        // Stops the test early if the template was not accepted, since none of the picture checks
        // would mean anything then.
        ASSERT_TRUE(harness.units().LOGO浏览->isEnabled());
    }

    // An empty optional stands for a dialog that was cancelled.
    void choosePicture(const std::optional<fs::path>& path) { harness.choosePicture(path); }

    // Reads the three steps as one state. If only some are enabled, the expectation fails and the
    // result is false.
    bool stepsEnabled() {
        auto& u = harness.units();
        const bool all =
            u.执行->isEnabled() && u.记录日志选择框->isEnabled() && u.转换格式选择框->isEnabled();
        const bool none = !u.执行->isEnabled() && !u.记录日志选择框->isEnabled() &&
                          !u.转换格式选择框->isEnabled();
        EXPECT_TRUE(all || none) << "the three steps open and close together";
        return all;
    }

    Text pathBox() { return harness.platform().content(unit::LOGO路径编辑框); }
    // The user's copies have a folder of their own in the work folder.
    fs::path workCopy(const std::string& name) {
        return fs::path(g_workDir) / kPictureCopyFolder / name;
    }

    WindowHarness harness;
    TempFolder pictures;
    fs::path rom;
};

TEST_F(PictureSelection, LogoSizesAreAcceptedByContentWhateverTheName) {
    struct Case {
        const char* name;
        int width, height;
        const char* format;
    };
    const Case accepted[] = {
        {"logo.bmp", 640, 480, "BMP3"}, {"small.jpg", 640, 80, "JPG"},
        {"photo.BMP", 640, 480, "JPG"},  // a JPEG under a BMP name
        {"logo.pcx", 640, 480, "PCX"},  {"with blanks & $signs.bmp", 640, 80, "BMP3"},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.name);
        const fs::path picture = pictures / c.name;
        makePicture(picture, c.width, c.height, c.format);
        // The status list keeps growing across the cases, so each pass checks by how many lines it
        // grew.
        const auto linesBefore = harness.statusLines().size();
        choosePicture(picture);
        const auto lines = harness.statusLines();
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_EQ(lines.back(),
                  "图片分辨率: " + std::to_string(c.width) + "*" + std::to_string(c.height));
        EXPECT_EQ(pathBox(), picture.string());
        EXPECT_EQ(harness.platform().textColour(unit::LOGO路径编辑框), 0u);
        EXPECT_EQ(g_logoName, c.name);
        // The work folder receives the picture byte for byte under its own file name, even where
        // the extension does not match the content.
        EXPECT_EQ(readBytes(workCopy(c.name)), readBytes(picture));
        EXPECT_TRUE(stepsEnabled());
    }
}

TEST_F(PictureSelection, OtherSizesAndUnreadableFilesAreRefusedWithTwoLinesOnly) {
    struct Case {
        const char* name;
        int width, height;
        const char* format;  // nullptr: not a picture at all
        const char* sizeText;
    };
    // The sizes probe the rule from several sides: too large, width and height swapped, and
    // 640*481, which is one row too many. The PNG has an accepted size, but its kind is not read,
    // so it is reported as 0*0.
    const Case refused[] = {
        {"big.bmp", 800, 600, "BMP3", "800*600"}, {"turned.bmp", 480, 640, "BMP3", "480*640"},
        {"wide.jpg", 640, 481, "JPG", "640*481"}, {"logo.png", 640, 480, "PNG", "0*0"},
        {"broken.bmp", 0, 0, nullptr, "0*0"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const fs::path picture = pictures / c.name;
        if (c.format != nullptr) {
            makePicture(picture, c.width, c.height, c.format);
        } else {
            // The text begins with BM, the signature of a bitmap, so the signature alone must not
            // be enough for acceptance.
            writeBytes(picture, asBytes("BM this is not a bitmap"));
        }
        // Taken before the choice, because a refusal by size must leave the steps exactly as they
        // were, whichever state that is.
        const bool stepsBefore = stepsEnabled();
        const auto linesBefore = harness.statusLines().size();
        choosePicture(picture);
        const auto lines = harness.statusLines();
        ASSERT_EQ(lines.size(), linesBefore + 2);
        // The first part is wrapped in Text because two plain character pointers cannot be joined
        // with +.
        EXPECT_EQ(lines[lines.size() - 2], Text("图片分辨率: ") + c.sizeText);
        EXPECT_EQ(lines.back(), "图片分辨率不为 640*480 或 640*80 ,请自行修改后重试");
        EXPECT_EQ(pathBox(), "");
        EXPECT_EQ(g_logoName, "");
        EXPECT_FALSE(fs::exists(workCopy(c.name)));
        EXPECT_EQ(stepsEnabled(), stepsBefore) << "a refused size enables and disables nothing";
        EXPECT_TRUE(harness.person().boxes.empty());
    }
}

TEST_F(PictureSelection, ANameWithDoubleByteCharactersIsRefusedInRedInThePathBox) {
    const fs::path good = pictures / "good.bmp";
    makePicture(good, 640, 480, "BMP3");
    // U+6000 is E6 80 80 in UTF-8: its second byte alone would not count.
    for (const std::string name : {"新标志.bmp", "怀.BMP"}) {
        SCOPED_TRACE(name);
        choosePicture(good);
        ASSERT_TRUE(stepsEnabled());
        const auto lines = harness.statusLines();
        const fs::path chinese = pictures / name;
        makePicture(chinese, 640, 480, "BMP3");
        choosePicture(chinese);
        EXPECT_EQ(pathBox(), "LOGO文件名含有中文,请使用不含中文的文件名.");
        EXPECT_EQ(harness.platform().textColour(unit::LOGO路径编辑框), 0xFFu);
        EXPECT_EQ(g_logoName, name) << "the refused name stays recorded";
        EXPECT_FALSE(stepsEnabled());
        EXPECT_EQ(harness.statusLines(), lines) << "no status line";
        EXPECT_FALSE(fs::exists(workCopy("good.bmp")))
            << "the previous copy went before the dialog";
        EXPECT_TRUE(harness.person().boxes.empty());
    }

    // A folder with Chinese characters in front of an ASCII name is fine.
    fs::create_directory(pictures / "图片");
    const fs::path inFolder = pictures / "图片" / "ok.bmp";
    makePicture(inFolder, 640, 80, "BMP3");
    choosePicture(inFolder);
    EXPECT_EQ(pathBox(), inFolder.string());
    EXPECT_EQ(harness.platform().textColour(unit::LOGO路径编辑框), 0u);
    EXPECT_TRUE(stepsEnabled());
}

TEST_F(PictureSelection, CancellingAfterAnAcceptedPictureEmptiesTheBoxAndDropsTheCopyOnly) {
    const fs::path picture = pictures / "logo.bmp";
    makePicture(picture, 640, 480, "BMP3");
    choosePicture(picture);
    ASSERT_TRUE(fs::exists(workCopy("logo.bmp")));

    choosePicture(std::nullopt);
    EXPECT_EQ(pathBox(), "");
    EXPECT_FALSE(fs::exists(workCopy("logo.bmp")));
    // Only the box and the copy go. The recorded name and the enabled steps still describe the
    // picture accepted before.
    EXPECT_EQ(g_logoName, "logo.bmp");
    EXPECT_TRUE(stepsEnabled());
    // The dialog offers the path confirmed last.
    ASSERT_EQ(harness.person().dialogRequests.size(), 3u);
    // Of the three requests, the first came from choosing the ROM in SetUp, the second from the
    // picture and the third from the cancelled dialog.
    EXPECT_EQ(harness.person().dialogRequests.back().initialPath, picture.string());
    EXPECT_EQ(harness.person().dialogRequests.back().nameFilter, "图片文件(*.BMP *.JPG *.PCX)");
    EXPECT_EQ(harness.person().dialogRequests.back().unit, "LOGO通用对话框");
    EXPECT_TRUE(picture.has_filename() && fs::exists(picture)) << "the user's file is untouched";
}

TEST_F(PictureSelection, AFileOfTheWorkFolderChosenUnderAnyPathSpellingIsKept) {
    const fs::path picture = pictures / "logo.bmp";
    makePicture(picture, 640, 480, "BMP3");
    const ByteBuffer original = readBytes(picture);
    const fs::path big = pictures / "big.bmp";
    makePicture(big, 800, 600, "BMP3");

    for (const fs::path& chosen :
         {workCopy("logo.bmp"),
          fs::path(g_workDir) / "." / ".." / "LOGO_TMP" / kPictureCopyFolder / "logo.bmp"}) {
        SCOPED_TRACE(chosen.string());
        choosePicture(big);  // refused: no work copy is recorded, so none is deleted next time
        ASSERT_EQ(g_logoName, "");
        fs::create_directories(workCopy("logo.bmp").parent_path());
        writeBytes(workCopy("logo.bmp"), original);
        choosePicture(chosen);
        EXPECT_EQ(g_logoName, "logo.bmp");
        EXPECT_EQ(readBytes(workCopy("logo.bmp")), original) << "never deleted before the copy";
        EXPECT_TRUE(stepsEnabled());
    }
}

TEST_F(PictureSelection, ChoosingAPictureReopensTheFormatOptionAfterModule1A) {
    // Sets the state directly and does not choose the module, so that only the picture choice can
    // account for the option opening again.
    harness.units().转换格式选择框->setEnabled(false);  // as choosing module 1A leaves it
    const fs::path picture = pictures / "small.bmp";
    makePicture(picture, 640, 80, "BMP3");
    choosePicture(picture);
    EXPECT_TRUE(harness.units().转换格式选择框->isEnabled());
}

}  // namespace
}  // namespace vantor::testing
