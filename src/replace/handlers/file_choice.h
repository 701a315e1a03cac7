// The steps that the ROM row and the picture row share: the previous work copy goes, the dialog
// records the chosen file, its name is checked, and the chosen file gets its work copy.
#pragma once

#include <optional>
#include <string_view>

#include "common/text.h"

namespace vantor {

// The name after the last path separator (the whole text when there is none).
Text fileNameOfPath(const Text& path);

// Deletes the work copy recorded under that name in its folder of the work folder; nothing when
// no name is recorded.
void deletePreviousWorkCopy(const char* copyFolder, const Text& recordedName);

// The dialog. On confirmation the path goes into the path box and the name after its last
// separator into recordedName, and the path is answered; nothing when the user cancels.
std::optional<Text> chooseFileInDialog(std::string_view dialog, std::string_view pathBox,
                                       Text& recordedName);

// True when the name holds double-byte characters; the path box then shows the refusal in red.
bool refuseDoubleByteName(const Text& name, std::string_view pathBox, const Text& refusal);

// Puts a copy of the chosen file at workCopy (making its folder when needed) unless the chosen
// file is the work copy itself, whether the two paths are spelt alike or not; in that case nothing
// is deleted or copied.
void makeWorkCopy(const Text& chosenPath, const Text& workCopy);

}  // namespace vantor
