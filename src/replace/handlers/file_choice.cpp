#include "replace/handlers/file_choice.h"

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "platform/system/files.h"
#include "replace/file_name_check.h"
#include "replace/handlers/main_window_handlers.h"

namespace vantor {

Text fileNameOfPath(const Text& path) {
    const std::int64_t slash = findTextFromEnd(path, "/");
    // The position counts from 1: in "/a/b.rom" the last slash is at 3 of 8 characters, so the
    // right 5, "b.rom", remain.
    return slash < 0 ? path : takeRightOfText(path, static_cast<std::int64_t>(path.size()) - slash);
}

void deletePreviousWorkCopy(const char* copyFolder, const Text& recordedName) {
    if (!recordedName.empty()) {
        deleteFile(workFilePath(Text(copyFolder) + "/" + recordedName));
    }
}

std::optional<Text> chooseFileInDialog(std::string_view dialog, std::string_view pathBox,
                                       Text& recordedName) {
    if (!ui().openCommonDialog(dialog)) {
        return std::nullopt;
    }
    const Text chosen = ui().fileName(dialog);
    ui().setContent(pathBox, chosen);
    recordedName = fileNameOfPath(ui().content(pathBox));
    return chosen;
}

bool refuseDoubleByteName(const Text& name, std::string_view pathBox, const Text& refusal) {
    if (containsDoubleByteChars(name) != 1) {
        return false;
    }
    ui().setTextColour(pathBox, kRed);
    ui().setContent(pathBox, refusal);
    return true;
}

void makeWorkCopy(const Text& chosenPath, const Text& workCopy) {
    if (workCopy == chosenPath || isSameFile(workCopy, chosenPath)) {
        return;
    }
    if (fileExists(workCopy)) {
        deleteFile(workCopy);
    }
    const std::int64_t slash = findTextFromEnd(workCopy, "/");
    if (slash > 1) {
        createDirectory(takeLeftOfText(workCopy, slash - 1));
    }
    copyFile(chosenPath, workCopy);
}

}  // namespace vantor
