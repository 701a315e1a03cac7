// Internal: small helpers over the POSIX calls that the file and folder operations share.
#pragma once

#include <unistd.h>

#include "common/text.h"

namespace vantor {

// An empty path or one holding a zero byte (which the system would cut short) names nothing.
inline bool isUsablePath(const Text& path) {
    return !path.empty() && path.find('\0') == Text::npos;
}

// Owns a file descriptor and closes it when the scope ends.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a full disk on a network file system) is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

  private:
    int fd_;
};

}  // namespace vantor
