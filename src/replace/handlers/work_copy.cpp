/*
 * Cuts the bare name from a path and replaces any older file at the work path with the chosen one,
 * testing first for identity so the source is never deleted.
 */
#include "replace/handlers/work_copy.h"

#include "platform/system/files.h"

namespace vantor {

Text fileNameOfPath(const Text& path) {
    const std::int64_t slash = findTextFromEnd(path, "/");
    return slash < 0 ? path : takeRightOfText(path, static_cast<std::int64_t>(path.size()) - slash);
}

void makeWorkCopy(const Text& chosenPath, const Text& workCopy) {
    if (workCopy == chosenPath || isSameFile(workCopy, chosenPath)) {
        return;
    }
    if (fileExists(workCopy)) {
        deleteFile(workCopy);
    }
    copyFile(chosenPath, workCopy);
}

}  // namespace vantor
