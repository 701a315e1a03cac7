// The program folder, the per-user temp folder under each environment, and the private work folder
// that is reused only when nobody else can reach it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/files.h"
#include "platform/system/folders.h"
#include "temp_folder.h"

namespace vantor {
namespace {

using testing::entryExists;
using testing::permissions;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

// The folder comes back without a trailing "/", so callers have to add their own separator. The
// comparison uses equivalent, which looks at the entry itself and not at the spelling, so a build
// folder reached through a link still matches.
TEST(GetProgramDirectory, IsTheFolderOfTheRunningExecutable) {
    const Text folder = getProgramDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(folder, VANTOR_TEST_PROGRAM_DIR)) << folder;
}

// A kind the function does not know gives an empty path instead of an error.
TEST(GetSpecialFolderPath, OtherKindsAreUnknown) {
    EXPECT_EQ(getSpecialFolderPath(0), "");
    EXPECT_EQ(getSpecialFolderPath(35), "");
}

// Members are destroyed in reverse order, so both variables get their old values back before the
// folders they may name are given up.
class TempFolderPath : public ::testing::Test {
  protected:
    TempFolder runtime_;
    TempFolder tmpdir_;
    testing::EnvironmentGuard xdg_{"XDG_RUNTIME_DIR"};
    testing::EnvironmentGuard tmp_{"TMPDIR"};
};

TEST_F(TempFolderPath, FollowsTheEnvironmentInOrder) {
    // The row with "/file" needs an entry that exists but is not a folder.
    writeText(runtime_ / "file", "x");
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> tmpdir;
        std::string expected;
    };
    const std::string runtime = runtime_.path();
    const std::string tmpdir = tmpdir_.path();
    // XDG_RUNTIME_DIR goes before TMPDIR, and "/tmp/" is the last resort. The answer ends in a
    // single "/": a value that already has one does not get a second. An empty XDG_RUNTIME_DIR
    // counts as unset.
    for (const Case& c : {
             Case{runtime, tmpdir, runtime + "/"},
             Case{runtime + "/", std::nullopt, runtime + "/"},
             Case{std::nullopt, tmpdir, tmpdir + "/"},
             Case{std::string(""), tmpdir + "/", tmpdir + "/"},
             // Not a folder, missing, or relative: passed over.
             Case{runtime + "/file", tmpdir, tmpdir + "/"},
             Case{runtime + "/missing", std::nullopt, "/tmp/"},
             Case{"relative", "relative", "/tmp/"},
             Case{std::nullopt, tmpdir + "/missing", "/tmp/"},
             Case{std::nullopt, std::nullopt, "/tmp/"},
         }) {
        // Both variables are set in every row, std::nullopt removing them, so no row inherits a
        // value from the row before.
        xdg_.set(c.xdg);
        tmp_.set(c.tmpdir);
        EXPECT_EQ(getSpecialFolderPath(kTemporaryFolder), c.expected)
            << "XDG_RUNTIME_DIR=" << c.xdg.value_or("(unset)")
            << " TMPDIR=" << c.tmpdir.value_or("(unset)");
    }
}

// A fresh folder made in place of `wanted`: private, next to it, and named after it.
void expectFreshPrivateFolder(const Text& made, const std::string& wanted) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_FALSE(made.empty());
    EXPECT_NE(made, wanted);
    EXPECT_EQ(made.substr(0, wanted.size() + 1), wanted + ".");
    // The seven extra bytes are the dot and six more characters, so a wanted path of 20 bytes
    // gives one of 27.
    EXPECT_EQ(made.size(), wanted.size() + 7);
    struct stat info {};
    // lstat does not follow links, so a link put at the new name would fail the folder check
    // below.
    ASSERT_EQ(::lstat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    // The mask keeps the setuid, setgid and sticky bits, so the mode must be exactly 0700 and not
    // merely closed to others.
    EXPECT_EQ(info.st_mode & 07777, 0700U);
}

TEST(MakePrivateWorkFolder, ReusesAPrivateFolderWithItsOldFiles) {
    const TempFolder temp;
    const std::string wanted = temp / "LOGO_TMP";
    ASSERT_TRUE(createDirectory(wanted));
    writeText(wanted + "/SPACE.ROM", "left from an earlier run");
    EXPECT_EQ(makePrivateWorkFolder(wanted), wanted);
    EXPECT_EQ(readText(wanted + "/SPACE.ROM"), "left from an earlier run");
}

// With a umask of 0 the folder keeps exactly the mode createDirectory asks for. If that mode let
// the group or others in, the folder would be refused here and the program could not reuse its own
// folder.
TEST(MakePrivateWorkFolder, AFolderCreatedUnderAnOpenUmaskIsStillReused) {
    const TempFolder temp;
    const std::string wanted = temp / "LOGO_TMP";
    {
        const testing::UmaskGuard open(0);
        ASSERT_TRUE(createDirectory(wanted));
    }
    EXPECT_EQ(makePrivateWorkFolder(wanted), wanted);
}

TEST(MakePrivateWorkFolder, ReplacesAFolderOthersCouldReach) {
    // The modes open the folder to the group or to others, with and without write access. The last
    // two are closed to both but carry the sticky or the setgid bit, and they are refused as well.
    for (const unsigned mode : {0770U, 0707U, 0720U, 0702U, 0777U, 0750U, 0705U, 01700U, 02700U}) {
        const TempFolder temp;
        const std::string wanted = temp / "LOGO_TMP";
        ASSERT_TRUE(createDirectory(wanted));
        // chmod is not subject to the umask, so the folder gets the mode of the row in full.
        ASSERT_EQ(::chmod(wanted.c_str(), mode), 0);
        writeText(wanted + "/planted", "by someone else");
        const Text made = makePrivateWorkFolder(wanted);
        // The trace prints the mode in decimal: 0770 appears as 504.
        SCOPED_TRACE(mode);
        expectFreshPrivateFolder(made, wanted);
        EXPECT_FALSE(entryExists(made + "/planted"));
        // The refused folder keeps its mode: it is left as found, not tightened and then used.
        EXPECT_EQ(permissions(wanted), mode);
    }
}

TEST(MakePrivateWorkFolder, ReplacesALinkEvenToAPrivateFolder) {
    const TempFolder temp;
    const std::string target = temp / "elsewhere";
    ASSERT_TRUE(createDirectory(target));
    writeText(target + "/kept", "kept");
    const std::string wanted = temp / "LOGO_TMP";
    std::filesystem::create_directory_symlink(target, wanted);

    const Text made = makePrivateWorkFolder(wanted);
    expectFreshPrivateFolder(made, wanted);
    // The link and the files behind it stay as they were; the new folder is made beside the link.
    EXPECT_TRUE(std::filesystem::is_symlink(wanted));
    EXPECT_EQ(readText(target + "/kept"), "kept");
    // A trailing "/" must not make it look through the link either.
    expectFreshPrivateFolder(makePrivateWorkFolder(wanted + "/"), wanted);
}

TEST(MakePrivateWorkFolder, ReplacesAFileOrAMissingFolder) {
    const TempFolder temp;
    writeText(temp / "LOGO_TMP", "a file");
    expectFreshPrivateFolder(makePrivateWorkFolder(temp / "LOGO_TMP"), temp / "LOGO_TMP");
    EXPECT_EQ(readText(temp / "LOGO_TMP"), "a file");
    // A missing folder is not created under the wanted name itself; the answer has the suffix here
    // too.
    expectFreshPrivateFolder(makePrivateWorkFolder(temp / "never-made"), temp / "never-made");
}

TEST(MakePrivateWorkFolder, ReplacesAFolderOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a folder away";
    }
    const TempFolder temp;
    const std::string wanted = temp / "LOGO_TMP";
    ASSERT_TRUE(createDirectory(wanted));
    // The mode stays as createDirectory made it, so the owner is what sets this folder apart from
    // one that is reused.
    ASSERT_EQ(::chown(wanted.c_str(), 65534, 65534), 0);
    expectFreshPrivateFolder(makePrivateWorkFolder(wanted), wanted);
}

TEST(MakePrivateWorkFolder, AFreshFolderIsPrivateWhateverTheUmask) {
    const TempFolder temp;
    // This umask takes the owner's write bit away: 0700 would become 0500. The folder passes only
    // if its mode does not depend on the umask. The guard comes after temp, so the old umask is
    // back before temp is destroyed.
    const testing::UmaskGuard mask(0277);
    expectFreshPrivateFolder(makePrivateWorkFolder(temp / "LOGO_TMP"), temp / "LOGO_TMP");
}

TEST(MakePrivateWorkFolder, AnswersEmptyWhenNothingCanBeMade) {
    const TempFolder temp;
    // The parent folder is missing, so a sibling with a suffix cannot be made either.
    EXPECT_EQ(makePrivateWorkFolder(temp / "missing/LOGO_TMP"), "");
    EXPECT_EQ(makePrivateWorkFolder(""), "");
}

}  // namespace
}  // namespace vantor
