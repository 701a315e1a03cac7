// The window platform over Qt widgets: units are found by their layout names in the main window
// and, while it is open, the About window.
#pragma once

#include <QPointer>
#include <map>

#include "common/platform_ui.h"
#include "platform/gui/about_window.h"
#include "platform/gui/interaction.h"
#include "platform/gui/main_window.h"

namespace vantor::gui {

// Takes orders by unit name and keeps little state of its own: texts, selections and timer periods
// live in the Qt objects, while this class holds the dialogs' paths and the pointer to the open
// About window. Names are looked up on each call, so no widget pointer can go stale between calls.
// As it works on Qt widgets, it must be used from the GUI thread.
class QtPlatformUi : public PlatformUi {
  public:
    QtPlatformUi(MainWindow& mainWindow, Interaction& interaction,
                 AboutWindowHandlers aboutHandlers, AboutContent aboutContent);

    bool disabled(std::string_view unit) const override;
    void setDisabled(std::string_view unit, bool value) override;
    Text content(std::string_view unit) const override;
    void setContent(std::string_view unit, const Text& value) override;
    std::uint32_t textColour(std::string_view unit) const override;
    void setTextColour(std::string_view unit, std::uint32_t value) override;
    Text caption(std::string_view unit) const override;
    void setCaption(std::string_view unit, const Text& value) override;
    int currentSelection(std::string_view unit) const override;
    void setCurrentSelection(std::string_view unit, int index) override;
    bool checked(std::string_view unit) const override;
    void setChecked(std::string_view unit, bool value) override;
    int interval(std::string_view unit) const override;
    void setInterval(std::string_view unit, int milliseconds) override;
    Text fileName(std::string_view unit) const override;
    void setUnitFocus(std::string_view unit) override;

    int addListBoxItem(std::string_view unit, const Text& text) override;
    int getListBoxItemCount(std::string_view unit) const override;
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
    void showMessageBox(const Text& text, int flags, const Text& title) override;
    void showAboutWindow() override;
    void openWithShell(const Text& target) override;

    // The About window while it is open, else null.
    AboutWindow* aboutWindow() const { return about_; }

  private:
    // State of one file dialog between openings. The Qt dialog itself is made anew for each
    // opening, so the path has to be remembered here.
    struct CommonDialog {
        Text nameFilter;
        Text confirmedPath;
    };

    // Looks in the main window, then in the open About window, and throws when neither has the
    // name.
    QObject* find(std::string_view unit) const;
    // A template defined in the .cpp file, so it can be used only there.
    template <typename T>
    T* findAs(std::string_view unit) const;

    // Neither this window nor the interaction is owned.
    MainWindow& main_;
    Interaction& interaction_;
    // Kept for the object's whole life, because each call of showAboutWindow builds a new window
    // from them.
    AboutWindowHandlers aboutHandlers_;
    AboutContent aboutContent_;
    // Points to a window on the stack of showAboutWindow. QPointer turns null by itself when the
    // window is destroyed, even if an exception leaves exec.
    QPointer<AboutWindow> about_;
    // The transparent comparison lets a string_view be looked up without building a Text first.
    std::map<Text, CommonDialog, std::less<>> dialogs_;
};

}  // namespace vantor::gui
