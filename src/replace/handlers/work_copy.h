// Work copies of the chosen files in the work folder, under their own names.
#pragma once

#include "common/text.h"

namespace vantor {

// The name after the last path separator (the whole text when there is none).
Text fileNameOfPath(const Text& path);

// Puts a copy of the chosen file at workCopy unless the chosen file is the work copy itself,
// whether the two paths are spelt alike or not; in that case nothing is deleted or copied.
void makeWorkCopy(const Text& chosenPath, const Text& workCopy);

}  // namespace vantor
