// The person's mouse and keyboard on the test's desktop: real input events made in the X server
// (by xdotool, through the XTEST extension), delivered to whatever window is there, grabs and
// focus included. Each call returns once xdotool has sent them; the windows see them when the
// test lets Qt process events.
#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>
#include <string>

namespace vantor::testing {

// Moves the pointer to that screen position and clicks the left button.
void clickAt(QPoint screenPosition);
// Clicks at that point of the widget (its middle when none is given).
void clickOn(const QWidget* widget, std::optional<QPoint> point = std::nullopt);
// Keys as xdotool names them: "Escape", "Return", "F4", "Down", "alt+F4".
void pressKeys(const std::string& keys);
// Asks the window manager to minimise the top-level window, as its caption button does.
void minimiseWindow(const QWidget* window);

}  // namespace vantor::testing
