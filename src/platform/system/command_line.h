// Windows-style command lines: the interpreter prefix, splitting into arguments the way the C
// runtime of that platform does, standard-output redirection, and the quoting that survives the
// splitting.
#pragma once

#include <string_view>
#include <vector>

#include "common/text.h"

namespace vantor {

struct CommandLineParts {
    std::vector<Text> arguments;
    // The target of the last ">FILE" or ">>FILE" outside quotes, when there is one.
    bool redirected = false;
    bool append = false;
    Text outputFile;
    // False when a ">" has no file name after it.
    bool valid = true;
};

// The line without a leading "cmd /c " (any letter case, blanks or tabs around the words); other
// lines unchanged.
std::string_view dropInterpreterPrefix(std::string_view line);

// Blanks and tabs separate arguments; double quotes group and are dropped; 2n backslashes before a
// quote give n backslashes and the quote toggles grouping, 2n+1 backslashes before a quote give n
// backslashes and a literal quote; other backslashes are literal. A ">" outside quotes ends the
// argument before it and redirects standard output to the argument after it (quoted like any
// other);
// ">>" appends. "" gives an empty argument. No other character has a meaning of its own.
CommandLineParts splitCommandLine(std::string_view line);

// arg in double quotes, with the backslashes and quotes escaped so that splitCommandLine gives back
// exactly arg as one argument, whatever characters it holds.
Text quoteArgument(const Text& arg);

}  // namespace vantor
