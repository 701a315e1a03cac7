// amimmwin: replaces and extracts AMIBIOS8 modules. "ROM /R ID FILE", "ROM /E ID OUT [/U]
// [/P:POS]".
#include <cstdio>
#include <string_view>
#include <vector>

#include "payloads/moduleutil/run_utility.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The compressor makes and frees its large tables stretch by stretch on several threads; freed,
    // they go straight back to the system, so the process holds no more than it uses at once.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    const vantor::moduleutil::RunResult result = vantor::moduleutil::runModuleUtility(args);
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    std::fflush(stdout);
    return result.exitCode;
}
