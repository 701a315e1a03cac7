// The module box under a window manager, driven by real mouse clicks and key presses: which ways
// of closing its list confirm (and so run the module choice) and which do not, and that a click
// on the empty box leaves nothing behind for a later close.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "common/shared_state.h"
#include "common/unit_names.h"
#include "desktop_environment.h"
#include "platform/gui/confirming_combo_box.h"
#include "real_input.h"
#include "support/rom_builder.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using fixture::RomBuilder;

// Counts the events of one kind that reach a widget, to know that a real input has arrived.
class EventCounter : public QObject {
  public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) {
            ++count;
        }
        return false;
    }

  private:
    QEvent::Type type_;
};

class DesktopModuleBox : public ::testing::Test {
  public:
    void SetUp() override {
        harness.start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window()));
    }

    ConfirmingComboBox* box() { return harness.units().组合框1; }
    QWidget* list() { return box()->view()->window(); }
    bool enabled(std::string_view unit) { return !harness.platform().disabled(unit); }

    void listRom(const std::string& name, RomBuilder builder) {
        const fs::path path = harness.tempFolder() / name;
        writeBytes(path, builder.build());
        harness.chooseRom(path);
    }
    // Modules 11, 1A and 80: no 0E, so nothing is selected and the prompt blinks.
    void listRomWithout0E() {
        RomBuilder builder;
        builder.addModule({.type = 0x11, .data = fixture::noiseBytes(64, 1)});
        builder.addModule({.type = 0x1A, .data = fixture::noiseBytes(64, 2)});
        builder.addModule({.type = 0x80, .data = fixture::noiseBytes(64, 3)});
        listRom("NO0E.ROM", builder);
        ASSERT_EQ(harness.platform().currentSelection(unit::组合框1), -1);
        ASSERT_FALSE(enabled(unit::转换格式选择框));
    }

    // A click near the box's left end; the closing click on the box lands near its right end, so
    // that the two do not make a double click.
    void openListByClick() {
        clickOn(box(), QPoint(12, box()->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return list()->isVisible(); })) << "the list did not open";
    }
    void waitUntilListClosed() {
        ASSERT_TRUE(waitUntil([&] { return !list()->isVisible(); })) << "the list stayed open";
        processEvents();  // what the close posted
    }
    QPoint itemCentre(int row) {
        QAbstractItemView* view = box()->view();
        return view->viewport()->mapToGlobal(
            view->visualRect(view->model()->index(row, 0)).center());
    }

    WindowHarness harness;
};

struct Closing {
    const char* name;
    std::function<void(DesktopModuleBox&)> close;
    bool confirms;
};

const Closing kClosings[] = {
    {"Escape", [](DesktopModuleBox&) { pressKeys("Escape"); }, false},
    {"ClickOutsideTheList", [](DesktopModuleBox& t) { clickOn(t.harness.units().透明标签1); },
     false},
    {"ClickOnTheBox",
     [](DesktopModuleBox& t) { clickOn(t.box(), QPoint(t.box()->width() - 12, 10)); }, true},
    {"EnterWithoutAChoice", [](DesktopModuleBox&) { pressKeys("Return"); }, true},
    {"WindowMinimised", [](DesktopModuleBox& t) { minimiseWindow(&t.harness.window()); }, false},
    {"BoxDisabledByTheProgram",
     [](DesktopModuleBox& t) { t.harness.platform().setDisabled(unit::组合框1, true); }, false},
};

class ClosingTheList : public DesktopModuleBox, public ::testing::WithParamInterface<Closing> {};

TEST_P(ClosingTheList, ConfirmsOnlyByAClickOnTheBoxOrEnter) {
    const Closing& closing = GetParam();
    listRomWithout0E();
    QSignalSpy confirmed(box(), &ConfirmingComboBox::selectionConfirmed);

    openListByClick();
    closing.close(*this);
    waitUntilListClosed();

    EXPECT_EQ(confirmed.count(), closing.confirms ? 1 : 0);
    // The module choice ran with nothing selected (the format option enabled) or not at all;
    // either way nothing was chosen and the prompt goes on blinking.
    EXPECT_EQ(enabled(unit::转换格式选择框), closing.confirms);
    EXPECT_EQ(harness.platform().currentSelection(unit::组合框1), -1);
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 350);
}

INSTANTIATE_TEST_SUITE_P(Desktop, ClosingTheList, ::testing::ValuesIn(kClosings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopModuleBox, ChoosingAnItemConfirmsItOnceByMouseOrKeyboard) {
    listRomWithout0E();
    QSignalSpy confirmed(box(), &ConfirmingComboBox::selectionConfirmed);

    SCOPED_TRACE("module 1A clicked in the list");
    openListByClick();
    clickAt(itemCentre(1));
    waitUntilListClosed();
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_EQ(g_moduleId, "1A");
    EXPECT_FALSE(enabled(unit::转换格式选择框));
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 0) << "the blinking stops";

    SCOPED_TRACE("the same item again");
    openListByClick();
    clickAt(itemCentre(1));
    waitUntilListClosed();
    EXPECT_EQ(confirmed.count(), 2);
    EXPECT_EQ(g_moduleId, "1A");

    SCOPED_TRACE("module 80 by the keyboard: the list opened with F4, Down, Enter");
    box()->setFocus();
    pressKeys("F4");
    ASSERT_TRUE(waitUntil([&] { return list()->isVisible(); }));
    pressKeys("Down");
    pressKeys("Return");
    waitUntilListClosed();
    EXPECT_EQ(confirmed.count(), 3);
    EXPECT_EQ(g_moduleId, "80");
    EXPECT_TRUE(enabled(unit::转换格式选择框));
}

// After a listed image, a cancelled ROM dialog leaves the box enabled and empty.
struct Refusal {
    const char* name;
    const char* fileName;
    const char* coreVersion;
};

class ClickOnTheEmptyBox : public DesktopModuleBox,
                           public ::testing::WithParamInterface<Refusal> {};

TEST_P(ClickOnTheEmptyBox, LeavesNothingForTheCloseThatARefusalBrings) {
    const Refusal& refusal = GetParam();
    RomBuilder good;
    good.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
    listRom("GOOD.ROM", good);
    harness.chooseRom(std::nullopt);
    ASSERT_EQ(box()->count(), 0);
    ASSERT_TRUE(enabled(unit::组合框1));
    ASSERT_FALSE(enabled(unit::转换格式选择框));
    QSignalSpy confirmed(box(), &ConfirmingComboBox::selectionConfirmed);

    EventCounter presses(box(), QEvent::MouseButtonPress);
    clickOn(box());
    ASSERT_TRUE(waitUntil([&] { return presses.count == 1; })) << "the click did not arrive";
    processEvents();
    EXPECT_FALSE(list()->isVisible()) << "an empty box opens no list";

    RomBuilder refused;
    refused.coreVersion(refusal.coreVersion);
    refused.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 2)});
    listRom(refusal.fileName, refused);  // disables the box
    processEvents();
    EXPECT_FALSE(enabled(unit::组合框1));
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_FALSE(enabled(unit::转换格式选择框));
}

INSTANTIATE_TEST_SUITE_P(Desktop, ClickOnTheEmptyBox,
                         ::testing::Values(Refusal{"NameRefusal", "中文.ROM", "0800"},
                                           Refusal{"CoreVersionRefusal", "OLD.ROM", "0700"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor::testing
