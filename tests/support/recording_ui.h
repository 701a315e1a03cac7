// The window platform for tests of code that needs no window: it keeps the status-list lines and
// the message boxes, and fails the test on any other use of the window, since code below the
// handlers reports through the status list and boxes alone. It installs itself as ui() for its
// lifetime.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "common/platform_ui.h"

namespace vantor::testing {

class RecordingUi final : public PlatformUi {
  public:
    struct Box {
        Text text;
        int flags = 0;
        Text title;
        bool operator==(const Box&) const = default;
    };

    RecordingUi();
    ~RecordingUi() override;
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    std::vector<Text> statusLines;
    int statusSelection = -1;
    std::vector<Box> boxes;

    // The status list and message boxes.
    int addListBoxItem(std::string_view unit, const Text& text) override;
    int getListBoxItemCount(std::string_view unit) const override;
    void setCurrentSelection(std::string_view unit, int index) override;
    void showMessageBox(const Text& text, int flags, const Text& title) override;

    // Everything else is a window's and fails the test.
    bool disabled(std::string_view unit) const override;
    void setDisabled(std::string_view unit, bool value) override;
    Text content(std::string_view unit) const override;
    void setContent(std::string_view unit, const Text& value) override;
    std::uint32_t textColour(std::string_view unit) const override;
    void setTextColour(std::string_view unit, std::uint32_t value) override;
    Text caption(std::string_view unit) const override;
    void setCaption(std::string_view unit, const Text& value) override;
    int currentSelection(std::string_view unit) const override;
    bool checked(std::string_view unit) const override;
    void setChecked(std::string_view unit, bool value) override;
    int interval(std::string_view unit) const override;
    void setInterval(std::string_view unit, int milliseconds) override;
    Text fileName(std::string_view unit) const override;
    void setUnitFocus(std::string_view unit) override;
    Text getListBoxItemText(std::string_view unit, int index) const override;
    void clearListBox(std::string_view unit) override;
    int addComboBoxItem(std::string_view unit, const Text& text) override;
    int getComboBoxItemCount(std::string_view unit) const override;
    Text getComboBoxItemText(std::string_view unit, int index) const override;
    void clearComboBox(std::string_view unit) override;
    int insertListViewRow(std::string_view unit, const Text& caption) override;
    void setListViewCellText(std::string_view unit, int row, int column, const Text& text) override;
    Text getListViewCellText(std::string_view unit, int row, int column) const override;
    int getListViewRowCount(std::string_view unit) const override;
    void deleteAllListViewRows(std::string_view unit) override;
    bool openCommonDialog(std::string_view unit) override;
    void showAboutWindow() override;
    void openWithShell(const Text& target) override;
};

void PrintTo(const RecordingUi::Box& box, std::ostream* out);

}  // namespace vantor::testing
