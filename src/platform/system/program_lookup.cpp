/*
 * Turns a command name into the path of an executable file by trying candidates in order: the name
 * itself if it holds a slash, otherwise the current folder and then the entries of PATH. The first
 * candidate that passes isExecutableFile wins.
 */
#include "platform/system/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/system/posix_io.h"

namespace vantor {
namespace {

// The regular-file test is needed because access with X_OK also succeeds on folders that can be
// searched.
bool isExecutableFile(const Text& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Text findProgram(const Text& name) {
    if (!isUsablePath(name)) {
        return {};
    }
    if (name.find('/') != Text::npos) {
        return isExecutableFile(name) ? name : Text();
    }
    // "./" keeps the spawn from searching on its own.
    const Text here = "./" + name;
    if (isExecutableFile(here)) {
        return here;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path == nullptr ? std::string_view() : std::string_view(path);
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        // Without a colon, substr takes the whole rest as the last entry. "/usr/bin::/bin" yields
        // "/usr/bin", an empty entry and "/bin".
        const std::string_view folder = folders.substr(0, colon);
        const Text candidate = folder.empty() ? here : Text(folder) + "/" + name;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return {};
}

}  // namespace vantor
