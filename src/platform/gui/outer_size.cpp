#include "platform/gui/outer_size.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/desktop_frame.h"

namespace vantor::gui {

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, QSize outerSize)
    : QObject(window), window_(window), outer_(outerSize), frame_(new DesktopFrame(window)) {
    window_->setFixedSize(outer_);
    window_->installEventFilter(this);
    connect(frame_, &DesktopFrame::changed, this, [this] {
        if (window_->isVisible()) {
            fit();
        }
    });
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        watchNativeWindow();
        fit();
    } else if (watched == native_ && event->type() == QEvent::Expose && native_->isExposed()) {
        // Usually framed before it is mapped; if the frame comes later, its notice fits again.
        fit();
        placed_ = true;
    }
    return false;
}

void OuterSizeKeeper::watchNativeWindow() {
    QWindow* native = window_->windowHandle();
    if (native == native_) {
        return;
    }
    if (native_) {
        native_->removeEventFilter(this);
    }
    native_ = native;
    if (native_) {
        native_->installEventFilter(this);
    }
}

void OuterSizeKeeper::fit() {
    const QMargins frame = frame_->extents();
    // A frame that comes only after the window appeared moves it to the centre once more.
    const bool firstFrame = fitted_ && fittedFrame_.isNull() && !frame.isNull();
    const QSize client = outer_.shrunkBy(frame);
    if (!fitted_ || frame != fittedFrame_) {
        fitted_ = true;
        fittedFrame_ = frame;
        window_->setFixedSize(client);
    }
    if (!placed_ || firstFrame) {
        centre(frame, client);
    }
}

void OuterSizeKeeper::centre(QMargins frame, QSize client) {
    const QScreen* screen =
        window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect outer(QPoint(), outer_);
    outer.moveCenter(screen->availableGeometry().center());
    // Placed by its client area, from the frame as read here: Qt may learn the frame later.
    window_->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
}

}  // namespace vantor::gui
