// Folder operations on real folders: one-level creation with private modes, the current folder, and
// tree deletion that refuses the root and never leaves the tree through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "removal_guard.h"
#include "temp_folder.h"

namespace vantor {
namespace {

using testing::entryExists;
using testing::permissions;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

// Calls the folder operations on real folders below a temporary one and then looks at the file
// system for their effect, since a refusal must also leave everything in place. buildTree supplies
// the tree that the deletion tests remove or expect to survive. Refusing the root cannot be tried
// in the open, so that call runs in a child process that is killed as soon as it tries to remove
// something. A test of its own shows that this guard does stop a removal.
TEST(CreateDirectory, MakesOneLevelThatIsPrivateWhateverTheUmask) {
    // Made before the umask changes, because a folder created under 0277 would lack the owner's
    // write permission and nothing could be created in it.
    const TempFolder temp;
    // Owner write taken away by the umask: the folder must still come out as 0700.
    const testing::UmaskGuard mask(0277);
    // Asking for 0700 under this umask alone would give 0500, so the mode needs setting apart from
    // the creation itself.
    EXPECT_TRUE(createDirectory(temp / "LOGO_TMP"));
    EXPECT_EQ(permissions(temp / "LOGO_TMP"), 0700U);
}

TEST(CreateDirectory, FailsWhenItExistsOrItsParentIsMissing) {
    const TempFolder temp;
    ASSERT_TRUE(createDirectory(temp / "once"));
    EXPECT_FALSE(createDirectory(temp / "once"));
    // Only the last level may be made. The check after it shows that the missing parent was not
    // created on the way.
    EXPECT_FALSE(createDirectory(temp / "missing/child"));
    EXPECT_FALSE(entryExists(temp / "missing"));
    writeText(temp / "file", "x");
    EXPECT_FALSE(createDirectory(temp / "file"));
    EXPECT_FALSE(createDirectory(""));
}

TEST(ChangeCurrentDirectory, RelativeNamesThenMeanThatFolder) {
    const TempFolder temp;
    const testing::CurrentFolderGuard restore;
    ASSERT_TRUE(changeCurrentDirectory(temp.path()));
    // Written under a relative name and read back by its full path, which proves where the name
    // led.
    ASSERT_TRUE(writeFile("here.txt", asBytes("here")));
    EXPECT_EQ(readText(temp / "here.txt"), "here");

    EXPECT_FALSE(changeCurrentDirectory(temp / "missing"));
    EXPECT_FALSE(changeCurrentDirectory(temp / "here.txt"));
    EXPECT_FALSE(changeCurrentDirectory(""));
    // The three failed changes must leave the current folder as it was. The system reports that
    // folder with links resolved, so the comparison needs a temp.path() without links in it.
    EXPECT_EQ(std::filesystem::current_path().string(), temp.path().string());
}

// A tree with files at several depths, a hidden file, an empty folder and a read-only file.
void buildTree(const std::string& root) {
    std::filesystem::create_directories(root + "/a/b/c");
    std::filesystem::create_directories(root + "/empty");
    writeText(root + "/top.txt", "1");
    writeText(root + "/.hidden", "2");
    writeText(root + "/a/mid.bin", std::string(70000, 'm'));
    writeText(root + "/a/b/c/deep.txt", "3");
    // Made read-only by the next line. On POSIX systems removing a file takes write permission on
    // its folder, not on the file, so this must not stop a deletion.
    writeText(root + "/a/b/readonly.txt", "4");
    ::chmod((root + "/a/b/readonly.txt").c_str(), 0400);
}

TEST(DeleteDirectoryTree, RemovesANestedTree) {
    const TempFolder temp;
    const std::string tree = temp / "LOGO_TMP";
    buildTree(tree);
    EXPECT_TRUE(deleteDirectoryTree(tree));
    EXPECT_FALSE(entryExists(tree));
}

TEST(DeleteDirectoryTree, TakesATrailingSlash) {
    const TempFolder temp;
    buildTree(temp / "work");
    EXPECT_TRUE(deleteDirectoryTree(temp / "work/"));
    EXPECT_FALSE(entryExists(temp / "work"));
}

TEST(DeleteDirectoryTree, RemovesLinksInsideAsLinksAndLeavesTheirTargets) {
    const TempFolder temp;
    const std::string outside = temp / "outside";
    std::filesystem::create_directories(outside + "/sub");
    writeText(outside + "/keep.txt", "keep");
    writeText(outside + "/sub/keep2.txt", "keep2");
    const std::string tree = temp / "tree";
    buildTree(tree);
    // Two links to a folder at different depths, one to a file and one to nothing. Following
    // either folder link would delete the files in outside, which are read again at the end.
    std::filesystem::create_directory_symlink(outside, tree + "/to-folder");
    std::filesystem::create_directory_symlink(outside, tree + "/a/b/deep-link");
    std::filesystem::create_symlink(outside + "/keep.txt", tree + "/to-file");
    // A check that follows links would report this one as missing. Left behind, it would keep the
    // tree from becoming empty, and the removal of the tree would fail.
    std::filesystem::create_symlink(temp / "nowhere", tree + "/dangling");

    EXPECT_TRUE(deleteDirectoryTree(tree));
    EXPECT_FALSE(entryExists(tree));
    EXPECT_EQ(readText(outside + "/keep.txt"), "keep");
    EXPECT_EQ(readText(outside + "/sub/keep2.txt"), "keep2");
}

TEST(DeleteDirectoryTree, RefusesALinkGivenAsTheTreeAndKeepsItsTarget) {
    const TempFolder temp;
    const std::string target = temp / "target";
    buildTree(target);
    std::filesystem::create_directory_symlink(target, temp / "link");
    EXPECT_FALSE(deleteDirectoryTree(temp / "link"));
    // With a slash at the end the system resolves the link and shows the folder behind it, so this
    // spelling needs a refusal of its own.
    EXPECT_FALSE(deleteDirectoryTree(temp / "link/"));
    EXPECT_TRUE(entryExists(temp / "link"));
    EXPECT_EQ(readText(target + "/a/b/c/deep.txt"), "3");
}

TEST(DeleteDirectoryTree, RefusesWhatIsNotAFolder) {
    const TempFolder temp;
    writeText(temp / "file", "stays");
    EXPECT_FALSE(deleteDirectoryTree(temp / "file"));
    EXPECT_EQ(readText(temp / "file"), "stays");
    EXPECT_FALSE(deleteDirectoryTree(temp / "missing"));
    EXPECT_FALSE(deleteDirectoryTree(""));
    // The length of 3 keeps the zero byte in the name; a C call would see only "x".
    EXPECT_FALSE(deleteDirectoryTree(std::string("x\0y", 3)));
}

// The guard itself: removing anything inside it kills the child, so the refusal test below cannot
// pass merely because removals failed quietly.
TEST(DeleteDirectoryTree, GuardStopsAChildThatRemovesAnything) {
    const TempFolder temp;
    buildTree(temp / "tree");
    // The child is meant to be killed at its first removal, before it can return a result, so the
    // flag is checked and not the value.
    const auto outcome =
        testing::runWithoutRemovals([&] { return deleteDirectoryTree(temp / "tree") ? 1 : 0; });
    if (outcome.unavailable) {
        GTEST_SKIP() << "seccomp filters are not available here";
    }
    EXPECT_TRUE(outcome.killedForRemoving);
    // Shows that the kill came before the removal took effect and not after it.
    EXPECT_EQ(readText(temp / "tree/top.txt"), "1");
}

TEST(DeleteDirectoryTree, RefusesTheRootInEverySpellingWithoutRemovingAnything) {
    // All of these lead to the root: its parent is the root itself, so /../.. stays there, and
    // /tmp/.. goes down one level and back. Comparing the text with "/" would catch only the
    // first.
    const std::vector<std::string> roots = {"/",   "//",  "///",    "/.",
                                            "/./", "/..", "/../..", "/tmp/.."};
    const auto outcome = testing::runWithoutRemovals([&] {
        int accepted = 0;
        for (const std::string& root : roots) {
            // Counts the spellings that were accepted. A call that answers true without removing
            // anything does not trip the guard, but it makes the result differ from 0.
            accepted += deleteDirectoryTree(root) ? 1 : 0;
        }
        return accepted;
    });
    if (outcome.unavailable) {
        GTEST_SKIP() << "seccomp filters are not available here; the root is not tried unguarded";
    }
    EXPECT_FALSE(outcome.killedForRemoving) << "tried to remove something under /";
    EXPECT_EQ(outcome.result, 0);
}

}  // namespace
}  // namespace vantor
