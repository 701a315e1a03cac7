// What the main window does on its own: the path boxes pass the focus on, the module prompt
// blinks, the status list shows its newest line, and combo-box confirmations reach the handler.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "common/status_list.h"
#include "common/unit_names.h"
#include "platform/gui/confirming_combo_box.h"
#include "replace/handlers/main_window_handlers.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// Each test starts with a newly started harness, so colours, timer and status list are back at
// their starting values.
class MainWindowBehaviour : public ::testing::Test {
  protected:
    void SetUp() override { harness.start(); }
    WindowHarness harness;
};

TEST_F(MainWindowBehaviour, PathBoxesPassTheFocusOnWhetherClickedOrTabbedInto) {
    auto& units = harness.units();
    QWidget* label = units.透明标签1;

    QTest::mouseClick(units.BIOS路径编辑框, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), label);

    // This box is disabled at start, and a disabled widget takes neither clicks nor focus, so it
    // is enabled before the click.
    units.LOGO路径编辑框->setEnabled(true);
    QTest::mouseClick(units.LOGO路径编辑框, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), label);

    // Tab from the button in front of the ROM box's successor chain reaches the box and moves on.
    units.关于->setFocus();
    // Twenty presses walk along the tab order. After each one the pending events are handled
    // first, then neither path box may be left holding the focus.
    for (int i = 0; i < 20; ++i) {
        // A key press needs a receiver, so the window stands in when no widget has the focus.
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : &harness.window(),
            Qt::Key_Tab);
        processEvents();
        ASSERT_NE(QApplication::focusWidget(), units.BIOS路径编辑框);
        ASSERT_NE(QApplication::focusWidget(), units.LOGO路径编辑框);
    }
    // Neither box takes typed text.
    QTest::keyClicks(units.BIOS路径编辑框, "abc");
    EXPECT_TRUE(units.BIOS路径编辑框->text().isEmpty());
}

TEST_F(MainWindowBehaviour, BlinkTimerTurnsRedIntoBlackAndAnyOtherColourIntoRed) {
    struct Case {
        std::uint32_t before;
        std::uint32_t after;
    };
    // The low byte of a colour is red, so 0xFF is pure red and 0xFF00 is green. The value 0x0000FE
    // is one step from red and still counts as another colour, so it becomes red, not black.
    for (const Case c : {Case{0, 0xFF}, Case{0xFF, 0}, Case{0x123456, 0xFF}, Case{0xFF00, 0xFF},
                         Case{0x0000FE, 0xFF}}) {
        harness.platform().setTextColour(unit::透明标签3, c.before);
        // The handler is called directly, so each case sees exactly one toggle without waiting for
        // a timer.
        onBlinkTimer();
        EXPECT_EQ(harness.platform().textColour(unit::透明标签3), c.after) << std::hex << c.before;
    }
    // The last case ends on 0xFF, so the label's palette must show full red. This ties the stored
    // number to what is painted.
    const QColor shown = harness.units().透明标签3->palette().color(QPalette::WindowText);
    EXPECT_EQ(shown, QColor(255, 0, 0));
}

TEST_F(MainWindowBehaviour, RunningTimerTogglesThePromptColour) {
    harness.platform().setTextColour(unit::透明标签3, 0xFF);
    harness.platform().setInterval(unit::时钟1, 20);
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 20);
    std::vector<std::uint32_t> seen;
    // A colour is recorded when it differs from the last one seen, so three entries mean two
    // changes. The loop gives up after 50 rounds, which keeps a dead timer from hanging the test.
    for (int i = 0; i < 50 && seen.size() < 3; ++i) {
        processEvents(10);
        const auto colour = harness.platform().textColour(unit::透明标签3);
        if (seen.empty() || seen.back() != colour) {
            seen.push_back(colour);
        }
    }
    EXPECT_GE(seen.size(), 3u);
    // Interval 0 is also the value the timer has at start.
    harness.platform().setInterval(unit::时钟1, 0);
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 0);
}

TEST_F(MainWindowBehaviour, NewestStatusLineIsSelectedAndVisibleHoweverLongTheList) {
    QListWidget* list = harness.units().状态列表框;
    // The current row is checked after every line, so the selection has to follow each append and
    // not just the last one.
    for (int i = 0; i < 300; ++i) {
        appendStatusLine("line " + std::to_string(i));
        ASSERT_EQ(list->currentRow(), i);
    }
    processEvents();
    // The item's rectangle is in viewport coordinates, so it lies inside the viewport's rectangle
    // only when the line is fully in view.
    const QRect shown = list->visualItemRect(list->item(299));
    EXPECT_TRUE(list->viewport()->rect().contains(shown))
        << "the newest line is scrolled into view";
    EXPECT_TRUE(list->item(299)->isSelected());
    // It works the same while the list is disabled, as it is at start.
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(MainWindowBehaviour, ReportFailureShowsTheLineBeforeTheBoxAndKeepsIt) {
    std::vector<Text> linesWhileOpen;
    // The callback runs while a box is open and overwrites the copy each time, so after three
    // calls it holds the lines as they stood during the third box. Finding the third line there
    // proves it was added before the box appeared.
    harness.person().whileBoxOpen = [&](const RecordedBox&) {
        linesWhileOpen = harness.statusLines();
    };
    reportFailure("出错了");
    reportFailure("错误一", MB_ICONERROR, "错误");
    reportFailure("信息一", MB_OK, "信息");
    EXPECT_EQ(harness.statusLines(), (std::vector<Text>{"出错了", "错误一", "信息一"}));
    EXPECT_EQ(linesWhileOpen.back(), "信息一");
    // The first call gives just a text, so its entry shows the default flags and title.
    EXPECT_EQ(harness.person().boxes, (std::vector<RecordedBox>{{"出错了", MB_OK, "信息："},
                                                                {"错误一", MB_ICONERROR, "错误"},
                                                                {"信息一", MB_OK, "信息"}}));
}

// The box alone, offscreen; the same under a window manager with real input is in the desktop
// tests.
class ConfirmingComboBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        combo.addItems({"a", "b", "c"});
        combo.setCurrentIndex(-1);
        combo.resize(200, 24);
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    }
    // As the platform delivers a click: through the window, which hands it to an open list.
    void clickBox(int x) {
        QTest::mouseClick(combo.windowHandle(), Qt::LeftButton, {}, QPoint(x, 12));
        processEvents();
    }
    QWidget* list() { return combo.view()->window(); }

    QApplication& application = testApplication();
    ConfirmingComboBox combo;
    QSignalSpy confirmed{&combo, &ConfirmingComboBox::selectionConfirmed};
};

TEST_F(ConfirmingComboBoxTest, ReportsChoicesButNotProgramSelections) {
    combo.setCurrentIndex(1);
    processEvents();
    EXPECT_EQ(confirmed.count(), 0);

    emit combo.activated(2);  // the user's choice, the same item again included
    emit combo.activated(2);
    processEvents();
    EXPECT_EQ(confirmed.count(), 2);
}

TEST_F(ConfirmingComboBoxTest, ClosingTheListConfirmsOnlyByAClickOnTheBoxOrEnter) {
    struct Case {
        const char* closing;
        std::function<void()> close;
        int confirmations;
    };
    const Case cases[] = {
        {"click on the box", [&] { clickBox(190); }, 1},
        {"Enter, nothing highlighted", [&] { QTest::keyClick(combo.view(), Qt::Key_Return); }, 1},
        {"Escape", [&] { QTest::keyClick(combo.view(), Qt::Key_Escape); }, 0},
        {"closed by the program", [&] { combo.hidePopup(); }, 0},
        {"box disabled", [&] { combo.setEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        combo.setEnabled(true);
        confirmed.clear();
        clickBox(10);
        ASSERT_TRUE(list()->isVisible());
        EXPECT_GE(list()->geometry().top(), combo.mapToGlobal(QPoint(0, combo.height() - 1)).y())
            << "the list drops below the box";
        c.close();
        processEvents();
        EXPECT_FALSE(list()->isVisible());
        EXPECT_EQ(confirmed.count(), c.confirmations);
        EXPECT_EQ(combo.currentIndex(), -1);
    }
}

TEST_F(ConfirmingComboBoxTest, AClickOnTheEmptyBoxLeavesNothingForALaterClose) {
    combo.clear();
    clickBox(10);
    EXPECT_FALSE(list()->isVisible()) << "an empty box opens no list";
    combo.setEnabled(false);  // which closes an open list
    processEvents();
    combo.setEnabled(true);
    combo.hidePopup();
    processEvents();
    EXPECT_EQ(confirmed.count(), 0);
}

}  // namespace
}  // namespace vantor::testing
