// The real main window, offscreen, with its real handlers, in a private temp folder of its own;
// only the person is scripted.
#pragma once

#include <QApplication>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/gui/main_window.h"
#include "platform/gui/qt_platform_ui.h"
#include "scripted_interaction.h"
#include "support/test_files.h"
#include "ui_main_window.h"

namespace vantor::testing {

// The application object of the test program, made on first use.
QApplication& testApplication();

class WindowHarness {
  public:
    // Sets up a private temp folder (XDG_RUNTIME_DIR) unless told to keep the environment's.
    explicit WindowHarness(bool privateTempFolder = true);
    ~WindowHarness();

    // Builds the window, raises its created event and shows it.
    void start();
    // Closes and destroys the window, which raises its being-destroyed event.
    void close();

    gui::MainWindow& window() { return *window_; }
    Ui::MainWindow& units() { return window_->units(); }
    gui::QtPlatformUi& platform() { return *platform_; }
    ScriptedInteraction& person() { return person_; }
    const std::filesystem::path& tempFolder() const { return temp_.path(); }

    std::vector<Text> statusLines() const;

    // The person clicks the row's "..." and confirms the file in its dialog (nothing: cancels).
    void chooseRom(const std::optional<std::filesystem::path>& path);
    void choosePicture(const std::optional<std::filesystem::path>& path);
    // The person opens the module list and clicks the item.
    void chooseModule(int index);
    // The person opens the module list with a click on the box and closes it with another,
    // choosing nothing.
    void clickModuleBoxTwice();

  private:
    TempFolder temp_;
    ScriptedInteraction person_;
    gui::MainWindow* window_ = nullptr;
    std::unique_ptr<gui::QtPlatformUi> platform_;
};

// Lets queued events (timers of 0 ms, posted events) run.
void processEvents(int milliseconds = 0);

}  // namespace vantor::testing
