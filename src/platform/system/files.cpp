#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>

#include "platform/system/posix_io.h"

namespace vantor {
namespace {

// O_NONBLOCK keeps a FIFO from blocking the open; it is then refused as not a regular file.
Descriptor openRegularForReading(const Text& path, ReadFailure& failure, std::uint64_t& size) {
    if (!isUsablePath(path)) {
        failure = ReadFailure::missing;
        return Descriptor(-1);
    }
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        failure =
            errno == ENOENT || errno == ENOTDIR ? ReadFailure::missing : ReadFailure::unreadable;
        return fd;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        failure = ReadFailure::unreadable;
        return Descriptor(-1);
    }
    if (!S_ISREG(info.st_mode)) {
        failure = ReadFailure::notRegular;
        return Descriptor(-1);
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

bool writeAll(int fd, Bytes data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than offered. If 4096 of 65536 are taken, the next round
        // starts at offset 4096 with 61440 left.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one chunk; -1 on error, 0 at the end.
ssize_t readSome(int fd, std::uint8_t* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

Descriptor openForWriting(const Text& path) {
    if (!isUsablePath(path)) {
        return Descriptor(-1);
    }
    return Descriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

}  // namespace

FileContent readWholeFile(const Text& path, std::uint64_t maxSize) {
    FileContent result;
    std::uint64_t size = 0;
    Descriptor fd = openRegularForReading(path, result.failure, size);
    if (!fd.valid()) {
        return result;
    }
    if (size > maxSize) {
        result.failure = ReadFailure::tooLarge;
        return result;
    }
    // Read to the end rather than trusting the size, which may change meanwhile; room for the
    // size it has now, so that a large file is not held twice while the buffer grows.
    result.bytes.reserve(static_cast<std::size_t>(size));
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const ssize_t n = readSome(fd.get(), chunk.data(), chunk.size());
        if (n < 0) {
            result.failure = ReadFailure::unreadable;
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            return result;
        }
        result.bytes.insert(result.bytes.end(), chunk.begin(), chunk.begin() + n);
        if (result.bytes.size() > maxSize) {
            result.failure = ReadFailure::tooLarge;
            result.bytes.clear();
            return result;
        }
    }
}

ByteBuffer readFile(const Text& path) {
    FileContent content = readWholeFile(path, std::numeric_limits<std::uint64_t>::max());
    return content.failure == ReadFailure::none ? std::move(content.bytes) : ByteBuffer{};
}

bool writeFile(const Text& path, Bytes data) {
    Descriptor fd = openForWriting(path);
    if (!fd.valid()) {
        return false;
    }
    const bool written = writeAll(fd.get(), data);
    // close stands first so that it runs and is checked even after a failed write.
    return fd.close() && written;
}

bool writeFileAtomically(const Text& path, Bytes data) {
    if (!isUsablePath(path)) {
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    const Text folder = slash == Text::npos ? Text(".") : path.substr(0, slash == 0 ? 1 : slash);
    const Text name = slash == Text::npos ? path : path.substr(slash + 1);
    struct stat existing {};
    mode_t mode;
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    Text temp = folder + "/." + name + ".XXXXXX";
    Descriptor fd(::mkstemp(temp.data()));
    if (!fd.valid()) {
        return false;
    }
    const bool written =
        writeAll(fd.get(), data) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool copyFile(const Text& from, const Text& to) {
    ReadFailure failure = ReadFailure::none;
    std::uint64_t size = 0;
    Descriptor source = openRegularForReading(from, failure, size);
    if (!source.valid() || isSameFile(from, to)) {
        // Truncating the destination would destroy the source.
        return false;
    }
    Descriptor destination = openForWriting(to);
    if (!destination.valid()) {
        return false;
    }
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const ssize_t n = readSome(source.get(), chunk.data(), chunk.size());
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return destination.close();
        }
        if (!writeAll(destination.get(), Bytes(chunk.data(), static_cast<std::size_t>(n)))) {
            return false;
        }
    }
}

bool deleteFile(const Text& path) {
    struct stat info {};
    // lstat looks at the link itself, so a link to a folder passes this test and is unlinked,
    // while a real folder is refused.
    if (!isUsablePath(path) || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool fileExists(const Text& path) {
    struct stat info {};
    return isUsablePath(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isSameFile(const Text& a, const Text& b) {
    struct stat first {};
    struct stat second {};
    if (!isUsablePath(a) || !isUsablePath(b) || ::stat(a.c_str(), &first) != 0 ||
        ::stat(b.c_str(), &second) != 0) {
        return false;
    }
    // Inode numbers are unique only within one device, so both values must match.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace vantor
