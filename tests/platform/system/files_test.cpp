// Whole-file operations on real files: reading and writing bytes exactly, replacing a file whole
// or not at all, copying over an existing file, deleting, and telling whether two spellings name
// one file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "temp_folder.h"

namespace vantor {
namespace {

using testing::entryExists;
using testing::folderEntries;
using testing::permissions;
using testing::readText;
using testing::TempFolder;
using testing::UmaskGuard;
using testing::writeText;

// Every byte value, several times over, and longer than one read chunk.
ByteBuffer allByteValues(std::size_t size) {
    // The factor 7 is odd, so every run of 256 bytes holds each value once, and i / 256 shifts
    // each run by one against the run before: byte 0 is 0, byte 256 is 1. Neighbouring runs that
    // were swapped or repeated therefore show up in a comparison. Sizes below 256 hold only some
    // of the values.
    ByteBuffer data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
    }
    return data;
}

TEST(WriteAndReadFile, KeepEveryByteOfSmallAndLargeContent) {
    const TempFolder temp;
    // The sizes cover an empty file, a single byte, 64 KiB exactly and one byte more, and a little
    // over 1 MiB, so that both full blocks and short remainders occur.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{1048576 + 3}}) {
        const ByteBuffer data = allByteValues(size);
        ASSERT_TRUE(writeFile(temp / "data.bin", data)) << size;
        // Needed for size 0 above all: readFile answers empty for a missing file too, and only
        // this line shows that an empty file was really made.
        EXPECT_EQ(std::filesystem::file_size(temp / "data.bin"), size);
        EXPECT_EQ(readFile(temp / "data.bin"), data) << size;
    }
}

TEST(WriteFile, TruncatesALongerFile) {
    const TempFolder temp;
    writeText(temp / "old.txt", "a much longer earlier content");
    // Without truncation the file would read "shorth longer earlier content".
    ASSERT_TRUE(writeFile(temp / "old.txt", asBytes("short")));
    EXPECT_EQ(readText(temp / "old.txt"), "short");
}

TEST(WriteFile, FailsWhereNoFileCanBe) {
    const TempFolder temp;
    std::filesystem::create_directory(temp / "folder");
    EXPECT_FALSE(writeFile(temp / "folder", asBytes("x")));
    EXPECT_FALSE(writeFile(temp / "missing/file", asBytes("x")));
    EXPECT_FALSE(writeFile("", asBytes("x")));
    // The length 9 keeps the zero byte and the text after it in the name. The check below makes
    // sure that the name was not silently shortened to "cut".
    EXPECT_FALSE(writeFile(temp / std::string("cut\0short", 9), asBytes("x")));
    EXPECT_FALSE(entryExists(temp / "cut"));
}

// Lowers the file size limit for this process (a disk that takes only that much), and puts it back.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process, which would take the whole test program down.
        // The old handler is kept for the destructor.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
        rlimit lowered = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // A copy would put the saved limit and handler back a second time, possibly while another
    // object still needs the lowered one.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The limit goes back first, so the signal is still ignored for as long as the lowered limit
    // holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(WriteFileAtomically, ReplacesAFileOrALinkOfThatNameButNeverTheLinksTarget) {
    const TempFolder temp;
    writeText(temp / "chosen.rom", "the user's image");
    std::filesystem::create_symlink(temp / "chosen.rom", temp / "out.rom");
    // The link itself is replaced by a regular file. Writing through it would have changed
    // chosen.rom.
    ASSERT_TRUE(writeFileAtomically(temp / "out.rom", asBytes("patched")));
    EXPECT_EQ(readText(temp / "chosen.rom"), "the user's image");
    EXPECT_FALSE(std::filesystem::is_symlink(temp / "out.rom"));
    EXPECT_EQ(readText(temp / "out.rom"), "patched");
    // The second round meets a regular file instead of a link.
    ASSERT_TRUE(writeFileAtomically(temp / "out.rom", asBytes("again")));
    EXPECT_EQ(readText(temp / "out.rom"), "again");
    // The listing also shows that no helper file is left beside the result.
    EXPECT_EQ(folderEntries(temp.path()), (std::vector<std::string>{"chosen.rom", "out.rom"}));
}

TEST(WriteFileAtomically, GivesANewFileTheUmasksModeAndKeepsAnExistingFilesMode) {
    const TempFolder temp;
    // A new file gets 0666 without the bits of the mask, so 022 gives 0644. Setting the mask here
    // keeps the result independent of the environment.
    const UmaskGuard umask(022);
    ASSERT_TRUE(writeFileAtomically(temp / "new.rom", asBytes("x")));
    EXPECT_EQ(permissions(temp / "new.rom"), 0644u);
    ::chmod((temp / "new.rom").c_str(), 0600);
    // The mask alone would give 0644 again, so 0600 afterwards shows that the mode was taken over
    // from the existing file.
    ASSERT_TRUE(writeFileAtomically(temp / "new.rom", asBytes("y")));
    EXPECT_EQ(permissions(temp / "new.rom"), 0600u);
}

TEST(WriteFileAtomically, AFailedWriteLeavesWhatStoodUnderThatName) {
    const TempFolder temp;
    writeText(temp / "out.rom", "the earlier output");
    {
        // A full disk: only part of the new content could be written.
        const FileSizeLimit limit(1000);
        // 4096 bytes against a limit of 1000, so the write fails partway. The limit holds for the
        // whole process, which is why it ends with this block, before the checks below.
        EXPECT_FALSE(writeFileAtomically(temp / "out.rom", ByteBuffer(4096, 0x5A)));
    }
    EXPECT_EQ(readText(temp / "out.rom"), "the earlier output");
    // The partly written content must not remain under another name either.
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"out.rom"});

    std::filesystem::create_directory(temp / "folder");
    EXPECT_FALSE(writeFileAtomically(temp / "folder", asBytes("x")));
    // A failed call must not have removed the folder or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder"));
    EXPECT_FALSE(writeFileAtomically(temp / "missing/file", asBytes("x")));
    EXPECT_FALSE(writeFileAtomically("", asBytes("x")));
    EXPECT_EQ(folderEntries(temp.path()), (std::vector<std::string>{"folder", "out.rom"}));
}

TEST(ReadFile, AnswersEmptyForWhatIsNotAReadableFile) {
    const TempFolder temp;
    std::filesystem::create_directory(temp / "folder");
    ::mkfifo((temp / "fifo").c_str(), 0600);
    // An empty buffer is the sign of failure, so a caller cannot tell these cases from a file that
    // is really empty.
    EXPECT_TRUE(readFile(temp / "missing").empty());
    EXPECT_TRUE(readFile(temp / "folder").empty());
    // A FIFO with no writer would block a plain open for ever.
    EXPECT_TRUE(readFile(temp / "fifo").empty());
    EXPECT_TRUE(readFile("").empty());
}

TEST(ReadFile, AnswersEmptyForAFileItMayNotRead) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser";
    }
    const TempFolder temp;
    writeText(temp / "secret", "secret");
    ::chmod((temp / "secret").c_str(), 0);
    EXPECT_TRUE(readFile(temp / "secret").empty());
}

TEST(CopyFile, CopiesAndOverwrites) {
    const TempFolder temp;
    const ByteBuffer data = allByteValues(200000);
    ASSERT_TRUE(writeFile(temp / "AMIBIOS.ROM", data));
    // The destination starts 100000 bytes longer than the source, so a copy that did not shorten
    // it would leave a tail of "z".
    writeText(temp / "copy.rom", std::string(300000, 'z'));
    ASSERT_TRUE(copyFile(temp / "AMIBIOS.ROM", temp / "copy.rom"));
    EXPECT_EQ(readFile(temp / "copy.rom"), data);
    ASSERT_TRUE(copyFile(temp / "AMIBIOS.ROM", temp / "fresh.rom"));
    EXPECT_EQ(readFile(temp / "fresh.rom"), data);
}

TEST(CopyFile, FailsWithoutTouchingTheDestinationWhenTheSourceIsMissing) {
    const TempFolder temp;
    writeText(temp / "dest", "unchanged");
    EXPECT_FALSE(copyFile(temp / "missing", temp / "dest"));
    EXPECT_EQ(readText(temp / "dest"), "unchanged");
    std::filesystem::create_directory(temp / "folder");
    // On Linux a folder can be opened for reading and fails only when it is read, so a successful
    // open of the source is not yet a reason to empty the destination.
    EXPECT_FALSE(copyFile(temp / "folder", temp / "dest"));
    EXPECT_EQ(readText(temp / "dest"), "unchanged");
}

TEST(CopyFile, OntoItselfUnderAnotherSpellingKeepsTheContent) {
    const TempFolder temp;
    std::filesystem::create_directory(temp / "dir");
    writeText(temp / "dir/file", "precious");
    // The two paths differ as text but name one file. Opening it as the destination would empty it
    // before anything was read, so the copy has to be refused.
    EXPECT_FALSE(copyFile(temp / "dir/file", temp / "dir/./file"));
    EXPECT_FALSE(copyFile(temp / "dir/file", temp / "dir/../dir/file"));
    EXPECT_EQ(readText(temp / "dir/file"), "precious");
}

TEST(DeleteFile, RemovesFilesAndLinksButNotFolders) {
    const TempFolder temp;
    writeText(temp / "file", "x");
    writeText(temp / "target", "kept");
    std::filesystem::create_symlink(temp / "target", temp / "link");
    std::filesystem::create_directory(temp / "folder");

    EXPECT_TRUE(deleteFile(temp / "file"));
    EXPECT_FALSE(entryExists(temp / "file"));
    // The file is already gone, and deleting nothing counts as a failure.
    EXPECT_FALSE(deleteFile(temp / "file"));
    // Removes the link alone; the target is checked below.
    EXPECT_TRUE(deleteFile(temp / "link"));
    EXPECT_FALSE(entryExists(temp / "link"));
    EXPECT_EQ(readText(temp / "target"), "kept");
    EXPECT_FALSE(deleteFile(temp / "folder"));
    EXPECT_TRUE(entryExists(temp / "folder"));
    EXPECT_FALSE(deleteFile(""));
}

TEST(FileExists, OnlyForRegularFiles) {
    const TempFolder temp;
    writeText(temp / "file", "x");
    std::filesystem::create_directory(temp / "folder");
    std::filesystem::create_symlink(temp / "file", temp / "link");
    std::filesystem::create_symlink(temp / "nowhere", temp / "dangling");
    EXPECT_TRUE(fileExists(temp / "file"));
    // A link is judged by what it leads to: this one reaches a regular file, while the dangling
    // one leads nowhere.
    EXPECT_TRUE(fileExists(temp / "link"));
    EXPECT_FALSE(fileExists(temp / "dangling"));
    EXPECT_FALSE(fileExists(temp / "folder"));
    EXPECT_FALSE(fileExists(temp / "missing"));
    EXPECT_FALSE(fileExists(""));
}

TEST(IsSameFile, SeesThroughSpellingsAndHardLinks) {
    const TempFolder temp;
    std::filesystem::create_directory(temp / "dir");
    writeText(temp / "dir/file", "x");
    // Same content as dir/file but a file of its own, so comparing contents would give the wrong
    // answer. The hard link below is the opposite case: another name for the same file.
    writeText(temp / "dir/twin", "x");
    std::filesystem::create_hard_link(temp / "dir/file", temp / "hard");
    const testing::CurrentFolderGuard restore;
    // The case with the relative path "dir/file" resolves only from here.
    std::filesystem::current_path(temp.path());

    struct Case {
        std::string other;
        bool same;
    };
    for (const Case& c : {Case{temp / "dir/file", true}, Case{temp / "dir/./file", true},
                          Case{temp / "dir/../dir/file", true}, Case{"dir/file", true},
                          Case{temp / "hard", true}, Case{temp / "dir/twin", false},
                          Case{temp / "dir", false}, Case{temp / "dir/missing", false}}) {
        EXPECT_EQ(isSameFile(temp / "dir/file", c.other), c.same) << c.other;
        // Asked in both directions, since the answer must not depend on which path comes first.
        EXPECT_EQ(isSameFile(c.other, temp / "dir/file"), c.same) << c.other;
    }
    // Even identical spellings do not count as the same file when nothing exists there.
    EXPECT_FALSE(isSameFile(temp / "missing", temp / "missing"));
}

}  // namespace
}  // namespace vantor
