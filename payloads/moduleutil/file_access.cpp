#include "payloads/moduleutil/file_access.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace vantor::moduleutil {

bool replaceFileContents(const Text& requested, Bytes content) {
    Text path = requested;
    if (char* resolved = ::realpath(requested.c_str(), nullptr)) {
        path = resolved;
        ::free(resolved);
    }
    // Only a regular file is replaced; a folder or a device of that name stays.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return false;
    }
    return writeFileAtomically(path, content);
}

}  // namespace vantor::moduleutil
