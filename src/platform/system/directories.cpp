// Folder operations of files.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/posix_io.h"

namespace vantor {
namespace {

bool isRootFolder(const struct stat& folder) {
    struct stat root {};
    return ::stat("/", &root) == 0 && root.st_dev == folder.st_dev && root.st_ino == folder.st_ino;
}

std::vector<std::string> listEntries(int folderFd) {
    std::vector<std::string> names;
    // A descriptor of its own, so that closedir leaves the caller's open.
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return names;
    }
    DIR* folder = ::fdopendir(listFd);
    if (folder == nullptr) {
        ::close(listFd);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(folder);
    return names;
}

// Removes everything in the open folder. Every step works relative to the folder's descriptor and
// opens sub-folders with O_NOFOLLOW, so a link (or a folder swapped for one meanwhile) is removed
// as a link and nothing outside the tree is touched; other file systems mounted inside are not
// entered.
bool removeContents(int folderFd, dev_t device) {
    bool removedAll = true;
    for (const std::string& name : listEntries(folderFd)) {
        struct stat entry {};
        if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            removedAll = removedAll && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(entry.st_mode)) {
            removedAll = ::unlinkat(folderFd, name.c_str(), 0) == 0 && removedAll;
            continue;
        }
        Descriptor child(
            ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!child.valid() || ::fstat(child.get(), &opened) != 0 || opened.st_dev != device ||
            opened.st_ino != entry.st_ino) {
            removedAll = false;
            continue;
        }
        removedAll = removeContents(child.get(), device) && removedAll;
        child.close();
        removedAll = ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0 && removedAll;
    }
    return removedAll;
}

}  // namespace

bool changeCurrentDirectory(const Text& path) {
    return isUsablePath(path) && ::chdir(path.c_str()) == 0;
}

bool createDirectory(const Text& path) {
    if (!isUsablePath(path) || ::mkdir(path.c_str(), 0700) != 0) {
        return false;
    }
    // The umask may have taken owner bits away; a private folder is exactly 0700.
    ::chmod(path.c_str(), 0700);
    return true;
}

bool deleteDirectoryTree(const Text& path) {
    if (!isUsablePath(path)) {
        return false;
    }
    // A trailing "/" would make the system follow a final link.
    Text folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder == "/") {
        return false;
    }
    Descriptor top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!top.valid() || ::fstat(top.get(), &info) != 0 || isRootFolder(info)) {
        return false;
    }
    const bool emptied = removeContents(top.get(), info.st_dev);
    top.close();
    return ::rmdir(folder.c_str()) == 0 && emptied;
}

}  // namespace vantor
