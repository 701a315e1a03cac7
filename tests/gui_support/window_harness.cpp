#include "window_harness.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <cstdlib>

#include "app/wiring.h"
#include "common/shared_state.h"
#include "common/unit_names.h"
#include "platform/gui/handler_dispatch.h"

namespace vantor::testing {

QApplication& testApplication() {
    // QApplication keeps referring to argc and argv, so they are static and live as long as it
    // does.
    static int argc = 1;
    static char name[] = "vantor-test";
    static char* argv[] = {name, nullptr};
    // The platform variable is set before the QApplication is built, because Qt reads it then; the
    // final 0 keeps a value already in the environment.
    static QApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* created = new QApplication(argc, argv);
        gui::useDefaultGuiFont();
        return created;
    }();
    return *application;
}

WindowHarness::WindowHarness(bool privateTempFolder) {
    testApplication();
    if (privateTempFolder) {
        ::setenv("XDG_RUNTIME_DIR", temp_.path().c_str(), 1);
    }
}

WindowHarness::~WindowHarness() {
    close();
}

void WindowHarness::start() {
    resetSharedState();
    gui::setFatalErrorInteraction(&person_);
    window_ = new gui::MainWindow(app::mainWindowHandlers());
    platform_ = std::make_unique<gui::QtPlatformUi>(*window_, person_, app::aboutWindowHandlers(),
                                                    app::aboutContent());
    setUi(platform_.get());
    window_->raiseCreatedEvent();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    window_->activateWindow();
    processEvents();
}

void WindowHarness::close() {
    // Makes a second call harmless, such as the destructor's after a test has closed the window
    // itself.
    if (window_ == nullptr) {
        return;
    }
    // The window goes first, while the platform object is still published, so handlers of the
    // being-destroyed event can still reach it.
    delete window_;
    window_ = nullptr;
    platform_.reset();
    setUi(nullptr);
}

std::vector<Text> WindowHarness::statusLines() const {
    std::vector<Text> lines;
    const int count = platform_->getListBoxItemCount(unit::状态列表框);
    for (int i = 0; i < count; ++i) {
        lines.push_back(platform_->getListBoxItemText(unit::状态列表框, i));
    }
    return lines;
}

void WindowHarness::chooseRom(const std::optional<std::filesystem::path>& path) {
    // The answer must be queued before the click, which opens the dialog.
    person_.answerNextDialog(path ? std::optional<Text>(path->string()) : std::nullopt);
    QTest::mouseClick(units().BIOS浏览, Qt::LeftButton);
}

void WindowHarness::choosePicture(const std::optional<std::filesystem::path>& path) {
    person_.answerNextDialog(path ? std::optional<Text>(path->string()) : std::nullopt);
    QTest::mouseClick(units().LOGO浏览, Qt::LeftButton);
}

void WindowHarness::chooseModule(int index) {
    QComboBox* combo = units().组合框1;
    combo->showPopup();
    processEvents(20);
    QAbstractItemView* view = combo->view();
    // Through the list's window, as the platform delivers them: the pointer moves over to the
    // item, then clicks it.
    QWidget* list = view->window();
    const QPoint item =
        view->viewport()->mapTo(list, view->visualRect(view->model()->index(index, 0)).center());
    QTest::mouseMove(list->windowHandle(), item);
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, {}, item);
    processEvents(20);
}

void WindowHarness::clickModuleBoxTwice() {
    QComboBox* combo = units().组合框1;
    // Through the window, as the platform delivers clicks: while the list is open, Qt hands the
    // second click to the list. Apart, so that the two make no double click.
    for (const int x : {10, combo->width() - 10}) {
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          combo->mapTo(window_, QPoint(x, combo->height() / 2)));
        processEvents(20);
    }
}

void processEvents(int milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (milliseconds > 0) {
        QTest::qWait(milliseconds);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace vantor::testing
