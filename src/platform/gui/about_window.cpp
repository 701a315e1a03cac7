/*
 * Fills the About window from the content it is given and connects its units to the outside.
 * Clicks on the two pictures run the supplied handlers through runHandler, while the two hyperlink
 * boxes call openWithShell directly with their targets. Size and position are settled only after
 * the window is shown, when its frame can be measured.
 */
#include "platform/gui/about_window.h"

#include <QIcon>
#include <QScreen>
#include <QTimer>

#include "platform/gui/handler_dispatch.h"
#include "ui_about_window.h"

namespace vantor::gui {

Text hostOfWebAddress(const Text& webAddress) {
    Text rest = webAddress;
    if (const auto scheme = rest.find("://"); scheme != Text::npos) {
        rest = rest.substr(scheme + 3);
    }
    return rest.substr(0, rest.find_first_of("/:?#"));
}

AboutWindow::AboutWindow(AboutWindowHandlers handlers, const AboutContent& content,
                         std::function<void(const Text&)> openWithShell)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::AboutWindow>()),
      handlers_(std::move(handlers)) {
    ui_->setupUi(this);
    setWindowIcon(QIcon());
    // Provisional: this sets the size without the frame, and showEvent later takes the frame off.
    setFixedSize(kOuterWidth, kOuterHeight);
    setModal(true);

    ui_->图片框2->setPixmap(QIcon(QStringLiteral(":/vantor/mail.ico")).pixmap(55, 55));
    ui_->图片框1->setPixmap(QPixmap(QStringLiteral(":/vantor/site.bmp")));
    QString product = QString::fromStdString(content.productText);
    product.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui_->透明标签2->setText(product);

    // Captures openWithShell by value, since the links call it long after the constructor has
    // returned.
    auto open = [openWithShell](const QString& target) { openWithShell(target.toStdString()); };
    ui_->超级链接框1->setLink(
        QString::fromStdString(content.mailAddress).toUpper(),
        QStringLiteral("mailto:") + QString::fromStdString(content.mailAddress), open);
    ui_->超级链接框2->setLink(QString::fromStdString(hostOfWebAddress(content.webAddress)),
                              QString::fromStdString(content.webAddress), open);

    connect(ui_->图片框2, &PictureBox::leftButtonPressed, this,
            [this] { runHandler(handlers_.onMailPicturePressed); });
    connect(ui_->图片框1, &PictureBox::leftButtonPressed, this,
            [this] { runHandler(handlers_.onSitePicturePressed); });
}

// Defined here, where Ui::AboutWindow is complete, because unique_ptr needs the full type to
// delete it.
AboutWindow::~AboutWindow() = default;

void AboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Waits for the event loop to come round, so that the frame around the shown window can be
    // taken into account.
    QTimer::singleShot(0, this, [this] {
        const QSize frameExtra = frameGeometry().size() - geometry().size();
        // If the frame adds 16 by 39 pixels, the inner area becomes 364 by 211, so the outer size
        // stays 380 by 250.
        setFixedSize(kOuterWidth - frameExtra.width(), kOuterHeight - frameExtra.height());
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            // move places the frame's corner, not the inner area's, so the centred frame rectangle
            // can be used directly.
            move(frame.topLeft());
        }
    });
}

}  // namespace vantor::gui
