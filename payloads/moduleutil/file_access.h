// Whole-file reads and writes for the utility. A write goes to a temporary file in the target's
// folder that is then renamed over the target, so the target is either unchanged or complete.
#pragma once

#include <cstdint>
#include <optional>

#include "common/text.h"

namespace vantor::moduleutil {

inline constexpr std::uint64_t kMaxFileSize = 256u * 1024 * 1024;

enum class ReadFailure { none, missing, notRegular, tooLarge, unreadable };

struct FileContent {
    ByteBuffer bytes;
    ReadFailure failure = ReadFailure::none;
};

FileContent readWholeFile(const Text& path);
// False when any step fails; the target is then as it was.
bool replaceFileContents(const Text& path, Bytes content);

}  // namespace vantor::moduleutil
