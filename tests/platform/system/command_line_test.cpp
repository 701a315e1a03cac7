// Splitting Windows-style command lines into arguments and a redirection, and quoting that always
// comes back as the one argument it was made from.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/system/command_line.h"

namespace vantor {
namespace {

using Arguments = std::vector<Text>;

// Feeds tables of command lines to splitCommandLine and compares the arguments, the redirection,
// the output file and the append flag it hands back. Quoting is tested from both ends:
// quoteArgument against literal results, then its output put through the splitter again, first for
// chosen awkward strings and then for random ones, so a change to the escaping in one function has
// to be matched in the other. dropInterpreterPrefix is tested on its own, as a step from text to
// text. Rows that leave out the last two fields stand for lines without a redirection.
struct SplitCase {
    const char* line;
    Arguments arguments;
    const char* outputFile = nullptr;  // nullptr: no redirection
    // Set only in the rows with ">>"; a single ">" relies on the default.
    bool append = false;
};

TEST(SplitCommandLine, FollowsTheWindowsQuotingAndBackslashRules) {
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"   \t ", {}},
        {"a b c", {"a", "b", "c"}},
        {"  a\t\tb  ", {"a", "b"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("")", {""}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(a """" b)", {"a", "", "b"}},
        {R"(a\b\\c)", {R"(a\b\\c)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"(a\\\\"b")", {R"(a\\b)"}},
        {R"("a\\")", {R"(a\)"}},
        {R"("a\\\\")", {R"(a\\)"}},
        {R"("a\")", {R"(a")"}},
        {R"("trailing\\" next)", {R"(trailing\)", "next"}},
        {R"(\\server\share)", {R"(\\server\share)"}},
        {R"("unterminated group)", {"unterminated group"}},
        {R"("in "out)", {"in out"}},
        {"tab\tin\t\"quoted\tgroup\"", {"tab", "in", "quoted\tgroup"}},
        {"new\nline", {"new\nline"}},
        {"; & | < $HOME `x` *", {";", "&", "|", "<", "$HOME", "`x`", "*"}},
        {"中文 名.bmp", {"中文", "名.bmp"}},
    };
    // A pair of quotes makes an argument even when nothing is in it, so "" gives one empty
    // argument while the empty line gives none. Blanks and tabs separate arguments, but a newline
    // does not.
    for (const SplitCase& c : cases) {
        const CommandLineParts parts = splitCommandLine(c.line);
        EXPECT_TRUE(parts.valid) << c.line;
        EXPECT_EQ(parts.arguments, c.arguments) << c.line;
        EXPECT_FALSE(parts.redirected) << c.line;
    }
}

TEST(SplitCommandLine, TakesOutputRedirectionOnlyOutsideQuotes) {
    // The redirection is lifted out wherever it stands and the arguments around it close up, so
    // "prog >out.txt after" gives prog and after. The sign also ends the word before it without a
    // blank, and of two redirections the last one counts.
    const std::vector<SplitCase> cases = {
        {"AMIMMWIN.EXE SPACE.ROM /R 0E TEMP.LOGO >TEMP.TXT",
         {"AMIMMWIN.EXE", "SPACE.ROM", "/R", "0E", "TEMP.LOGO"},
         "TEMP.TXT"},
        {R"(AMIMMWIN.EXE SPACE.ROM /R 0E "my logo.bmp" >TEMP.TXT)",
         {"AMIMMWIN.EXE", "SPACE.ROM", "/R", "0E", "my logo.bmp"},
         "TEMP.TXT"},
        {"prog > out.txt", {"prog"}, "out.txt"},
        {"prog >  \t out.txt", {"prog"}, "out.txt"},
        {R"(prog >"out file.txt")", {"prog"}, "out file.txt"},
        {R"(prog > "out file.txt")", {"prog"}, "out file.txt"},
        {"prog arg>out.txt", {"prog", "arg"}, "out.txt"},
        {"prog >out.txt after", {"prog", "after"}, "out.txt"},
        {">out.txt prog", {"prog"}, "out.txt"},
        {"prog >first >second", {"prog"}, "second"},
        {"prog >>log.txt", {"prog"}, "log.txt", true},
        {"prog >> log.txt", {"prog"}, "log.txt", true},
        // Escaped quotes do not open a group, so the ">" is outside one.
        {R"(prog a\">b)", {"prog", R"(a")"}, "b"},
    };
    for (const SplitCase& c : cases) {
        const CommandLineParts parts = splitCommandLine(c.line);
        EXPECT_TRUE(parts.valid) << c.line;
        EXPECT_EQ(parts.arguments, c.arguments) << c.line;
        EXPECT_TRUE(parts.redirected) << c.line;
        // Each row of this table names a file, so the null default does not reach this comparison.
        EXPECT_EQ(parts.outputFile, c.outputFile) << c.line;
        EXPECT_EQ(parts.append, c.append) << c.line;
    }
}

TEST(SplitCommandLine, KeepsAQuotedGreaterThanSignAsText) {
    // In the third row the escaped quote leaves the group open, so the ">" after it is still text.
    // The same escape outside a group, in the test above, leaves the ">" as an operator.
    for (const SplitCase& c : {
             SplitCase{R"(prog ">" x)", {"prog", ">", "x"}},
             SplitCase{R"(prog "a>b.bmp")", {"prog", "a>b.bmp"}},
             SplitCase{R"(prog "a\">b")", {"prog", R"(a">b)"}},
             SplitCase{R"(prog "x >TEMP.TXT")", {"prog", "x >TEMP.TXT"}},
         }) {
        const CommandLineParts parts = splitCommandLine(c.line);
        EXPECT_EQ(parts.arguments, c.arguments) << c.line;
        EXPECT_FALSE(parts.redirected) << c.line;
    }
}

TEST(SplitCommandLine, RefusesARedirectionWithoutAFile) {
    // A second ">" is refused only while a file name is still due: "prog >first >second" is
    // accepted above, "prog > >out" is not.
    for (const char* line : {"prog >", "prog >   ", "prog > >out", R"(prog >"")", "prog >>"}) {
        EXPECT_FALSE(splitCommandLine(line).valid) << line;
    }
}

TEST(DropInterpreterPrefix, DropsOnlyALeadingCmdSlashC) {
    struct Case {
        const char* line;
        const char* rest;
    };
    // Both cmd and /c must be whole words at the start, in either letter case, with blanks or tabs
    // between. What follows comes back unchanged, quotes included, because it has yet to be split.
    // Where one condition fails, as with cmdx, /k or /cprog, the line comes back whole.
    for (const Case& c : {
             Case{"cmd /c AMIMMWIN.EXE x", "AMIMMWIN.EXE x"},
             Case{"CMD /C prog", "prog"},
             Case{"Cmd /c   prog", "prog"},
             Case{"  cmd\t/c\tprog", "prog"},
             Case{"cmd /c \"quoted prog\" x", "\"quoted prog\" x"},
             Case{"prog cmd /c x", "prog cmd /c x"},
             Case{"cmdx /c prog", "cmdx /c prog"},
             Case{"cmd /k prog", "cmd /k prog"},
             Case{"cmd /cprog", "cmd /cprog"},
             Case{"cmd", "cmd"},
             Case{"", ""},
         }) {
        EXPECT_EQ(dropInterpreterPrefix(c.line), c.rest) << c.line;
    }
}

TEST(QuoteArgument, EnclosesInQuotesAndEscapesOnlyWhereNeeded) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    // Backslashes are doubled only where a quote follows, be it one of the argument's own or the
    // closing one. In a\"b the single backslash becomes two and a third escapes the quote. A final
    // backslash is doubled because it would otherwise escape the closing quote.
    for (const Case& c : {
             Case{"LOGO.BMP", R"("LOGO.BMP")"},
             Case{"my logo.bmp", R"("my logo.bmp")"},
             Case{"", R"("")"},
             Case{R"(a"b)", R"("a\"b")"},
             Case{R"(a\b)", R"("a\b")"},
             Case{R"(a\"b)", R"("a\\\"b")"},
             Case{R"(end\)", R"("end\\")"},
             Case{R"(end\\)", R"("end\\\\")"},
         }) {
        EXPECT_EQ(quoteArgument(c.arg), c.quoted) << c.arg;
    }
}

TEST(QuoteArgument, SplitsBackIntoExactlyTheArgument) {
    const Arguments nasty = {
        "plain.bmp",
        "two words.bmp",
        "",
        " ",
        "  lead and trail  ",
        "\"",
        "\"\"",
        R"(\)",
        R"(\\)",
        R"(\")",
        R"(trailing\)",
        R"(trailing\\\)",
        R"(a\\"b)",
        R"(x"; touch PWNED; ")",
        "$(touch PWNED)",
        "`touch PWNED`",
        "a & b | c < d > e",
        "*.bmp",
        "new\nline",
        "tab\there",
        "%PATH%^!x!",
        "中文 名.bmp",
        ">TEMP.TXT",
    };
    for (const Text& arg : nasty) {
        // Two copies side by side and a redirection after them: a closing quote lost to a wrong
        // escape would run the copies together or swallow the output file.
        const CommandLineParts parts =
            splitCommandLine("prog " + quoteArgument(arg) + " " + quoteArgument(arg) + " >out");
        EXPECT_EQ(parts.arguments, (Arguments{"prog", arg, arg})) << arg;
        EXPECT_EQ(parts.outputFile, "out") << arg;
    }
}

// Random arguments over the characters that matter to the splitter.
TEST(QuoteArgument, RoundTripsRandomArguments) {
    // Of these 16 characters three are backslashes and two are double quotes, so that runs of
    // backslashes before a quote come up often.
    const std::string alphabet = "a \t\\\"\\\\\">;&|$`*\n";
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 5000; ++round) {
        Arguments expected = {"prog"};
        Text line = "prog";
        const int count = static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i) {
            Text arg;
            // Lengths run from 0 to 11, so empty arguments take part too.
            for (std::size_t n = random() % 12; n > 0; --n) {
                arg += alphabet[random() % alphabet.size()];
            }
            expected.push_back(arg);
            line += " " + quoteArgument(arg);
        }
        const CommandLineParts parts = splitCommandLine(line);
        ASSERT_EQ(parts.arguments, expected) << line;
        // A generated argument may hold ">", but it stands inside quotes and must not count as a
        // redirection.
        ASSERT_FALSE(parts.redirected) << line;
    }
}

}  // namespace
}  // namespace vantor
