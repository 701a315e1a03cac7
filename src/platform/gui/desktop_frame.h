// The frame that the desktop draws around a top-level window: its extents as the window manager
// publishes them (_NET_FRAME_EXTENTS on X11), else as Qt knows them, and a notice whenever the
// window manager publishes new ones. Without a window manager (offscreen) there is no frame.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QWidget>
#include <cstdint>

namespace vantor::gui {

class DesktopFrame : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit DesktopFrame(QWidget* window);
    ~DesktopFrame() override;

    QMargins extents() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    void changed();

  private:
    QWidget* window_;
    std::uint32_t extentsAtom_ = 0;  // 0: not on X11
};

}  // namespace vantor::gui
