// The main and About windows as a window manager frames them, seen from outside through the X
// server: outer sizes with caption and border from the first show on, centred on the screen; the
// About window's icon, caption buttons and the ways it closes.
#include <gtest/gtest.h>
#include <QIcon>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "desktop_environment.h"
#include "platform/gui/about_window.h"
#include "real_input.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// Motif window-manager hints: the functions and decorations a window asks for.
constexpr std::uint32_t kMotifMinimise = 1u << 3;
constexpr std::uint32_t kMotifMaximise = 1u << 4;
constexpr std::uint32_t kMotifClose = 1u << 5;
constexpr std::uint32_t kMotifMinimiseButton = 1u << 5;
constexpr std::uint32_t kMotifMaximiseButton = 1u << 6;

X11Client& x11() {
    return DesktopEnvironment::x11();
}

std::uint32_t xWindowOf(const QWidget& window) {
    return static_cast<std::uint32_t>(window.winId());
}

// The outer rectangle, frame included, once the window manager has framed the window and it
// meets the condition; the last one seen (empty when no frame came) when it does not within the
// wait: a window manager frames, fits and moves a window in several steps, and on a loaded
// machine a look may fall between two of them.
QRect outerOnce(const QWidget& window, const std::function<bool(const QRect&)>& condition) {
    const std::uint32_t id = xWindowOf(window);
    QRect seen;
    waitUntil([&] {
        const auto frame = x11().frameExtents(id);
        if (!frame) {
            return false;
        }
        seen = x11().clientArea(id).marginsAdded(*frame);
        return condition(seen);
    });
    return seen;
}

// Once the client area has been fitted to the frame, wherever the window stands.
QRect outerOnceFitted(const QWidget& window, QSize outer) {
    return outerOnce(window, [&](const QRect& seen) { return seen.size() == outer; });
}

QRect outerOnceAt(const QWidget& window, QRect expected) {
    return outerOnce(window, [&](const QRect& seen) { return seen == expected; });
}

QRect centredOnScreen(const QWidget& window, QSize outer) {
    QRect expected(QPoint(), outer);
    expected.moveCenter(window.screen()->availableGeometry().center());
    return expected;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The sizes of the pictures in an icon property: width, height, then the pixels, repeated.
std::vector<QSize> iconSizes(const std::vector<std::uint32_t>& data) {
    std::vector<QSize> sizes;
    for (std::size_t i = 0; i + 2 <= data.size();) {
        const QSize size(static_cast<int>(data[i]), static_cast<int>(data[i + 1]));
        sizes.push_back(size);
        i += 2 + static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    }
    return sizes;
}

class DesktopWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window()));
    }

    // Clicks 关于 and runs the check inside the About window's modal loop once the window is
    // shown; closes the window afterwards if the check has not.
    void withAboutWindow(const std::function<void(gui::AboutWindow&)>& check) {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            gui::AboutWindow* about = harness.platform().aboutWindow();
            if (ran || about == nullptr || !about->isVisible()) {
                return;
            }
            ran = true;
            poll.stop();
            check(*about);
            if (harness.platform().aboutWindow() != nullptr) {
                about->close();
            }
        });
        poll.start(10);
        QTest::mouseClick(harness.units().关于, Qt::LeftButton);  // returns once it has closed
        EXPECT_TRUE(ran) << "the About window did not open";
        EXPECT_EQ(harness.platform().aboutWindow(), nullptr);
    }

    WindowHarness harness;
};

TEST_F(DesktopWindows, MainWindowStartsAtItsOuterSizeCentredAndKeepsIt) {
    const QSize outer(gui::MainWindow::kOuterWidth, gui::MainWindow::kOuterHeight);
    const QRect centred = centredOnScreen(harness.window(), outer);
    const QRect first = outerOnceAt(harness.window(), centred);
    ASSERT_EQ(first.size(), outer) << "the client area was not fitted to the frame";
    ASSERT_EQ(first, centred);
    waitUntil([&] { return harness.window().frameGeometry() == first; });
    EXPECT_EQ(harness.window().frameGeometry(), first) << "Qt sees the same frame";

    // Minimised and restored, it keeps its size and place.
    minimiseWindow(&harness.window());
    ASSERT_TRUE(waitUntil([&] { return harness.window().isMinimized(); }));
    harness.window().showNormal();
    harness.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window()));
    EXPECT_EQ(outerOnceAt(harness.window(), first), first);
}

TEST_F(DesktopWindows, MainWindowAsksForMinimiseAndCloseButNotMaximiseOrResize) {
    const std::uint32_t id = xWindowOf(harness.window());
    const std::vector<std::uint32_t> motif = x11().cardinals(id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_TRUE(motif[1] & kMotifMinimise);
    EXPECT_TRUE(motif[1] & kMotifClose);
    EXPECT_FALSE(motif[1] & kMotifMaximise);
    EXPECT_FALSE(motif[2] & kMotifMaximiseButton);
    const auto allowed = x11().atomNames(id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(contains(allowed, "_NET_WM_ACTION_MINIMIZE"));
    EXPECT_TRUE(contains(allowed, "_NET_WM_ACTION_CLOSE"));
    EXPECT_FALSE(contains(allowed, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(contains(allowed, "_NET_WM_ACTION_RESIZE"));
}

TEST_F(DesktopWindows, AboutWindowOpensAtItsOuterSizeCentredEveryTime) {
    const QSize outer(gui::AboutWindow::kOuterWidth, gui::AboutWindow::kOuterHeight);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        withAboutWindow([&](gui::AboutWindow& about) {
            const QRect centred = centredOnScreen(about, outer);
            const QRect shown = outerOnceAt(about, centred);
            ASSERT_EQ(shown.size(), outer) << "the client area was not fitted to the frame";
            EXPECT_EQ(shown, centred);
        });
    }
}

TEST_F(DesktopWindows, AboutWindowHasNoIconOfItsOwnNotEvenTheApplications) {
    // An application-wide icon, which windows without one of their own would take.
    QApplication::setWindowIcon(harness.window().windowIcon());
    const auto programIcon = x11().cardinals(xWindowOf(harness.window()), "_NET_WM_ICON");
    ASSERT_FALSE(programIcon.empty());

    withAboutWindow([&](gui::AboutWindow& about) {
        ASSERT_EQ(outerOnceFitted(about, {380, 250}).size(), QSize(380, 250));
        EXPECT_TRUE(about.windowHandle()->icon().availableSizes().isEmpty());
        EXPECT_TRUE(about.windowHandle()->icon().pixmap(32, 32).isNull());
        // Whatever the window manager puts there for a window without an icon, it is not the
        // program's.
        const auto shown = x11().cardinals(xWindowOf(about), "_NET_WM_ICON");
        EXPECT_NE(shown, programIcon);
        const auto sizes = iconSizes(shown);
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), QSize(128, 128)), 0);
    });
    QApplication::setWindowIcon(QIcon());
}

TEST_F(DesktopWindows, AboutWindowAsksForTheCloseButtonOnly) {
    withAboutWindow([&](gui::AboutWindow& about) {
        ASSERT_EQ(outerOnceFitted(about, {380, 250}).size(), QSize(380, 250));
        const std::uint32_t id = xWindowOf(about);
        const std::vector<std::uint32_t> motif = x11().cardinals(id, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_TRUE(motif[1] & kMotifClose);
        EXPECT_FALSE(motif[1] & (kMotifMinimise | kMotifMaximise));
        EXPECT_FALSE(motif[2] & (kMotifMinimiseButton | kMotifMaximiseButton));
        const auto allowed = x11().atomNames(id, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(contains(allowed, "_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(contains(allowed, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(contains(allowed, "_NET_WM_ACTION_RESIZE"));
    });
}

// Escape reaches the window and leaves it open; Alt+F4 or its close button closes it.
struct AboutClosing {
    const char* name;
    std::function<void(gui::AboutWindow&, QRect outer)> close;
};

class ClosingTheAboutWindow : public DesktopWindows,
                              public ::testing::WithParamInterface<AboutClosing> {};

TEST_P(ClosingTheAboutWindow, EscapeLeavesItOpenThisClosesIt) {
    withAboutWindow([&](gui::AboutWindow& about) {
        const QRect outer = outerOnceFitted(about, {380, 250});
        ASSERT_EQ(outer.size(), QSize(380, 250));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));

        struct EscapeSeen : QObject {
            bool seen = false;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::KeyRelease &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    seen = true;
                }
                return false;
            }
        } escape;
        about.installEventFilter(&escape);
        pressKeys("Escape");
        ASSERT_TRUE(waitUntil([&] { return escape.seen; })) << "Escape did not arrive";
        processEvents();
        about.removeEventFilter(&escape);
        EXPECT_TRUE(about.isVisible()) << "Escape closed the About window";

        // The window manager's own key bindings go to the window it holds active, which it may
        // learn only after the toolkit has seen the focus.
        ASSERT_TRUE(waitUntil([&] { return x11().activeWindow() == xWindowOf(about); }))
            << "the window manager never made the About window active";
        // On a heavily loaded machine the window manager may let a synthetic key or click go
        // while it is busy; a person would try again. A window that ignores the way of closing
        // stays open however often it comes.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            GetParam().close(about, outer);
            closed = QTest::qWaitFor([&] { return !about.isVisible(); }, 7000);
        }
        EXPECT_TRUE(closed) << GetParam().name << " did not close it";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, ClosingTheAboutWindow,
    ::testing::Values(AboutClosing{"AltF4", [](gui::AboutWindow&, QRect) { pressKeys("alt+F4"); }},
                      // The close button sits at the right end of the caption.
                      AboutClosing{"CloseButton",
                                   [](gui::AboutWindow& about, QRect outer) {
                                       const int caption = about.geometry().top() - outer.top();
                                       clickAt(QPoint(outer.right() - caption / 2,
                                                      outer.top() + caption / 2));
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor::testing
