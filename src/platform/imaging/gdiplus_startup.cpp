/*
 * Keeps one process-wide list of open GDI+ sessions behind a mutex. A start adds a fresh token, a
 * shutdown removes the matching one, and the image calls ask whether any token is left. Starts
 * therefore overlap freely: GDI+ counts as running until the last open token is shut down.
 */
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/imaging/gdiplus.h"
#include "platform/imaging/gdiplus_session.h"

namespace vantor {

namespace {

struct Sessions {
    std::mutex lock;
    std::vector<std::uintptr_t> open;
    // Raised before use, so the first token is 1 and 0 can stand for no session.
    std::uintptr_t lastToken = 0;
};

// Built on first use, which the language guards against concurrent callers, so the order of static
// initialisation does not matter.
Sessions& sessions() {
    static Sessions all;
    return all;
}

}  // namespace

int GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input, void* /*output*/) {
    if (token == nullptr || input == nullptr) {
        return GpStatus::InvalidParameter;
    }
    if (input->GdiplusVersion != 1) {
        return GpStatus::UnsupportedGdiplusVersion;
    }
    Sessions& all = sessions();
    const std::lock_guard guard(all.lock);
    *token = ++all.lastToken;
    all.open.push_back(*token);
    return GpStatus::Ok;
}

void GdiplusShutdown(std::uintptr_t token) {
    Sessions& all = sessions();
    const std::lock_guard guard(all.lock);
    const auto found = std::find(all.open.begin(), all.open.end(), token);
    if (token != 0 && found != all.open.end()) {
        all.open.erase(found);
    }
}

namespace imaging {

bool isGdiplusRunning() {
    Sessions& all = sessions();
    const std::lock_guard guard(all.lock);
    return !all.open.empty();
}

}  // namespace imaging

}  // namespace vantor
