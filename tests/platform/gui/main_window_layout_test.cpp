// The main window as the user first sees it: every unit in its place, with its caption and state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "common/unit_names.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// The name is the Qt object name used to find the widget, and the kind is a class name for
// QObject::inherits. An empty caption is still compared and demands empty text; a null one skips
// the comparison.
struct UnitAtStart {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* caption;  // nullptr: no caption to compare
    bool enabled;
    bool visible;
};

// Geometry is x, y, width, height relative to the parent widget. The last two values are enabled
// and visible, which are independent: a greyed-out widget is still visible.
const UnitAtStart kUnits[] = {
    {"透明标签1", "QLabel", {20, 20, 56, 20}, "原始 BIOS", true, true},
    {"BIOS路径编辑框", "QLineEdit", {88, 20, 320, 20}, "", true, true},
    {"BIOS浏览", "QPushButton", {427, 20, 25, 20}, "...", true, true},
    {"透明标签2", "QLabel", {20, 60, 56, 20}, "LOGO 文件", true, true},
    {"LOGO路径编辑框", "QLineEdit", {88, 60, 320, 20}, "", false, true},
    {"LOGO浏览", "QPushButton", {427, 60, 25, 20}, "...", false, true},
    {"画板1", "QWidget", {450, 60, 20, 20}, nullptr, true, false},
    {"超级列表框1", "QTreeWidget", {20, 100, 432, 188}, nullptr, false, true},
    {"透明标签3", "QLabel", {20, 308, 200, 20}, "请选择LOGO所在模块(默认为0E模块):", true, true},
    {"组合框1", "QComboBox", {222, 308, 230, 20}, nullptr, false, true},
    {"转换格式选择框", "QCheckBox", {235, 340, 120, 20}, "自动转换图片格式", false, true},
    {"记录日志选择框", "QCheckBox", {380, 340, 72, 20}, "记录日志", false, true},
    {"状态列表框", "QListWidget", {20, 368, 432, 95}, nullptr, false, true},
    {"执行", "QPushButton", {66, 478, 100, 22}, "执行", false, true},
    {"关于", "QPushButton", {306, 478, 100, 22}, "关于", true, true},
};

class MainWindowLayout : public ::testing::Test {
  protected:
    void SetUp() override { harness.start(); }
    WindowHarness harness;
};

TEST_F(MainWindowLayout, EveryUnitStartsInItsPlaceWithItsCaptionAndState) {
    for (const auto& expected : kUnits) {
        SCOPED_TRACE(expected.name);
        // The object names are not plain ASCII, so they are converted explicitly from UTF-8. A
        // missing widget ends the test here, before the pointer is used.
        auto* widget = harness.window().findChild<QWidget*>(QString::fromUtf8(expected.name));
        ASSERT_NE(widget, nullptr);
        // inherits also accepts derived classes, so a specialised widget may take the place of the
        // plain Qt one.
        EXPECT_TRUE(widget->inherits(expected.kind)) << widget->metaObject()->className();
        EXPECT_EQ(widget->geometry(), expected.geometry);
        EXPECT_EQ(widget->isEnabled(), expected.enabled);
        // Qt reports a widget as visible only when its ancestors are shown too, so this relies on
        // the window being shown by the harness at start.
        EXPECT_EQ(widget->isVisible(), expected.visible);
        if (expected.caption != nullptr) {
            // The caption is read through the platform layer by unit name, so this also checks
            // that the name leads to the same content.
            EXPECT_EQ(harness.platform().content(expected.name), expected.caption);
        }
    }
    // Colour 0 is black, the resting colour of the prompt, and further down interval 0 goes with
    // it: nothing blinks at start.
    EXPECT_EQ(harness.platform().textColour(unit::透明标签3), 0u);
    EXPECT_TRUE(harness.units().转换格式选择框->isChecked());
    EXPECT_FALSE(harness.units().记录日志选择框->isChecked());
    EXPECT_EQ(harness.units().超级列表框1->topLevelItemCount(), 0);
    EXPECT_EQ(harness.units().组合框1->count(), 0);
    EXPECT_EQ(harness.units().状态列表框->count(), 0);
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 0);
    // The path boxes are read-only and not disabled by that, and the arrow cursor replaces the
    // text cursor a line edit normally shows.
    EXPECT_TRUE(harness.units().BIOS路径编辑框->isReadOnly());
    EXPECT_TRUE(harness.units().LOGO路径编辑框->isReadOnly());
    EXPECT_EQ(harness.units().BIOS路径编辑框->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowLayout, WindowHasItsTitleFixedOuterSizeAndIcon) {
    auto& window = harness.window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantor V1.91  Marrowen  Dovrik"));
    // The frame's size is known only once the window system has put its border around the window,
    // so events are handled before the outer size is read.
    processEvents(20);
    // This is the size including title bar and borders, so the client area is smaller.
    EXPECT_EQ(window.frameGeometry().size(), QSize(478, 540));
    // Equal minimum and maximum sizes are how Qt fixes a window's size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the window must not be resizable";
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    // The icon must contain a picture of exactly this size, so that the pixmap below is not scaled
    // up from a smaller one.
    EXPECT_THAT(sizes, ::testing::Contains(QSize(128, 128)));
    EXPECT_EQ(window.windowIcon().pixmap(128, 128).toImage().depth(), 32);
}

TEST_F(MainWindowLayout, ModuleListHasFourFixedColumnsInInsertionOrder) {
    QTreeWidget* list = harness.units().超级列表框1;
    struct Column {
        const char* title;
        int width;
        Qt::Alignment alignment;
    };
    // The widths add up to 30 + 205 + 95 + 80 = 410, which fits in the list's width of 432 pixels.
    const Column columns[] = {{"ID", 30, Qt::AlignLeft},
                              {"名称", 205, Qt::AlignLeft},
                              {"ROM位置", 95, Qt::AlignHCenter},
                              {"模块容量", 80, Qt::AlignLeft}};
    // The column count must match before the loop reads the header by index.
    ASSERT_EQ(list->columnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(columns[i].title);
        EXPECT_EQ(list->headerItem()->text(i), QString::fromUtf8(columns[i].title));
        EXPECT_EQ(list->columnWidth(i), columns[i].width);
        // Masking with the expected flag compares just that bit, so vertical alignment bits in the
        // header do not matter.
        EXPECT_TRUE(Qt::Alignment(QFlag(list->headerItem()->textAlignment(i))) &
                    columns[i].alignment);
    }
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list->isSortingEnabled());
    // Sorting is off and the header does not react to clicks, two separate settings that both
    // protect the order of the rows.
    EXPECT_FALSE(list->header()->sectionsClickable());

    // Rows keep the order of insertion, also after a click on a header.
    list->setEnabled(true);
    // The identifiers are deliberately out of order: sorted ascending, "0E" would come first and
    // "80" last.
    for (const char* id : {"80", "0E", "11"}) {
        harness.platform().insertListViewRow(unit::超级列表框1, id);
    }
    // The arguments after the unit are row and column, both counted from 0, so this fills the ROM
    // position of the row "0E".
    harness.platform().setListViewCellText(unit::超级列表框1, 1, 2, "00000044");
    // The click lands 5 pixels inside the first column's header. It goes to the viewport because
    // that is the widget which receives mouse events in a Qt item view.
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionPosition(0) + 5, 5));
    EXPECT_EQ(harness.platform().getListViewCellText(unit::超级列表框1, 0, 0), "80");
    EXPECT_EQ(harness.platform().getListViewCellText(unit::超级列表框1, 2, 0), "11");
    EXPECT_EQ(harness.platform().getListViewCellText(unit::超级列表框1, 1, 2), "00000044");
    // Row 7 does not exist among three rows, and the answer is empty text.
    EXPECT_EQ(harness.platform().getListViewCellText(unit::超级列表框1, 7, 0), "");
    // The centred column is centred in its rows as well as in its header.
    EXPECT_TRUE(list->topLevelItem(1)->textAlignment(2) & Qt::AlignHCenter);
}

TEST_F(MainWindowLayout, ComboIsADropDownListThatKeepsInsertionOrderWithoutSelecting) {
    QComboBox* combo = harness.units().组合框1;
    EXPECT_FALSE(combo->isEditable());
    for (const char* item : {"80 模块  名称:Image Information", "0E 模块  名称:OEM Logo"}) {
        harness.platform().addComboBoxItem(unit::组合框1, item);
    }
    // A plain QComboBox would select its first item on insertion; here the selection has to stay
    // at -1 until it is set.
    EXPECT_EQ(harness.platform().currentSelection(unit::组合框1), -1);
    EXPECT_EQ(harness.platform().getComboBoxItemText(unit::组合框1, 0),
              "80 模块  名称:Image Information");
    // Two items have the indices 0 and 1, so 2 is the first index past the end and gives empty
    // text.
    EXPECT_EQ(harness.platform().getComboBoxItemText(unit::组合框1, 2), "");
    harness.platform().setCurrentSelection(unit::组合框1, 1);
    EXPECT_EQ(harness.platform().currentSelection(unit::组合框1), 1);
}

}  // namespace
}  // namespace vantor::testing
