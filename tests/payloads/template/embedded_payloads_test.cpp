// The payloads as the program carries them: the template's bytes, and a utility that runs once
// written out the way the tool writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "payloads/embedded_payloads.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"
#include "support/rom_builder.h"
#include "support/test_files.h"

namespace vantor {
namespace {

// std::equal with both end iterators also compares the lengths, so a built file of another size
// fails too.
TEST(EmbeddedPayloads, TemplateRomIsTheBuiltOne) {
    const Bytes rom = templateRomPayload();
    const ByteBuffer built = testing::readBytes(VANTOR_TEMPLATE_ROM);
    ASSERT_EQ(rom.size(), 1048576u);
    EXPECT_TRUE(std::equal(rom.begin(), rom.end(), built.begin(), built.end()));
}

TEST(EmbeddedPayloads, ModuleToolRunsOnTheTemplateOnceWrittenOut) {
    const Bytes tool = moduleToolPayload();
    ASSERT_GT(tool.size(), 4u);
    EXPECT_TRUE(std::equal(tool.begin(), tool.begin() + 4,
                           "\x7F"
                           "ELF"));

    testing::TempFolder folder;
    const auto exe = folder.path() / "AMIMMWIN.EXE";
    testing::writeBytes(exe, ByteBuffer(tool.begin(), tool.end()));
    ASSERT_EQ(::chmod(exe.c_str(), 0700), 0);
    const Bytes rom = templateRomPayload();
    testing::writeBytes(folder.path() / "SPACE.ROM", ByteBuffer(rom.begin(), rom.end()));
    const ByteBuffer picture = fixture::patternBytes(640 * 480 / 2 + 118, 3);
    testing::writeBytes(folder.path() / "my pic.bmp", picture);

    const auto replaced =
        testing::runChild(exe.string(), {"SPACE.ROM", "/R", "0E", "my pic.bmp"}, folder.path());
    EXPECT_EQ(replaced.output, "0 Warning, 0 Error occurred.\n");
    const auto extracted =
        testing::runChild(exe.string(), {"SPACE.ROM", "/E", "0E", "LOGO.BM_"}, folder.path());
    EXPECT_EQ(extracted.exitCode, 0);
    const ByteBuffer body = testing::readBytes(folder.path() / "LOGO.BM_");
    ASSERT_GE(body.size(), 8u);
    const std::uint32_t total = body[0] | (body[1] << 8) | (body[2] << 16) | (body[3] << 24);
    EXPECT_EQ(total, body.size());
    EXPECT_EQ(lh5::decompressLh5(Bytes(body).subspan(8), picture.size()), picture);
    const testing::Lh5RulesReport rules = testing::checkLh5Body(body);
    EXPECT_TRUE(rules.followsFirmwareRules()) << rules.describe();
}

}  // namespace
}  // namespace vantor
