#include "platform/gui/desktop_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>

#if VANTOR_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace vantor::gui {

namespace {

#if VANTOR_HAS_XCB
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
#endif

}  // namespace

DesktopFrame::DesktopFrame(QWidget* window) : QObject(window), window_(window) {
#if VANTOR_HAS_XCB
    if (xcb_connection_t* connection = x11Connection()) {
        static constexpr char kName[] = "_NET_FRAME_EXTENTS";
        const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr));
        if (atom) {
            extentsAtom_ = atom->atom;
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }
#endif
}

DesktopFrame::~DesktopFrame() {
    if (extentsAtom_ != 0 && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

QMargins DesktopFrame::extents() const {
#if VANTOR_HAS_XCB
    xcb_connection_t* connection = x11Connection();
    const WId id = window_->internalWinId();
    if (extentsAtom_ != 0 && connection != nullptr && id != 0) {
        const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, static_cast<xcb_window_t>(id),
                                                    extentsAtom_, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr));
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL &&
            xcb_get_property_value_length(reply.get()) == 16) {
            // left, right, top, bottom
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                            static_cast<int>(v[3]));
        }
    }
#endif
    const QWindow* native = window_->windowHandle();
    return native ? native->frameMargins() : QMargins();
}

bool DesktopFrame::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if VANTOR_HAS_XCB
    if (extentsAtom_ == 0 || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->atom == extentsAtom_ && notify->window == window_->internalWinId()) {
        // Told once Qt has handled the event itself.
        QMetaObject::invokeMethod(this, &DesktopFrame::changed, Qt::QueuedConnection);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

}  // namespace vantor::gui
