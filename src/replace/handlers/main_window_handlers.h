// Handlers of the main window's own events: start, end, the path boxes' focus and the blinking
// module prompt.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantor {

inline constexpr std::string_view kModulePrompt = "请选择LOGO所在模块(默认为0E模块):";
inline constexpr int kTempFolderKind = 11;
// Text colours as 0x00BBGGRR.
inline constexpr std::uint32_t kRed = 0xFF;

void onMainWindowCreated();
void onMainWindowDestroyed();
void onBiosPathBoxFocus();
void onLogoPathBoxFocus();
void onBlinkTimer();

}  // namespace vantor
