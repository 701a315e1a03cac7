/*
 * Keeps the process's one pointer to the window platform and reports status through it; setUi must
 * come before the first ui call.
 */
#include "common/status_list.h"

#include <cassert>

namespace vantor {

namespace {
PlatformUi* g_platformUi = nullptr;
}

PlatformUi& ui() {
    assert(g_platformUi != nullptr && "the window platform is not set up");
    return *g_platformUi;
}

void setUi(PlatformUi* platform) {
    g_platformUi = platform;
}

void appendStatusLine(const Text& text) {
    ui().addListBoxItem(kStatusList, text);
    const int count = ui().getListBoxItemCount(kStatusList);
    // Selects the newest line, the last index.
    ui().setCurrentSelection(kStatusList, count - 1);
}

void reportFailure(const Text& text, int icon, const Text& title) {
    // Listed first, because the box returns only when closed.
    appendStatusLine(text);
    ui().showMessageBox(text, icon, title);
}

}  // namespace vantor
