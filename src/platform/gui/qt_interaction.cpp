/*
 * Puts the Interaction questions to the user with Qt's dialogs, message boxes and desktop
 * services. The file dialog and the message box block in exec until they are answered, and nothing
 * is kept between calls: the last path comes in with each request.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "common/platform_ui.h"
#include "platform/gui/interaction.h"

namespace vantor::gui {

std::optional<Text> QtInteraction::chooseFileToOpen(const OpenFileRequest& request) {
    QFileDialog dialog(nullptr);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that the filter matches any letter case on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilter(QString::fromStdString(request.nameFilter));
    // Opens the dialog in the folder of the last path, with that file preselected.
    if (!request.initialPath.empty()) {
        dialog.selectFile(QString::fromStdString(request.initialPath));
    }
    // The selection is read only after exec has returned; the empty check protects front below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

void QtInteraction::showMessageBox(const Text& text, int flags, const Text& title) {
    QMessageBox box(nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    // Plain text keeps Qt from reading markup characters in the message as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(QString::fromStdString(title));
    // Only this bit of flags is used; the button is the same whatever the flags say.
    box.setIcon((flags & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void QtInteraction::openWithShell(const Text& target) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(target)));
}

}  // namespace vantor::gui
