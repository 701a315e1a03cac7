// The real open-file dialog: its filter matches names in any letter case, it offers the path given
// to it, and cancelling answers nothing.
#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/gui/interaction.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// The names the dialog lists in its current folder.
QSet<QString> listedNames(QFileDialog& dialog) {
    QSet<QString> names;
    // The dialog holds other item views besides the file listing, so the two listing views are
    // picked by the object names Qt gives them. Collecting into a set means a name found twice
    // counts once.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        const bool folderListing =
            view->objectName() == "listView" || view->objectName() == "treeView";
        // The list view and the tree view are alternatives, and the one not in use is skipped.
        if (!folderListing || !view->isVisible() || view->model() == nullptr) {
            continue;
        }
        // The model covers more than the current folder, so rows are counted below the view's root
        // index; column 0 holds the file name.
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            names.insert(view->model()->index(row, 0, root).data().toString());
        }
    }
    return names;
}

TEST(FileDialogTest, RomFilterMatchesAnyLetterCaseAndCancelAnswersNothing) {
    testApplication();
    TempFolder folder;
    // Three names end in the extension in different letter cases, and two must be filtered out.
    for (const char* name : {"a.rom", "B.Rom", "C.ROM", "d.txt", "e.bmp"}) {
        std::ofstream(folder / name) << "x";
    }
    QSet<QString> seen;
    QString offered;
    // The timer has to be set before the dialog opens, because chooseFileToOpen blocks until the
    // dialog closes. The lambda then runs inside the dialog's own event loop.
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Qt fills the folder listing in the background, so this waits for three names, for at
        // most 40 * 50 ms = 2 seconds of waiting.
        for (int i = 0; i < 40 && listedNames(*dialog).size() < 3; ++i) {
            QTest::qWait(50);
        }
        seen = listedNames(*dialog);
        // value(0) yields an empty string when nothing is selected, so a missing offer fails the
        // comparison below without an invalid access.
        offered = dialog->selectedFiles().value(0);
        // Rejecting ends the modal loop and lets chooseFileToOpen return. The values must be read
        // before this.
        dialog->reject();
    });
    const auto answer = gui::QtInteraction().chooseFileToOpen(
        {"BIOS通用对话框", "AMI BIOS文件(*.ROM)", (folder / "C.ROM").string()});
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(seen, (QSet<QString>{"a.rom", "B.Rom", "C.ROM"}));
    EXPECT_EQ(offered, QString::fromStdString((folder / "C.ROM").string()));
}

TEST(FileDialogTest, ConfirmingAnswersTheChosenExistingFile) {
    testApplication();
    TempFolder folder;
    std::ofstream(folder / "logo.JPG") << "x";
    QTimer::singleShot(100, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            // A failed assertion leaves just this lambda, so the dialog would stay open until the
            // second timer closes it.
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, "logo.JPG");
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    // Should the dialog not take the name, it is closed so that the test fails instead of waiting.
    QTimer::singleShot(5000, [] {
        // When the dialog has already been accepted there is no active modal widget and nothing
        // happens. The lambda captures nothing, so it does not depend on the test's local
        // variables.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    // The trailing slash makes the path name a folder to start in, with no file offered.
    const auto answer = gui::QtInteraction().chooseFileToOpen(
        {"LOGO通用对话框", "图片文件(*.BMP *.JPG *.PCX)", folder.path().string() + "/"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (folder / "logo.JPG").string());
}

}  // namespace
}  // namespace vantor::testing
