/*
 * Reads a whole file into one buffer, or replaces a whole file from one, and reports a failed
 * open, read or write through an empty optional or false.
 */
#include "platform/imaging/file_bytes.h"

#include <fstream>
#include <system_error>

#include <filesystem>

namespace vantor::imaging {

std::optional<ByteBuffer> readWholeFile(const Text& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (path.empty() || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxPictureFileSize) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The size was taken before the file was opened, so a file that has shrunk since then reads
    // short and is refused. An empty file gives an empty buffer, not nothing.
    ByteBuffer data(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (in.gcount() != static_cast<std::streamsize>(data.size())) {
        return std::nullopt;
    }
    return data;
}

bool writeWholeFile(const Text& path, Bytes data) {
    if (path.empty()) {
        return false;
    }
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing flushes what is still buffered, so it must come before the state is tested.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace vantor::imaging
