/*
 * Runs window event handlers and turns a standard exception that escapes one into an error box and
 * the end of the process. The box needs an interaction set beforehand; without one the process
 * ends silently.
 */
#include "platform/gui/handler_dispatch.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "common/platform_ui.h"

namespace vantor::gui {

namespace {
Interaction* g_fatalInteraction = nullptr;
}

void setFatalErrorInteraction(Interaction* interaction) {
    g_fatalInteraction = interaction;
}

void fatalError(const Text& information) {
    if (g_fatalInteraction != nullptr) {
        g_fatalInteraction->showMessageBox("运行时出错!\n" + information, MB_ICONERROR, "错误");
    }
    std::exit(-1);
}

void runHandler(const std::function<void()>& handler) {
    if (!handler) {
        return;
    }
    try {
        handler();
    } catch (const std::bad_alloc&) {
        fatalError("内存不足");
    } catch (const std::exception& e) {
        fatalError(e.what());
    }
}

}  // namespace vantor::gui
