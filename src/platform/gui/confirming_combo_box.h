// A drop-down list that reports every confirmation of the user, like the Windows combo box's
// "selection ended OK" notice: choosing an item (the same one again included) and closing the open
// list without choosing one. Selections made by the program raise nothing.
#pragma once

#include <QComboBox>

class ConfirmingComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ConfirmingComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

  signals:
    void selectionConfirmed();

  private:
    bool popupOpen_ = false;
    bool activatedWhileOpen_ = false;
};
