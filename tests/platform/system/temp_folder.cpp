#include "temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace vantor::testing {

CurrentFolderGuard::CurrentFolderGuard() : saved_(std::filesystem::current_path().string()) {}

CurrentFolderGuard::~CurrentFolderGuard() {
    // A destructor must not throw, so a saved folder that has gone is passed over.
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}

EnvironmentGuard::EnvironmentGuard(std::string name) : name_(std::move(name)) {
    // An unset variable leaves saved_ empty, so it is unset again later and not set to "".
    if (const char* value = std::getenv(name_.c_str())) {
        saved_ = value;
    }
}

EnvironmentGuard::~EnvironmentGuard() {
    set(saved_);
}

void EnvironmentGuard::set(const std::optional<std::string>& value) const {
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

UmaskGuard::UmaskGuard(mode_t mask) : saved_(::umask(mask)) {}

UmaskGuard::~UmaskGuard() {
    ::umask(saved_);
}

void writeText(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), {}};
}

bool entryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

unsigned permissions(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // No real mode gives this value, as the mask below stops at 07777.
        return 0xFFFFFFFF;
    }
    return info.st_mode & 07777;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vantor::testing
