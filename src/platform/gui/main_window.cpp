#include "platform/gui/main_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QIcon>

#include "platform/gui/handler_dispatch.h"
#include "platform/gui/outer_size.h"
#include "ui_main_window.h"

namespace vantor::gui {

void useDefaultGuiFont() {
    QFont font = QApplication::font();
    // A CJK face first: its Latin letters are narrow enough for the captions' rectangles.
    font.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    font.setPointSize(9);
    QApplication::setFont(font);
}

MainWindow::MainWindow(MainWindowHandlers handlers)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::MainWindow>()),
      handlers_(std::move(handlers)) {
    ui_->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/vantor/vantor.ico")));
    new OuterSizeKeeper(this, QSize(kOuterWidth, kOuterHeight));

    // The list view keeps the order in which rows are inserted; its header only labels.
    QTreeWidget* list = ui_->超级列表框1;
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    const int widths[] = {30, 205, 95, 80};
    for (int column = 0; column < 4; ++column) {
        list->setColumnWidth(column, widths[column]);
    }
    ui_->状态列表框->setUniformItemSizes(true);

    blinkTimer_ = new QTimer(this);
    blinkTimer_->setObjectName(QStringLiteral("时钟1"));

    ui_->BIOS路径编辑框->installEventFilter(this);
    ui_->LOGO路径编辑框->installEventFilter(this);

    connect(blinkTimer_, &QTimer::timeout, this, [this] { runHandler(handlers_.onBlinkTimer); });
    connect(ui_->BIOS浏览, &QPushButton::clicked, this,
            [this] { runHandler(handlers_.onBrowseBiosClicked); });
    connect(ui_->LOGO浏览, &QPushButton::clicked, this,
            [this] { runHandler(handlers_.onBrowseLogoClicked); });
    connect(ui_->执行, &QPushButton::clicked, this,
            [this] { runHandler(handlers_.onExecuteClicked); });
    connect(ui_->关于, &QPushButton::clicked, this,
            [this] { runHandler(handlers_.onAboutClicked); });
    connect(ui_->组合框1, &ConfirmingComboBox::selectionConfirmed, this,
            [this] { runHandler(handlers_.onModuleSelected); });
}

// The body runs before ui_ and handlers_ are destroyed and before QWidget deletes the child
// widgets, so the handler can still use the units.
MainWindow::~MainWindow() {
    if (created_) {
        runHandler(handlers_.onMainWindowDestroyed);
    }
}

void MainWindow::raiseCreatedEvent() {
    if (created_) {
        return;
    }
    // Set before the handler runs, so a nested call returns at once.
    created_ = true;
    runHandler(handlers_.onMainWindowCreated);
}

// The handler runs before the edit itself sees the focus event; passing the event on to the base
// class lets the edit process it as usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui_->BIOS路径编辑框) {
            runHandler(handlers_.onBiosPathBoxFocus);
        } else if (watched == ui_->LOGO路径编辑框) {
            runHandler(handlers_.onLogoPathBoxFocus);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantor::gui
