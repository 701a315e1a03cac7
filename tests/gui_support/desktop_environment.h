// For test programs whose windows run on a real desktop: their main() registers this environment,
// which starts a desktop of their own (Xvfb and openbox) before the first test and ends it after
// the last, and makes Qt use it. Each test program run gets a fresh desktop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "desktop_session.h"
#include "x11_client.h"

namespace vantor::testing {

class DesktopEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

    // The outside view of the desktop, while it runs.
    static X11Client& x11();

  private:
    std::unique_ptr<DesktopSession> session_;
};

// Lets Qt process events until the condition holds; false when it still does not after a long
// while (the thing waited for did not happen).
bool waitUntil(const std::function<bool()>& condition);

}  // namespace vantor::testing
