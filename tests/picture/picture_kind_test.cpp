// Picture kinds come from the first bytes alone.
#include <gtest/gtest.h>
#include <filesystem>

#include "picture/picture_kind.h"
#include "support/test_files.h"

namespace vantor {
namespace {

TEST(DetectPictureKind, ComparesOnlyTheMagicBytes) {
    struct Case {
        std::string bytes;
        const char* kind;
    };
    // Letter case counts, so "bm" and "grfx" are errors, and so is a prefix that is too short,
    // such as "GRF". A single line feed is 0x0A, which is why ordinary text starting with one is
    // taken for a PCX.
    const Case cases[] = {
        {"BM", "BMP"},
        {"BM\x00\x00garbage", "BMP"},
        {"\xFF\xD8", "JPG"},
        {"\xFF\xD8\x00", "JPG"},
        {"\x0A", "PCX"},
        {"\nhello text", "PCX"},
        {"GRFX\x01\x01", "GRFX"},
        {"GRF", "ERROR"},
        {"B", "ERROR"},
        {"bm", "ERROR"},
        {"grfx", "ERROR"},
        {"\x89PNG\r\n\x1a\n", "ERROR"},
        {"GIF89a", "ERROR"},
        {"II*\x00", "ERROR"},
        {"", "ERROR"},
    };
    testing::TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        // Every file gets the extension .BMP, so a result of JPG or PCX can only come from the
        // contents. The counter gives each case a file of its own.
        const auto path = folder / ("picture" + std::to_string(n++) + ".BMP");
        testing::writeBytes(path, asBytes(c.bytes));
        EXPECT_EQ(detectPictureKind(path.string()), c.kind) << ::testing::PrintToString(c.bytes);
    }
    // Paths that cannot be read as a file give the same answer as unknown contents.
    EXPECT_EQ(detectPictureKind((folder / "missing.bmp").string()), "ERROR");
    EXPECT_EQ(detectPictureKind(""), "ERROR");
    EXPECT_EQ(detectPictureKind(folder.path().string()), "ERROR") << "a folder is no picture";
}

}  // namespace
}  // namespace vantor
