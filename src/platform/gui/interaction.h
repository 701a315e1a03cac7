// What a person answers: file dialogs and message boxes, and the desktop's "open". The Qt
// implementation shows real dialogs; tests put a scripted stand-in in its place.
#pragma once

#include <optional>

#include "common/text.h"

namespace vantor::gui {

struct OpenFileRequest {
    Text unit;         // the dialog unit's name
    Text nameFilter;   // in Qt's form, e.g. "AMI BIOS文件(*.ROM)"
    Text initialPath;  // the path confirmed last in this dialog, or empty
};

class Interaction {
  public:
    virtual ~Interaction() = default;
    // The path of an existing file the user confirmed, or nothing when the dialog was cancelled.
    virtual std::optional<Text> chooseFileToOpen(const OpenFileRequest& request) = 0;
    // A box with one OK button, modal for the whole application.
    virtual void showMessageBox(const Text& text, int flags, const Text& title) = 0;
    virtual void openWithShell(const Text& target) = 0;
};

// Real dialogs, boxes and desktop services.
class QtInteraction : public Interaction {
  public:
    std::optional<Text> chooseFileToOpen(const OpenFileRequest& request) override;
    void showMessageBox(const Text& text, int flags, const Text& title) override;
    void openWithShell(const Text& target) override;
};

}  // namespace vantor::gui
