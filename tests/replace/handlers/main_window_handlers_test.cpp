// Start and end of the main window: the work folder, the program folder, and the disabled set.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/shared_state.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails a comparison with
    // 0700. lstat() looks at a link itself and not at the folder behind it.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
    // directory's 040700 becomes 0700.
    return st.st_mode & 07777;
}

TEST(WorkFolder, IsCreatedPrivateInTheTempFolderAndDeletedWithEverythingAtExit) {
    WindowHarness harness;
    harness.start();
    const fs::path expected = harness.tempFolder() / "LOGO_TMP";
    EXPECT_EQ(g_workDir, expected.string());
    ASSERT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(modeOf(expected), 0700u);

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // window closes. The nested folders make sure the deletion goes all the way down.
    std::ofstream(expected / "SPACE.ROM") << "x";
    fs::create_directories(expected / "nested" / "deeper");
    std::ofstream(expected / "nested" / "deeper" / "file") << "y";
    harness.close();
    EXPECT_FALSE(fs::exists(expected));
}

TEST(WorkFolder, AFolderLeftFromAnEarlierRunIsReusedWithItsFiles) {
    WindowHarness harness;
    const fs::path old = harness.tempFolder() / "LOGO_TMP";
    fs::create_directory(old);
    // Set outright, because the mode a new folder gets depends on the process's umask. Without
    // exactly 0700 the folder could be turned down, as the next test shows.
    fs::permissions(old, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(old / "LOGO.BM_") << "left over";
    harness.start();
    EXPECT_EQ(g_workDir, old.string());
    EXPECT_TRUE(fs::exists(old / "LOGO.BM_"));
}

TEST(WorkFolder, AFolderOthersCouldReachIsNotUsedAndIsLeftAlone) {
    struct Case {
        const char* what;
        bool symlink;
        fs::perms perms;
    };
    for (const Case c :
         {Case{"writable by everybody", false, fs::perms::all},
          Case{"readable by the group", false, fs::perms::owner_all | fs::perms::group_read},
          Case{"a link to another folder", true, fs::perms::owner_all}}) {
        SCOPED_TRACE(c.what);
        // A new harness for each case gives it a fresh start of the window.
        WindowHarness harness;
        const fs::path wanted = harness.tempFolder() / "LOGO_TMP";
        const fs::path elsewhere = harness.tempFolder() / "elsewhere";
        fs::create_directory(elsewhere);
        std::ofstream(elsewhere / "keep") << "k";
        if (c.symlink) {
            // For the link case the perms field is not used: the folder behind the link is what
            // the program must not touch, and wanted / "keep" leads to the same file as elsewhere
            // / "keep".
            fs::create_directory_symlink(elsewhere, wanted);
        } else {
            fs::create_directory(wanted);
            fs::permissions(wanted, c.perms, fs::perm_options::replace);
            std::ofstream(wanted / "keep") << "k";
        }
        harness.start();
        EXPECT_NE(g_workDir, wanted.string());
        // Stops here when no replacement folder was set, since the checks below need a real path.
        ASSERT_FALSE(g_workDir.empty());
        EXPECT_TRUE(fs::is_directory(g_workDir));
        EXPECT_FALSE(fs::is_symlink(g_workDir));
        EXPECT_EQ(modeOf(g_workDir), 0700u);
        // Copied before closing, so the check for deletion does not depend on what the global
        // holds afterwards.
        const Text used = g_workDir;
        harness.close();
        EXPECT_FALSE(fs::exists(used));
        EXPECT_TRUE(fs::exists(wanted / "keep"))
            << "the folder that was not used is left as it was";
        EXPECT_TRUE(fs::exists(elsewhere / "keep"));
    }
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    WindowHarness harness;
    harness.start();
    // On Linux this link points to the binary of the running process, which gives the expected
    // folder independently of the program's own lookup.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(g_programDir, self.parent_path().string());
    EXPECT_NE(g_programDir.back(), '/');
    EXPECT_NE(g_gdiplusToken, 0u) << "the imaging layer was started";
}

}  // namespace
}  // namespace vantor::testing
