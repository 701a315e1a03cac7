// Whole-file reads and writes for the imaging facilities, which take paths from their callers.
#pragma once

#include <optional>

#include "common/text.h"

namespace vantor::imaging {

// Files larger than this are not pictures anyone hands to a logo tool; they are not read.
inline constexpr std::uint64_t kMaxPictureFileSize = std::uint64_t{1} << 30;

// The whole file, or nothing when it cannot be read (missing, a folder, too large).
std::optional<ByteBuffer> readWholeFile(const Text& path);

// Creates or replaces the file; false when it could not be written completely.
bool writeWholeFile(const Text& path, Bytes data);

}  // namespace vantor::imaging
