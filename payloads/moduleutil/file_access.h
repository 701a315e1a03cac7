// Whole-file reads and writes for the utility, over the system layer. A write replaces its target
// whole or leaves it as it was; a link is followed, so that the file it names is replaced and the
// link stays.
#pragma once

#include <cstdint>

#include "common/text.h"
#include "platform/system/files.h"

namespace vantor::moduleutil {

inline constexpr std::uint64_t kMaxFileSize = 256u * 1024 * 1024;

inline FileContent readInputFile(const Text& path) {
    return readWholeFile(path, kMaxFileSize);
}
// False when any step fails; the target is then as it was.
bool replaceFileContents(const Text& path, Bytes content);

}  // namespace vantor::moduleutil
