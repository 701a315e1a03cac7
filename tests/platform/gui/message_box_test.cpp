// The real message boxes: no owner, modal for the whole application, one OK button, the text as
// given; and the fatal-error path.
#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "common/platform_ui.h"
#include "platform/gui/handler_dispatch.h"
#include "platform/gui/interaction.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// The starting values are ones no test case expects, such as an owner, no modality and the
// Information icon. A field that was not filled in therefore fails its comparison.
struct BoxSeen {
    bool found = false;
    bool hasOwner = true;
    Qt::WindowModality modality = Qt::NonModal;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
};

BoxSeen showAndInspect(const Text& text, int flags, const Text& title) {
    testApplication();
    BoxSeen seen;
    // The timer is set first because showMessageBox blocks until the box closes; the lambda runs
    // inside the box's event loop.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen.found = true;
        seen.hasOwner = box->parentWidget() != nullptr;
        seen.modality = box->windowModality();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        // Clicking closes the box and lets the blocked call return, so it comes after every
        // property has been copied.
        box->button(QMessageBox::Ok)->click();
    });
    gui::QtInteraction().showMessageBox(text, flags, title);
    return seen;
}

TEST(MessageBoxTest, ThreeFormsShowTheirTextTitleAndIcon) {
    struct Case {
        int flags;
        const char* title;
        QMessageBox::Icon icon;
    };
    // MB_OK gives a box without an icon, whatever the title, and MB_ICONERROR gives the critical
    // one.
    for (const Case c :
         {Case{MB_OK, "信息：", QMessageBox::NoIcon}, Case{MB_OK, "信息", QMessageBox::NoIcon},
          Case{MB_ICONERROR, "错误", QMessageBox::Critical}}) {
        SCOPED_TRACE(c.title);
        // The text mixes markup, trailing spaces and a line break, so any trimming or rewriting on
        // the way to the box would show.
        const Text text = "<b>不是AMI BIOS!</b>  \n  两行";
        const BoxSeen seen = showAndInspect(text, c.flags, c.title);
        ASSERT_TRUE(seen.found);
        EXPECT_FALSE(seen.hasOwner);
        EXPECT_EQ(seen.modality, Qt::ApplicationModal);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.text, QString::fromStdString(text)) << "the text is shown unchanged";
    }
}

// A death test runs its statement in a child process, where recorded boxes would be lost to the
// parent. Printing to stderr gets the box across, since that is the output GoogleTest matches.
class PrintingInteraction : public ScriptedInteraction {
  public:
    void showMessageBox(const Text& text, int flags, const Text& title) override {
        std::fprintf(stderr, "BOX[%s|%d|%s]\n", text.c_str(), flags, title.c_str());
    }
};

TEST(FatalErrorDeathTest, AFailingHandlerShowsOneErrorBoxAndEndsWithExitCodeMinusOne) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // An exit status keeps its low eight bits, so -1 arrives as 255. In the pattern the brackets
    // and bars are escaped because they are special in a regular expression, and 16 is
    // MB_ICONERROR printed as a decimal number. The exception's own text must follow the fixed
    // first line.
    EXPECT_EXIT(
        {
            PrintingInteraction person;
            gui::setFatalErrorInteraction(&person);
            gui::runHandler([] { throw std::runtime_error("载入启动窗口失败"); });
        },
        ::testing::ExitedWithCode(255), "BOX\\[运行时出错!\n载入启动窗口失败\\|16\\|错误\\]");
}

}  // namespace
}  // namespace vantor::testing
