#include "desktop_environment.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>

namespace vantor::testing {

namespace {
std::unique_ptr<X11Client> g_x11;
constexpr int kLongWhileMs = 20000;
}  // namespace

void DesktopEnvironment::SetUp() {
    session_ = std::make_unique<DesktopSession>();
    g_x11 = std::make_unique<X11Client>(session_->display());
    // The application object made by the tests then talks to this desktop.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void DesktopEnvironment::TearDown() {
    // Qt leaves before its display goes away.
    delete QCoreApplication::instance();
    g_x11.reset();
    session_.reset();
}

X11Client& DesktopEnvironment::x11() {
    return *g_x11;
}

bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kLongWhileMs);
}

}  // namespace vantor::testing
