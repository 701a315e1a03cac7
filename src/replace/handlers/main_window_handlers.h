// Handlers of the main window's own events: start, end, the path boxes' focus and the blinking
// module prompt.
#pragma once

#include <string_view>

namespace vantor {

inline constexpr std::string_view kModulePrompt = "请选择LOGO所在模块(默认为0E模块):";
inline constexpr int kTempFolderKind = 11;

void onMainWindowCreated();
void onMainWindowDestroyed();
void onBiosPathBoxFocus();
void onLogoPathBoxFocus();
void onBlinkTimer();

}  // namespace vantor
