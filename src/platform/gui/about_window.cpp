#include "platform/gui/about_window.h"

#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>

#include "platform/gui/handler_dispatch.h"
#include "platform/gui/outer_size.h"
#include "ui_about_window.h"

namespace vantor::gui {

namespace {
// An icon with no picture at any size. A window given the null icon shows the application's
// instead; this one leaves the window without any.
class NoPictureIconEngine : public QIconEngine {
  public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QIconEngine* clone() const override { return new NoPictureIconEngine; }
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }
};
}  // namespace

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
    setWindowIcon(QIcon(new NoPictureIconEngine));
    new OuterSizeKeeper(this, QSize(kOuterWidth, kOuterHeight));
    setModal(true);

    ui_->图片框2->setPixmap(QIcon(QStringLiteral(":/vantor/mail.ico")).pixmap(55, 55));
    ui_->图片框1->setPixmap(QPixmap(QStringLiteral(":/vantor/site.bmp")));
    QString product = QString::fromStdString(content.productText);
    product.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui_->透明标签2->setText(product);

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

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    // Only the close button, the system menu and Alt+F4 close the window; a dialog would also
    // close on Escape.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vantor::gui
