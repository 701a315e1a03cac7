// amimmwin: replaces and extracts AMIBIOS8 modules. "ROM /R ID FILE", "ROM /E ID OUT [/U]".
#include <cstdio>
#include <string_view>
#include <vector>

#include "payloads/moduleutil/run_utility.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    const vantor::moduleutil::RunResult result = vantor::moduleutil::runModuleUtility(args);
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    std::fflush(stdout);
    return result.exitCode;
}
