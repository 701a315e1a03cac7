#include "platform/gui/confirming_combo_box.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>

namespace {
// The desktop's look, but the list drops below the box as on Windows instead of opening over it
// like a menu; only so can the box itself be clicked while its list is open.
class ListBelowBoxStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

ConfirmingComboBox::ConfirmingComboBox(QWidget* parent) : QComboBox(parent) {
    auto* style = new ListBelowBoxStyle;
    style->setParent(this);
    setStyle(style);  // before the list exists, which takes its settings from the style
    connect(this, &QComboBox::activated, this, [this](int) { emit selectionConfirmed(); });
    // The list's own window tells when it is really shown and hidden: Qt opens none for an empty
    // box, and closes it on its own when the window loses the focus or is minimised.
    list_ = view()->window();
    list_->installEventFilter(this);
    // Installed after the list's own filter, so this one sees the keys first.
    view()->installEventFilter(this);
}

bool ConfirmingComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && filterListEvent(event)) {
        return true;
    }
    if (watched == view() && filterViewEvent(event)) {
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

bool ConfirmingComboBox::filterListEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            listOpen_ = true;
            closingConfirms_ = false;
            break;
        case QEvent::MouseButtonPress: {
            // A press that reaches the list itself lies outside its items and closes it; only one
            // on the box confirms.
            const auto* press = static_cast<QMouseEvent*>(event);
            closingConfirms_ =
                listOpen_ && rect().contains(mapFromGlobal(press->globalPosition().toPoint()));
            break;
        }
        case QEvent::Hide:
            if (listOpen_ && closingConfirms_) {
                // After Qt has finished closing the list.
                QMetaObject::invokeMethod(
                    this, [this] { emit selectionConfirmed(); }, Qt::QueuedConnection);
            }
            listOpen_ = false;
            closingConfirms_ = false;
            break;
        default:
            break;
    }
    return false;
}

bool ConfirmingComboBox::filterViewEvent(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !listOpen_) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return false;
    }
    // Qt puts the list's cursor on the first item when it opens, but highlights only what the
    // user moves to; a highlighted item Qt chooses and reports as activated.
    const QModelIndex current = view()->currentIndex();
    if (current.isValid() && (current.flags() & Qt::ItemIsEnabled) &&
        view()->selectionModel()->isSelected(current)) {
        return false;
    }
    // Enter without a highlighted item closes the list as a confirmation, as on Windows.
    closingConfirms_ = true;
    key->accept();
    hidePopup();
    return true;
}
