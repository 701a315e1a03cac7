// The window platform as the handlers see it: units addressed by their layout names, message
// boxes, file dialogs, modal windows and the shell's "open". The Qt implementation lives in
// platform/gui; tests drive the same implementation with scripted dialogs and boxes.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace vantor {

// Message-box flags as the handlers pass them.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr std::string_view kDefaultBoxTitle = "信息：";

class PlatformUi {
  public:
    virtual ~PlatformUi() = default;

    // Unit properties.
    virtual bool disabled(std::string_view unit) const = 0;
    virtual void setDisabled(std::string_view unit, bool value) = 0;
    virtual Text content(std::string_view unit) const = 0;
    virtual void setContent(std::string_view unit, const Text& value) = 0;
    // 0x00BBGGRR
    virtual std::uint32_t textColour(std::string_view unit) const = 0;
    virtual void setTextColour(std::string_view unit, std::uint32_t value) = 0;
    virtual Text caption(std::string_view unit) const = 0;
    virtual void setCaption(std::string_view unit, const Text& value) = 0;
    // -1 when nothing is selected; writing it raises no event.
    virtual int currentSelection(std::string_view unit) const = 0;
    virtual void setCurrentSelection(std::string_view unit, int index) = 0;
    virtual bool checked(std::string_view unit) const = 0;
    virtual void setChecked(std::string_view unit, bool value) = 0;
    // Timer interval in milliseconds; 0 stops the timer.
    virtual int interval(std::string_view unit) const = 0;
    virtual void setInterval(std::string_view unit, int milliseconds) = 0;
    // The path confirmed last in a common dialog.
    virtual Text fileName(std::string_view unit) const = 0;
    virtual void setUnitFocus(std::string_view unit) = 0;

    // List box.
    virtual int addListBoxItem(std::string_view unit, const Text& text) = 0;
    virtual int getListBoxItemCount(std::string_view unit) const = 0;
    virtual Text getListBoxItemText(std::string_view unit, int index) const = 0;
    virtual void clearListBox(std::string_view unit) = 0;

    // Combo box (items kept in insertion order).
    virtual int addComboBoxItem(std::string_view unit, const Text& text) = 0;
    virtual int getComboBoxItemCount(std::string_view unit) const = 0;
    // The empty text for an index out of range.
    virtual Text getComboBoxItemText(std::string_view unit, int index) const = 0;
    virtual void clearComboBox(std::string_view unit) = 0;

    // List view in report style.
    virtual int insertListViewRow(std::string_view unit, const Text& caption) = 0;
    virtual void setListViewCellText(std::string_view unit, int row, int column,
                                     const Text& text) = 0;
    // The empty text for a cell that does not exist.
    virtual Text getListViewCellText(std::string_view unit, int row, int column) const = 0;
    virtual int getListViewRowCount(std::string_view unit) const = 0;
    virtual void deleteAllListViewRows(std::string_view unit) = 0;

    // An open-file dialog; true when the user confirmed a file (then fileName holds its path).
    virtual bool openCommonDialog(std::string_view unit) = 0;
    // A box with one OK button, modal for the whole application; returns when it is closed.
    virtual void showMessageBox(const Text& text, int flags, const Text& title) = 0;
    // Opens the About window modally; returns once it has been closed.
    virtual void showAboutWindow() = 0;
    // Hands the target to the desktop's "open"; errors are ignored.
    virtual void openWithShell(const Text& target) = 0;
};

// The platform that the handlers of this process talk to.
PlatformUi& ui();
void setUi(PlatformUi* platform);

}  // namespace vantor
