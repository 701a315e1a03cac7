// A drop-down list that reports the user's confirmations, like the Windows combo box's "selection
// ended OK" notice: an item chosen in the list or by keyboard (the selected one again included),
// and the open list closed by a click on the box itself or by Enter without a choice. Closing the
// list in any other way (Escape, a click elsewhere, the box disabled, the window minimised) and
// selections made by the program raise nothing.
#pragma once

#include <QComboBox>

class ConfirmingComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ConfirmingComboBox(QWidget* parent = nullptr);

  signals:
    void selectionConfirmed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool filterListEvent(QEvent* event);
    bool filterViewEvent(QEvent* event);

    QWidget* list_ = nullptr;  // the popup that holds the item view
    // Both marks live only while the list is on screen.
    bool listOpen_ = false;
    bool closingConfirms_ = false;
};
