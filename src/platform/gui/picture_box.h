// A borderless picture that reports a press of the left mouse button.
#pragma once

#include <QLabel>
#include <QMouseEvent>

class PictureBox : public QLabel {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr) : QLabel(parent) {
        setFrameShape(QFrame::NoFrame);
        setContentsMargins(0, 0, 0, 0);
    }

  signals:
    void leftButtonPressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            emit leftButtonPressed();
        }
        QLabel::mousePressEvent(event);
    }
};
