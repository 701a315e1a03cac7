// Picture kinds come from the first bytes alone.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "picture/picture_kind.h"
#include "support/recording_ui.h"
#include "support/test_files.h"

namespace vantor {
namespace {

using namespace std::string_literals;  // "..."s keeps the bytes after a zero byte

class DetectPictureKind : public ::testing::Test {
  protected:
    // The kind of a file that holds these bytes under a name that says BMP.
    PictureKind kindOf(const std::string& bytes) {
        const auto path = folder / ("picture" + std::to_string(made++) + ".BMP");
        testing::writeBytes(path, asBytes(bytes));
        return detectPictureKind(path.string());
    }

    void TearDown() override {
        EXPECT_TRUE(platform.boxes.empty()) << "the kind is told without a box";
        EXPECT_TRUE(platform.statusLines.empty()) << "and without a status line";
    }

    testing::RecordingUi platform;
    testing::TempFolder folder;
    int made = 0;
};

TEST_F(DetectPictureKind, ComparesOnlyTheMagicBytes) {
    struct Case {
        std::string bytes;
        const char* kind;
    };
    const Case cases[] = {
        {"BM"s, "BMP"},
        {"BM\x00\x00garbage"s, "BMP"},
        {"\xFF\xD8"s, "JPG"},
        {"\xFF\xD8\x00"s, "JPG"},
        {"\x0A"s, "PCX"},
        {"\nhello text"s, "PCX"},
        {"GRFX\x01\x01"s, "GRFX"},
        {"GRF"s, "ERROR"},
        {"B"s, "ERROR"},
        {"bm"s, "ERROR"},
        {"grfx"s, "ERROR"},
        {"\x89PNG\r\n\x1a\n"s, "ERROR"},
        {"GIF89a"s, "ERROR"},
        {"II*\x00"s, "ERROR"},
        {""s, "ERROR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kindOf(c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(detectPictureKind((folder / "missing.bmp").string()), "ERROR");
    EXPECT_EQ(detectPictureKind(""), "ERROR");
    EXPECT_EQ(detectPictureKind(folder.path().string()), "ERROR") << "a folder is no picture";
}

TEST_F(DetectPictureKind, TheMagicDecidesWhateverByteFollowsIt) {
    for (int value = 0; value < 256; ++value) {
        const std::string next(1, static_cast<char>(value));
        SCOPED_TRACE(value);
        EXPECT_EQ(kindOf("BM"s + next), "BMP");
        EXPECT_EQ(kindOf("\xFF\xD8"s + next), "JPG");
        EXPECT_EQ(kindOf("\x0A"s + next), "PCX");
        EXPECT_EQ(kindOf("GRFX"s + next), "GRFX");
    }
}

}  // namespace
}  // namespace vantor
