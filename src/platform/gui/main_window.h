// The main window, built from its stored layout, with its events bound to the handlers.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class MainWindow;
}

namespace vantor::gui {

// The desktop's font at the size of the Windows default GUI font, for which the layouts are drawn.
void useDefaultGuiFont();

struct MainWindowHandlers {
    std::function<void()> onMainWindowCreated;
    std::function<void()> onMainWindowDestroyed;
    std::function<void()> onBiosPathBoxFocus;
    std::function<void()> onLogoPathBoxFocus;
    std::function<void()> onBlinkTimer;
    std::function<void()> onBrowseBiosClicked;
    std::function<void()> onBrowseLogoClicked;
    std::function<void()> onModuleSelected;
    std::function<void()> onExecuteClicked;
    std::function<void()> onAboutClicked;
};

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kOuterWidth = 478;
    static constexpr int kOuterHeight = 540;

    explicit MainWindow(MainWindowHandlers handlers);
    // Raises the being-destroyed event while every unit still exists.
    ~MainWindow() override;

    // The created event: once, after every unit exists and before the first user input.
    void raiseCreatedEvent();

    Ui::MainWindow& units() { return *ui_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<Ui::MainWindow> ui_;
    MainWindowHandlers handlers_;
    QTimer* blinkTimer_ = nullptr;
    bool created_ = false;
};

}  // namespace vantor::gui
