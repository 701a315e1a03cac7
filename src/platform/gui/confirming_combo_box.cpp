#include "platform/gui/confirming_combo_box.h"

#include <QTimer>

ConfirmingComboBox::ConfirmingComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int) {
        if (popupOpen_) {
            activatedWhileOpen_ = true;
        }
        emit selectionConfirmed();
    });
}

void ConfirmingComboBox::showPopup() {
    popupOpen_ = true;
    activatedWhileOpen_ = false;
    QComboBox::showPopup();
}

void ConfirmingComboBox::hidePopup() {
    QComboBox::hidePopup();
    if (!popupOpen_) {
        return;
    }
    // Qt reports a chosen item only after the list has closed; wait for that before deciding that
    // the list was closed without a choice.
    QTimer::singleShot(0, this, [this] {
        const bool chosen = activatedWhileOpen_;
        popupOpen_ = false;
        activatedWhileOpen_ = false;
        if (!chosen) {
            emit selectionConfirmed();
        }
    });
}
