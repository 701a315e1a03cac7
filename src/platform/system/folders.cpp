/*
 * Finds the program's own folder and the temp folder, and provides a work folder closed to other
 * users. The temp folder comes from the first usable environment variable, with a fixed fallback.
 * The work folder is either the wanted one, if it passes isPrivateFolder, or a new one that must
 * pass the same test.
 */
#include "platform/system/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/system/posix_io.h"

namespace vantor {
namespace {

// readlink neither terminates the text nor reports a cut, so a completely filled buffer counts as
// too small. A 300-byte target fills the first 256 bytes, is read again into 512 and comes back
// whole.
Text readLink(const char* path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path, buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return Text(buffer.data(), static_cast<std::size_t>(n));
        }
        // Possibly cut short: try again with room to spare.
        buffer.resize(buffer.size() * 2);
    }
}

// The variable's value when it is an absolute path naming a folder.
Text folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    struct stat info {};
    // stat follows links, so a link to a folder is accepted here, unlike in isPrivateFolder.
    if (::stat(value, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return {};
    }
    return value;
}

Text withTrailingSlash(Text folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool isPrivateFolder(const Text& path) {
    struct stat info {};
    // The mask also covers the set-id and sticky bits, so 01700 fails just as 0750 does.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

}  // namespace

Text getProgramDirectory() {
    const Text program = readLink("/proc/self/exe");
    const auto slash = program.rfind('/');
    if (slash == Text::npos) {
        return {};
    }
    // For "/tool" the slash is at 0 and the cut would leave nothing, hence the explicit "/".
    return slash == 0 ? Text("/") : program.substr(0, slash);
}

Text getSpecialFolderPath(int kind) {
    if (kind != kTemporaryFolder) {
        return {};
    }
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const Text folder = folderFromEnvironment(variable);
        if (!folder.empty()) {
            return withTrailingSlash(folder);
        }
    }
    return "/tmp/";
}

Text makePrivateWorkFolder(const Text& wanted) {
    if (!isUsablePath(wanted)) {
        return {};
    }
    // A trailing "/" would make lstat look through a link.
    Text folder = wanted;
    // The size test keeps "/" itself from becoming empty; "/tmp/work//" becomes "/tmp/work".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (isPrivateFolder(folder)) {
        return folder;
    }
    Text pattern = folder + ".XXXXXX";
    // mkdtemp overwrites the six X in pattern's own storage, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    // mkdtemp asks for 0700, but the umask may have taken owner bits away.
    ::chmod(pattern.c_str(), 0700);
    if (!isPrivateFolder(pattern)) {
        ::rmdir(pattern.c_str());
        return {};
    }
    return pattern;
}

}  // namespace vantor
