// Keeps a top-level window of fixed size at its outer size, caption and border included: the
// client area is fitted to the frame that the desktop draws, which is known only once the window
// manager has framed the window. Without a frame (offscreen) the client area is the whole outer
// size. The window is centred on its screen when it first appears.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QWindow>

namespace vantor::gui {

class DesktopFrame;

class OuterSizeKeeper : public QObject {
  public:
    OuterSizeKeeper(QWidget* window, QSize outerSize);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watchNativeWindow();
    void fit();
    void centre(QMargins frame, QSize client);

    QWidget* window_;
    QSize outer_;
    DesktopFrame* frame_;
    QPointer<QWindow> native_;
    QMargins fittedFrame_;
    bool fitted_ = false;
    bool placed_ = false;  // shown on screen where it was centred
};

}  // namespace vantor::gui
