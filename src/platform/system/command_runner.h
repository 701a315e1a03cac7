// Runs a Windows-style command line as that platform's "cmd /c <line>" would for our purposes, but
// with no shell in between: the line is split into arguments (command_line.h), a ">FILE" outside
// quotes sends standard output to FILE, and no other character of the line acts as an operator.
#pragma once

#include "common/text.h"
#include "platform/system/command_line.h"

namespace vantor {

// Drops a leading "cmd /c ", splits the rest, creates or truncates the redirection target (relative
// to the current folder) before anything else, finds the program (program_lookup.h) and runs it
// with standard input on /dev/null, waiting as long as it takes. Answers the program's exit code,
// 128 + the signal number when a signal ended it, or -1 when it could not be started (no program, a
// redirection without a file or one that cannot be created, a zero byte in the line).
int runCommandLine(const Text& line);

}  // namespace vantor
