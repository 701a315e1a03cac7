// One run of the module utility: arguments in, the text for standard output and the exit code
// out. Files are read and written here; the ROM file is written only once everything succeeded.
#pragma once

#include <span>
#include <string_view>

#include "common/text.h"

namespace vantor::moduleutil {

struct RunResult {
    Text output;  // error lines, then always the summary line
    int exitCode = 0;
    int warnings = 0;
    int errors = 0;
};

// args: the arguments after the program name.
RunResult runModuleUtility(std::span<const std::string_view> args);

}  // namespace vantor::moduleutil
