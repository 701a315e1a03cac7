// The module utility's command lines: fixed work files stand bare, every name the user chose is
// quoted as one argument.
#include <gtest/gtest.h>

#include "common/shared_state.h"
#include "replace/logo_format_matching.h"
#include "replace/module_utility_driver.h"

namespace vantor {
namespace {

TEST(ReplaceCommandLine, FixedWorkFilesStandBareAndTheUsersNameIsQuoted) {
    EXPECT_EQ(formReplaceCommandLine("TEMP.LOGO"),
              "AMIMMWIN.EXE SPACE.ROM /R 0E TEMP.LOGO >TEMP.TXT");
    EXPECT_EQ(formReplaceCommandLine("Good.LG"), "AMIMMWIN.EXE SPACE.ROM /R 0E Good.LG >TEMP.TXT");
    EXPECT_EQ(formReplaceCommandLine("my logo.bmp"),
              "AMIMMWIN.EXE SPACE.ROM /R 0E \"my logo.bmp\" >TEMP.TXT");
    g_logoName = "TEMP.LOGO";
    EXPECT_EQ(formReplaceCommandLine(pictureWorkCopyName()),
              "AMIMMWIN.EXE SPACE.ROM /R 0E \"LOGO/TEMP.LOGO\" >TEMP.TXT")
        << "the user's copy, whatever its name, is quoted in its own folder";
    g_logoName.clear();
}

TEST(ExtractCurrentLogoCommandLine, NamesTheRomCopyQuotedAndTheChosenModulesHeader) {
    g_biosName = "my bios.rom";
    g_moduleId = "1B";
    g_moduleHeaderPos = 49;  // the header at file offset 0x30
    EXPECT_EQ(formExtractCurrentLogoCommandLine(),
              "AMIMMWIN.EXE \"BIOS/my bios.rom\" /E 1B LOGO_OLD.UK /U /P:00000030");
    g_moduleHeaderPos = 0xA00001;
    EXPECT_EQ(formExtractCurrentLogoCommandLine(),
              "AMIMMWIN.EXE \"BIOS/my bios.rom\" /E 1B LOGO_OLD.UK /U /P:00A00000");
    resetSharedState();
}

}  // namespace
}  // namespace vantor
