#include "payloads/moduleutil/file_access.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantor::moduleutil {

namespace {

// Owns one descriptor and closes it once. Copying is barred because two owners would close the
// same number twice. A negative value, as from a failed open, is held but not closed.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Lets the caller see whether close succeeded, which the destructor cannot report. The member
    // is cleared first so that the destructor does not close the number again.
    bool closeNow() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// write may take only part of the data, so this goes on from where it stopped and retries after a
// signal. A result of 0 counts as failure, which keeps the loop from spinning. Empty content
// succeeds without a write.
bool writeAll(int fd, Bytes content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// "a/b.rom" gives "a", "/b.rom" gives "/" and "b.rom" gives ".", so the result can be put before a
// slash and a name.
Text folderOf(const Text& path) {
    const auto slash = path.find_last_of('/');
    if (slash == Text::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

Text nameOf(const Text& path) {
    const auto slash = path.find_last_of('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileContent readWholeFile(const Text& path) {
    FileContent result;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.failure =
            errno == ENOENT || errno == ENOTDIR ? ReadFailure::missing : ReadFailure::unreadable;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.failure = ReadFailure::unreadable;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.failure = ReadFailure::notRegular;
        return result;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
        result.failure = ReadFailure::tooLarge;
        return result;
    }
    // Read to the end rather than trusting the size, which may change meanwhile; room for the
    // size it has now, so that a large file is not held twice while the buffer grows.
    ByteBuffer bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.failure = ReadFailure::unreadable;
            return result;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kMaxFileSize) {
            result.failure = ReadFailure::tooLarge;
            return result;
        }
    }
    result.bytes = std::move(bytes);
    return result;
}

bool replaceFileContents(const Text& requested, Bytes content) {
    // A link is followed, so that the file it names is replaced and the link stays.
    Text path = requested;
    if (char* resolved = ::realpath(requested.c_str(), nullptr)) {
        path = resolved;
        ::free(resolved);
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        return false;
    }
    mode_t mode;
    if (exists) {
        // Keeps the permission bits together with set-user, set-group and sticky, but not the file
        // type.
        mode = existing.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // For "a/b.rom" this is "a/.b.rom.XXXXXX". It must lie in the target's folder, since rename
    // does not work across file systems.
    Text temp = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        return false;
    }
    // mkstemp creates the file for its owner only, so the mode is set here. fsync comes before the
    // rename, so the name does not pass to content that has not reached the disk.
    const bool written =
        writeAll(fd.get(), content) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    // closeNow stands first so that the descriptor is closed even when writing failed. The rename
    // is tried only after both succeeded.
    if (!fd.closeNow() || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace vantor::moduleutil
