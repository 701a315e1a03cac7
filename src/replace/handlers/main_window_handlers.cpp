/*
 * Sets up and tears down what the window's handlers share: the GDI+ session and the work folder in
 * g_workDir. The units of the later steps start disabled, and the ROM and picture choices enable
 * them as they succeed.
 */
#include "replace/handlers/main_window_handlers.h"

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "common/unit_names.h"
#include "platform/imaging/gdiplus.h"
#include "platform/system/files.h"
#include "platform/system/folders.h"

namespace vantor {

void onMainWindowCreated() {
    const GdiplusStartupInput input{};
    GdiplusStartup(&g_gdiplusToken, &input, nullptr);

    g_programDir = getProgramDirectory();
    // This is the temp folder itself for a moment only; g_workDir must name the program's own
    // folder before the window closes, because that whole tree is then deleted.
    g_workDir = getSpecialFolderPath(kTempFolderKind);
    createDirectory(g_workDir + "LOGO_TMP");
    // A folder of that name that another user could reach is not used: a private one takes its
    // place.
    g_workDir = makePrivateWorkFolder(g_workDir + "LOGO_TMP");

    for (const auto name :
         {unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1,
          unit::记录日志选择框, unit::状态列表框, unit::执行, unit::转换格式选择框}) {
        ui().setDisabled(name, true);
    }
}

void onMainWindowDestroyed() {
    GdiplusShutdown(g_gdiplusToken);
    deleteDirectoryTree(g_workDir);
}

void onBiosPathBoxFocus() {
    ui().setUnitFocus(unit::透明标签1);
}

void onLogoPathBoxFocus() {
    ui().setUnitFocus(unit::透明标签1);
}

void onBlinkTimer() {
    // The label's colour is the only blink state: red turns to 0, anything else to red.
    const bool red = ui().textColour(unit::透明标签3) == kRed;
    ui().setTextColour(unit::透明标签3, red ? 0 : kRed);
}

}  // namespace vantor
