// The status list of the main window: every report of the tool goes through these two routines.
#pragma once

#include <string_view>

#include "common/platform_ui.h"
#include "common/text.h"

namespace vantor {

inline constexpr std::string_view kStatusList = "状态列表框";

// Adds the line at the end of the status list and selects it, so that it is visible.
void appendStatusLine(const Text& text);
// appendStatusLine, then a message box with the same text. Icon MB_OK (none) or MB_ICONERROR.
void reportFailure(const Text& text, int icon = MB_OK, const Text& title = Text(kDefaultBoxTitle));

}  // namespace vantor
