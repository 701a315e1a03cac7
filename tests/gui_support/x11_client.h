// A connection of the test's own to the X server, to look at windows from outside as a pager or
// xprop would: what the window manager published about them and where they are on the screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vantor::testing {

class X11Client {
  public:
    explicit X11Client(const std::string& display);
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    // Property changes on the root window wake waitForEvent from now on.
    void watchRootProperties();
    // Waits for the next event from the server or the deadline; returns false at the deadline.
    bool waitForEvent(std::chrono::steady_clock::time_point deadline);

    // A window manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool windowManagerRunning();
    // Asks the window manager for the frame it would draw around a new window and waits for the
    // answer, which it gives only once it handles requests; false at the deadline.
    bool windowManagerAnswers(std::chrono::steady_clock::time_point deadline);

    // The window the window manager gives the keyboard to (_NET_ACTIVE_WINDOW); 0 for none.
    std::uint32_t activeWindow();
    // The frame the window manager has drawn around the window (_NET_FRAME_EXTENTS).
    std::optional<QMargins> frameExtents(std::uint32_t window);
    // The window's own area in screen coordinates, frame excluded.
    QRect clientArea(std::uint32_t window);
    // The atoms of an ATOM[] property by name, e.g. _NET_WM_ALLOWED_ACTIONS.
    std::vector<std::string> atomNames(std::uint32_t window, const std::string& property);
    // The 32-bit items of a property of any type; empty when the window has none.
    std::vector<std::uint32_t> cardinals(std::uint32_t window, const std::string& property);

  private:
    std::uint32_t atom(const std::string& name);

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
};

}  // namespace vantor::testing
