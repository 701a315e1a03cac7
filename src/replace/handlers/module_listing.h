// The module list of the main window: one row of 超级列表框1 and one item of 组合框1 per module
// of the image's chain, in chain order.
#pragma once

#include <string_view>

#include "common/text.h"

namespace vantor {

inline constexpr std::string_view kBrokenChainLine = "模块链已损坏,其后的模块无法列出";
inline constexpr std::string_view kStopMarkerBoxText = "  ";

// Lists every module of the image's chain; sets g_romBase, and for a module 0E g_moduleId and
// g_defaultModuleRow. A broken chain keeps the rows before the break and adds one status line.
void listRomModules(const ByteBuffer& image);

}  // namespace vantor
