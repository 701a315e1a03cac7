// Test helpers: guards that put the current folder, an environment variable and the umask back as
// they were, and plain file access; the temp folder is the shared one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace vantor::testing {

class CurrentFolderGuard {
  public:
    CurrentFolderGuard();
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;
    ~CurrentFolderGuard();

  private:
    std::string saved_;
};

class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(std::string name);
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard();
    // std::nullopt unsets the variable.
    void set(const std::optional<std::string>& value) const;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask);
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;
    ~UmaskGuard();

  private:
    mode_t saved_;
};

// Plain file access that does not go through the code under test.
void writeText(const std::string& path, const std::string& content);
std::string readText(const std::string& path);
// Whether path itself is there (a link counts, even a dangling one). Not named exists: for a
// std::filesystem::path argument that name would pick std::filesystem::exists, which follows links.
bool entryExists(const std::string& path);
// The names of every entry of the folder, sorted, so that a file left behind shows.
std::vector<std::string> folderEntries(const std::string& folder);
// The permission bits (07777) of path itself, not of a link's target.
unsigned permissions(const std::string& path);

}  // namespace vantor::testing
