/*
 * Plays the user in window tests: file dialogs take queued answers in order, and requests and
 * message boxes are recorded for later checks.
 */
#include "scripted_interaction.h"

#include <gtest/gtest.h>

namespace vantor::testing {

std::optional<Text> ScriptedInteraction::chooseFileToOpen(const gui::OpenFileRequest& request) {
    dialogRequests.push_back(request);
    if (answers_.empty()) {
        ADD_FAILURE() << "a dialog opened that the test did not expect: " << request.unit;
        return std::nullopt;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedInteraction::showMessageBox(const Text& text, int flags, const Text& title) {
    boxes.push_back({text, flags, title});
    // The box is recorded first, so the callback receives the stored entry.
    if (whileBoxOpen) {
        whileBoxOpen(boxes.back());
    }
}

}  // namespace vantor::testing
