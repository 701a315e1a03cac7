// Runs the handlers bound to window events. A failure that escapes a handler is fatal: one error
// box "运行时出错!..." and the end of the process with exit code -1.
#pragma once

#include <functional>

#include "common/text.h"
#include "platform/gui/interaction.h"

namespace vantor::gui {

// The boxes of the fatal-error path go through this interaction (the real one, or a test's).
void setFatalErrorInteraction(Interaction* interaction);
[[noreturn]] void fatalError(const Text& information);

void runHandler(const std::function<void()>& handler);

}  // namespace vantor::gui
