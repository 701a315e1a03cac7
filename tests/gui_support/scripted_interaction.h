// Plays the person in front of the window: answers file dialogs from a script and records every
// message box and every link handed to the desktop.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gui/interaction.h"

namespace vantor::testing {

struct RecordedBox {
    Text text;
    int flags = 0;
    Text title;
    bool operator==(const RecordedBox&) const = default;
};

class ScriptedInteraction : public gui::Interaction {
  public:
    // The next dialog confirms this path; nullopt cancels it.
    void answerNextDialog(std::optional<Text> path) { answers_.push_back(std::move(path)); }

    std::optional<Text> chooseFileToOpen(const gui::OpenFileRequest& request) override;
    void showMessageBox(const Text& text, int flags, const Text& title) override;
    void openWithShell(const Text& target) override { openedTargets.push_back(target); }

    std::vector<gui::OpenFileRequest> dialogRequests;
    std::vector<RecordedBox> boxes;
    std::vector<Text> openedTargets;
    // Runs while a box is open, before the user closes it.
    std::function<void(const RecordedBox&)> whileBoxOpen;

  private:
    std::deque<std::optional<Text>> answers_;
};

}  // namespace vantor::testing
