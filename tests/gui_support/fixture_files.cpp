#include "fixture_files.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fstream>

extern char** environ;

namespace vantor::testing {

int runTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void makePicture(const std::filesystem::path& path, int width, int height,
                 const std::string& format, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"convert", "-size",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "gradient:#1c3f94-#f7c548"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(format + ":" + path.string());
    ASSERT_EQ(runTool(arguments), 0) << "ImageMagick could not draw " << path;
}

ByteBuffer readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), {});
}

void writeWholeFile(const std::filesystem::path& path, Bytes data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

}  // namespace vantor::testing
