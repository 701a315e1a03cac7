// A desktop of the test's own: an X server (Xvfb) on a display number that it picks itself and
// the openbox window manager on it, both ended with the session. Windows made after the session
// has started come up on it, framed by the window manager.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/test_files.h"

namespace vantor::testing {

class DesktopSession {
  public:
    // Returns when the window manager manages the screen; throws when either program fails.
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // ":N", also set as DISPLAY for this process and its children.
    const std::string& display() const { return display_; }

  private:
    void startServer();
    void startWindowManager();
    void stop(pid_t& pid);

    TempFolder folder_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
};

}  // namespace vantor::testing
