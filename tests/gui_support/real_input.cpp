#include "real_input.h"

#include <stdexcept>
#include <vector>

#include "support/test_files.h"

namespace vantor::testing {

namespace {
void runXdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (runTool(command) != 0) {
        std::string line;
        for (const std::string& part : command) {
            line += part + " ";
        }
        throw std::runtime_error("failed: " + line);
    }
}
}  // namespace

void clickAt(QPoint screenPosition) {
    runXdotool({"mousemove", "--sync", std::to_string(screenPosition.x()),
                std::to_string(screenPosition.y()), "click", "1"});
}

void clickOn(const QWidget* widget, std::optional<QPoint> point) {
    clickAt(widget->mapToGlobal(point.value_or(widget->rect().center())));
}

void pressKeys(const std::string& keys) {
    runXdotool({"key", keys});
}

void minimiseWindow(const QWidget* window) {
    runXdotool({"windowminimize", std::to_string(window->window()->winId())});
}

}  // namespace vantor::testing
