// A private folder under the system's temp folder, removed with everything in it at the end.
#pragma once

#include <filesystem>

#include "common/text.h"

namespace vantor::lh5::testing {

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

void writeFile(const std::filesystem::path& file, Bytes data);
ByteBuffer readFile(const std::filesystem::path& file);

}  // namespace vantor::lh5::testing
