// The command runner against real child processes: arguments arrive exactly as quoted and nothing
// else runs, standard output goes where ">" says, the current folder is searched first, and exit
// codes come back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/command_runner.h"
#include "platform/system/program_lookup.h"
#include "temp_folder.h"

namespace vantor {
namespace {

using testing::entryExists;
using testing::folderEntries;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

// Supplied by the build as a macro. The tests use it after changing the current folder, so a
// relative path here would no longer lead to the probe.
const std::string kProbe = VANTOR_PROBE_PROGRAM;

// What the probe recorded: its arguments, each ended by a zero byte.
std::vector<std::string> recordedArguments(const std::string& file) {
    std::vector<std::string> arguments;
    const std::string record = readText(file);
    std::size_t start = 0;
    // Cuts at every zero byte instead of at line ends, so arguments holding newlines stay whole
    // and empty ones are kept: the record "a\0\0" gives "a" and "". Bytes after the last zero are
    // dropped.
    for (std::size_t end = record.find('\0'); end != std::string::npos;
         end = record.find('\0', start)) {
        arguments.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The permissions call replaces the whole mode, so the copy can be run by its owner whatever mode
// the source had.
void installProbe(const std::string& path) {
    std::filesystem::copy_file(kProbe, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Each test runs in a fresh work folder of its own, made current.
class CommandRunner : public ::testing::Test {
  protected:
    // Runs after the members are constructed, so restore_ already exists when the current folder
    // changes.
    void SetUp() override { std::filesystem::current_path(work_.path()); }
    // Quoted, so that a build path with spaces in it remains one word of the command line.
    std::string probe() const { return quoteArgument(kProbe); }

    TempFolder work_;
    // Declared after work_, so it is destroyed before it.
    testing::CurrentFolderGuard restore_;
};

TEST_F(CommandRunner, NastyFileNamesArriveAsOneArgumentAndNothingElseRuns) {
    // Something for a glob to find, were there a shell.
    writeText(work_ / "a.bmp", "");
    // The names ending in backslashes matter because a backslash could otherwise swallow the
    // closing quote. "--probe-exit" is harmless here: the probe looks for a mode only in its first
    // argument, and the name comes fourth.
    const std::vector<std::string> names = {
        "two words.bmp",
        R"(quote"inside.bmp)",
        R"(back\"slash.bmp)",
        R"(trailing\)",
        R"(trailing\\)",
        R"(x"; touch PWNED; ")",
        "$(touch PWNED).bmp",
        "`touch PWNED`.bmp",
        "a;touch PWNED;.bmp",
        "a&touch PWNED",
        "a|touch PWNED",
        "a&&touch PWNED||x",
        "<in>PWNED.bmp",
        "> PWNED",
        "*.bmp",
        "$HOME",
        "new\ntouch PWNED",
        "tab\there",
        "",
        R"(\\server\share)",
        "%PATH%^&!x!",
        "中文 名.bmp",
        "-",
        "--probe-exit",
        "\"\"",
        R"(\")",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Neither "cmd /c" nor the redirection may reach the probe, which is why the expected
        // record starts at SPACE.ROM and ends with the name. The names all differ, so a record
        // left by the previous round cannot pass for this one.
        const int code = runCommandLine("cmd /c " + probe() + " SPACE.ROM /R 0E " +
                                        quoteArgument(name) + " >TEMP.TXT");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(recordedArguments(work_ / "argv.out"),
                  (std::vector<std::string>{"SPACE.ROM", "/R", "0E", name}));
        // The probe ends each argument with a newline, so the empty name shows up as one empty
        // line after "0E".
        EXPECT_EQ(readText(work_ / "TEMP.TXT"), "SPACE.ROM\n/R\n0E\n" + name + "\n");
        // The complete listing is compared, so a stray file of whatever name fails the test, not
        // only PWNED.
        EXPECT_EQ(folderEntries(work_.path()),
                  (std::vector<std::string>{"TEMP.TXT", "a.bmp", "argv.out"}));
    }
}

TEST_F(CommandRunner, UnquotedOperatorsArePlainArgumentsToo) {
    // Only spaces separate words here, so "$(touch PWNED)" arrives as the two arguments "$(touch"
    // and "PWNED)".
    EXPECT_EQ(runCommandLine(probe() + " ; touch PWNED & touch PWNED | touch PWNED $(touch PWNED)"),
              0);
    EXPECT_EQ(recordedArguments(work_ / "argv.out"),
              (std::vector<std::string>{";", "touch", "PWNED", "&", "touch", "PWNED", "|", "touch",
                                        "PWNED", "$(touch", "PWNED)"}));
    EXPECT_FALSE(entryExists(work_ / "PWNED"));
}

TEST_F(CommandRunner, RedirectionWritesStandardOutputToTheFile) {
    struct Case {
        std::string redirection;
        std::string file;
    };
    for (const Case& c : {Case{">out.txt", "out.txt"}, Case{"> out.txt", "out.txt"},
                          Case{R"(>"out file.txt")", "out file.txt"},
                          Case{R"(> "sub dir/out.txt")", "sub dir/out.txt"}}) {
        SCOPED_TRACE(c.redirection);
        // Does nothing when the folder is already there, so it can be repeated for each case.
        std::filesystem::create_directories(work_ / "sub dir");
        // The probe writes only 16 bytes, so a file that was opened without being emptied would
        // still show the tail of this text.
        writeText(work_ / c.file, "an earlier, much longer content that must go\n");
        EXPECT_EQ(runCommandLine(probe() + " hello \"big world\" " + c.redirection), 0);
        EXPECT_EQ(readText(work_ / c.file), "hello\nbig world\n");
    }
}

TEST_F(CommandRunner, RedirectionInTheMiddleAndAppending) {
    // The sign ends the word "one" even without a space before it, and only the next word is the
    // file: "two" is still an argument.
    EXPECT_EQ(runCommandLine(probe() + " one>out.txt two"), 0);
    EXPECT_EQ(readText(work_ / "out.txt"), "one\ntwo\n");
    // Here the earlier lines must survive, in contrast to a single sign, which empties the file.
    EXPECT_EQ(runCommandLine(probe() + " three >>out.txt"), 0);
    EXPECT_EQ(readText(work_ / "out.txt"), "one\ntwo\nthree\n");
}

TEST_F(CommandRunner, AQuotedGreaterThanSignDoesNotRedirect) {
    // Of the three signs only the last stands outside quotes, so only out.txt is a target.
    EXPECT_EQ(runCommandLine(probe() + " \">\" \"x >TEMP.TXT\" >out.txt"), 0);
    EXPECT_EQ(recordedArguments(work_ / "argv.out"),
              (std::vector<std::string>{">", "x >TEMP.TXT"}));
    EXPECT_FALSE(entryExists(work_ / "TEMP.TXT"));
}

TEST_F(CommandRunner, TheOutputFileIsEmptiedEvenWhenTheProgramCannotStart) {
    // A stale verdict from an earlier run must not pass for this run's output.
    writeText(work_ / "TEMP.TXT", "0 Warning, 0 Error occurred.\n");
    // Passes only if the output file is opened and emptied even though the program is never found.
    EXPECT_EQ(runCommandLine("NO-SUCH-PROGRAM.EXE SPACE.ROM /R 0E x >TEMP.TXT"), -1);
    EXPECT_EQ(readText(work_ / "TEMP.TXT"), "");
}

TEST_F(CommandRunner, ARedirectionThatCannotBeMadeRunsNothing) {
    // The three targets fail for different reasons: a folder that does not exist, no file name at
    // all, and a quoted but empty name.
    EXPECT_EQ(runCommandLine(probe() + " x >missing/out.txt"), -1);
    EXPECT_EQ(runCommandLine(probe() + " x >"), -1);
    EXPECT_EQ(runCommandLine(probe() + " x >\"\""), -1);
    // The probe would have created this record on being started with "x", so its absence shows
    // that it never ran.
    EXPECT_FALSE(entryExists(work_ / "argv.out"));
}

TEST_F(CommandRunner, StandardInputIsEmpty) {
    // The probe reads up to the end of its input and prints the number of bytes. An input left
    // open without an end would make this test hang, not fail.
    EXPECT_EQ(runCommandLine(probe() + " --probe-stdin >count.txt"), 0);
    EXPECT_EQ(readText(work_ / "count.txt"), "0");
}

TEST_F(CommandRunner, WaitsForTheProgramToEnd) {
    // The probe sleeps 300 ms before it writes the file, so the check below finds it only if the
    // runner returned after the child ended.
    EXPECT_EQ(runCommandLine(probe() + " --probe-late-file late.txt"), 0);
    EXPECT_EQ(readText(work_ / "late.txt"), "late");
}

TEST_F(CommandRunner, AnswersTheExitCode) {
    struct Case {
        std::string arguments;
        int code;
    };
    // A child ended by a signal is reported as 128 plus the signal number: 143 for SIGTERM and 137
    // for SIGKILL. 255 is the largest value that an exit status of 8 bits can hold.
    for (const Case& c :
         {Case{"--probe-exit 0", 0}, Case{"--probe-exit 3", 3}, Case{"--probe-exit 255", 255},
          Case{"--probe-signal 15", 128 + SIGTERM}, Case{"--probe-signal 9", 128 + SIGKILL}}) {
        EXPECT_EQ(runCommandLine("cmd /c " + probe() + " " + c.arguments), c.code) << c.arguments;
    }
}

TEST_F(CommandRunner, AnswersMinusOneWhenNothingCanBeStarted) {
    // The script would exit with 0 if it ran, so -1 cannot be its own answer. The test relies on
    // the file having no execute permission.
    writeText(work_ / "not-executable", "#!/bin/sh\nexit 0\n");
    std::filesystem::create_directory(work_ / "a-folder");
    // The last line holds a zero byte after " cut". Its length of 10 is given because a string
    // built from the bare literal would end at that byte, leaving a valid command.
    for (const std::string& line :
         {std::string(""), std::string("   "), std::string("cmd /c "), std::string(">out.txt"),
          std::string("NO-SUCH-PROGRAM.EXE"), std::string("./not-executable"),
          std::string("not-executable"), std::string("a-folder"),
          probe() + std::string(" cut\0short", 10)}) {
        EXPECT_EQ(runCommandLine(line), -1) << line;
    }
    EXPECT_FALSE(entryExists(work_ / "argv.out"));
}

// The interpreter looks in the current folder before the search path.
class ProgramLookup : public CommandRunner {
  protected:
    void SetUp() override {
        // Makes the work folder current first, so the tests can put a rival AMIMMWIN.EXE there.
        CommandRunner::SetUp();
        std::filesystem::create_directory(onPath_ / "bin");
        // The status 42 tells this script apart from a copy of the probe, which exits with 0 once
        // it has recorded its arguments.
        writeText(onPath_ / "bin/AMIMMWIN.EXE", "#!/bin/sh\nexit 42\n");
        std::filesystem::permissions(onPath_ / "bin/AMIMMWIN.EXE",
                                     std::filesystem::perms::owner_all);
        installProbe(onPath_ / "bin/vantor-probe-on-path");
        // The list has three entries: a folder that does not exist, an empty one between the two
        // colons, and the bin folder. The search has to get past the first two to reach the third.
        path_.set("/nonexistent-folder::" + (onPath_ / "bin").string());
    }

    TempFolder onPath_;
    testing::EnvironmentGuard path_{"PATH"};
};

TEST_F(ProgramLookup, TheCurrentFolderComesFirst) {
    installProbe(work_ / "AMIMMWIN.EXE");
    EXPECT_EQ(findProgram("AMIMMWIN.EXE"), "./AMIMMWIN.EXE");
    // 0 instead of 42 shows that the copy in the current folder ran and not the script on the
    // path.
    EXPECT_EQ(runCommandLine("cmd /c AMIMMWIN.EXE SPACE.ROM /E 0E LOGO.BM_"), 0);
    EXPECT_EQ(recordedArguments(work_ / "argv.out"),
              (std::vector<std::string>{"SPACE.ROM", "/E", "0E", "LOGO.BM_"}));
}

TEST_F(ProgramLookup, ThenTheSearchPath) {
    EXPECT_EQ(findProgram("AMIMMWIN.EXE"), (onPath_ / "bin/AMIMMWIN.EXE").string());
    EXPECT_EQ(runCommandLine("AMIMMWIN.EXE SPACE.ROM"), 42);
    EXPECT_EQ(runCommandLine("vantor-probe-on-path found"), 0);
    EXPECT_EQ(recordedArguments(work_ / "argv.out"), (std::vector<std::string>{"found"}));
}

TEST_F(ProgramLookup, PassesOverWhatCannotRunInTheCurrentFolder) {
    // Neither a plain file without execute permission nor, further down, a folder of that name may
    // end the search. Both times 42 shows that the script in bin was reached.
    writeText(work_ / "AMIMMWIN.EXE", "not a program");
    EXPECT_EQ(runCommandLine("AMIMMWIN.EXE"), 42);
    // The file has to go before a folder can take its name.
    std::filesystem::remove(work_ / "AMIMMWIN.EXE");
    std::filesystem::create_directory(work_ / "AMIMMWIN.EXE");
    EXPECT_EQ(runCommandLine("AMIMMWIN.EXE"), 42);
}

TEST_F(ProgramLookup, ANameWithASlashIsAPath) {
    std::filesystem::create_directory(work_ / "sub dir");
    installProbe(work_ / "sub dir/tool");
    EXPECT_EQ(runCommandLine("\"sub dir/tool\" relative"), 0);
    EXPECT_EQ(recordedArguments(work_ / "argv.out"), (std::vector<std::string>{"relative"}));
    EXPECT_EQ(runCommandLine(quoteArgument(work_ / "sub dir/tool") + " absolute"), 0);
    EXPECT_EQ(recordedArguments(work_ / "argv.out"), (std::vector<std::string>{"absolute"}));
    // Not looked for on the search path.
    EXPECT_EQ(runCommandLine("bin/AMIMMWIN.EXE"), -1);
}

TEST(ProgramDirectory, IsTheFolderACopyOfTheProgramRunsFrom) {
    const TempFolder temp;
    const std::string folder = temp / "program folder";
    std::filesystem::create_directory(folder);
    installProbe(folder + "/probe");
    const testing::CurrentFolderGuard restore;
    // The current folder is the parent of the program's folder, so an answer taken from the
    // current folder would differ from the expected one.
    std::filesystem::current_path(temp.path());
    EXPECT_EQ(runCommandLine(quoteArgument(folder + "/probe") + " --probe-progdir >dir.txt"), 0);
    EXPECT_EQ(readText(temp / "dir.txt"), folder);
}

}  // namespace
}  // namespace vantor
