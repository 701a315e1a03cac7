// Finds the file that a command line's first argument names.
#pragma once

#include "common/text.h"

namespace vantor {

// A name holding "/" is taken as a path. A bare name is looked for in the current folder first, as
// the Windows command interpreter does, then in each folder of $PATH (an empty entry meaning the
// current folder). Only executable regular files count. Empty text when nothing is found.
Text findProgram(const Text& name);

}  // namespace vantor
