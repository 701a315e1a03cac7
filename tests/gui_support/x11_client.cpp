#include "x11_client.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace vantor::testing {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

X11Client::X11Client(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X server at " + display);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11Client::~X11Client() {
    xcb_disconnect(connection_);
}

void X11Client::watchRootProperties() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

bool X11Client::waitForEvent(std::chrono::steady_clock::time_point deadline) {
    while (true) {
        if (auto event = own(xcb_poll_for_event(connection_))) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection_) != 0) {
            return false;
        }
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}

bool X11Client::windowManagerRunning() {
    const std::vector<std::uint32_t> check = cardinals(root_, "_NET_SUPPORTING_WM_CHECK");
    // The check window names itself, so a stale property of an ended manager does not count.
    return check.size() == 1 && cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") == check;
}

bool X11Client::windowManagerAnswers(std::chrono::steady_clock::time_point deadline) {
    const xcb_window_t probe = xcb_generate_id(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    // A request that comes while the window manager is still starting may go unread; it is sent
    // again until the answer comes.
    constexpr auto kResend = std::chrono::milliseconds(100);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(connection_);
        const auto resend = std::min(deadline, std::chrono::steady_clock::now() + kResend);
        while (!(answered = frameExtents(probe).has_value()) && waitForEvent(resend)) {
        }
    }
    xcb_destroy_window(connection_, probe);
    xcb_flush(connection_);
    return answered;
}

std::optional<QMargins> X11Client::frameExtents(std::uint32_t window) {
    const std::vector<std::uint32_t> v = cardinals(window, "_NET_FRAME_EXTENTS");
    if (v.size() != 4) {
        return std::nullopt;
    }
    // left, right, top, bottom
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3]));
}

std::uint32_t X11Client::activeWindow() {
    const std::vector<std::uint32_t> active = cardinals(root_, "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active[0];
}

QRect X11Client::clientArea(std::uint32_t window) {
    const auto geometry =
        own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    const auto onRoot = own(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !onRoot) {
        return {};
    }
    return QRect(onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height);
}

std::vector<std::string> X11Client::atomNames(std::uint32_t window, const std::string& property) {
    std::vector<std::string> names;
    for (const std::uint32_t value : cardinals(window, property)) {
        const auto name = own(
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, value), nullptr));
        if (name) {
            names.emplace_back(xcb_get_atom_name_name(name.get()),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
        }
    }
    return names;
}

std::vector<std::uint32_t> X11Client::cardinals(std::uint32_t window, const std::string& property) {
    const auto reply =
        own(xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom(property),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
                                   nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values,
                                      values + xcb_get_property_value_length(reply.get()) / 4);
}

std::uint32_t X11Client::atom(const std::string& name) {
    const auto reply = own(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr));
    return reply ? reply->atom : 0;
}

}  // namespace vantor::testing
