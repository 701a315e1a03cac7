// Runs a built program as a child process in a folder, standard output captured in a file, and
// gives a fresh temporary folder for it that is removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"

namespace vantor::fixture {

struct ChildResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output;
};

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& folder);

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

ByteBuffer readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const ByteBuffer& bytes);

}  // namespace vantor::fixture
