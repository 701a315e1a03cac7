// The program folder, the per-user temp folder and the private work folder.
#pragma once

#include "common/text.h"

namespace vantor {

// The kind of getSpecialFolderPath that names the per-user temp folder.
inline constexpr int kTemporaryFolder = 11;

// The folder of the running executable, without a trailing "/" (empty when it cannot be told).
Text getProgramDirectory();

// kTemporaryFolder: the per-user temp folder, always ending with "/": $XDG_RUNTIME_DIR when it
// names a folder, else $TMPDIR when it names a folder, else /tmp. Only absolute paths are taken,
// since the current folder changes while the program runs. Other kinds: empty text.
Text getSpecialFolderPath(int kind);

// wanted itself when it is a real folder (not a link) owned by this user with mode exactly 0700;
// otherwise a fresh private folder next to it named wanted + ".XXXXXX"; empty when even that fails.
// The answer is never a folder that another user can write.
Text makePrivateWorkFolder(const Text& wanted);

}  // namespace vantor
