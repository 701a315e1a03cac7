#include "replace/handlers/rom_selection.h"

#include <optional>

#include "common/shared_state.h"
#include "common/status_list.h"
#include "common/unit_names.h"
#include "platform/system/files.h"
#include "replace/handlers/file_choice.h"
#include "replace/handlers/main_window_handlers.h"
#include "replace/handlers/module_listing.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/hex_text.h"

namespace vantor {

namespace {

constexpr int kNoModule0E = 666;
constexpr int kBlinkMilliseconds = 350;

void disableUnits(std::initializer_list<std::string_view> names, bool disabled) {
    for (const auto name : names) {
        ui().setDisabled(name, disabled);
    }
}

}  // namespace

void onBrowseBiosClicked() {
    PlatformUi& w = ui();

    // 1. Everything of the previous image goes.
    g_defaultModuleRow = kNoModule0E;
    g_moduleId = "0E";
    w.clearComboBox(unit::组合框1);
    w.deleteAllListViewRows(unit::超级列表框1);
    w.clearListBox(unit::状态列表框);
    w.setInterval(unit::时钟1, 0);
    w.setTextColour(unit::透明标签3, 0);
    w.setCaption(unit::透明标签3, Text(kModulePrompt));
    w.setTextColour(unit::BIOS路径编辑框, 0);
    w.setContent(unit::BIOS路径编辑框, "");
    w.setContent(unit::LOGO路径编辑框, "");

    // 2. The previous work copy.
    deletePreviousWorkCopy(kRomCopyFolder, g_biosName);

    // 3.-5. The dialog and the name check.
    const std::optional<Text> picked =
        chooseFileInDialog(unit::BIOS通用对话框, unit::BIOS路径编辑框, g_biosName);
    if (!picked) {
        return;
    }
    const Text& chosen = *picked;
    if (refuseDoubleByteName(g_biosName, unit::BIOS路径编辑框,
                             "BIOS文件名含有中文,请使用不含中文的文件名.")) {
        disableUnits({unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1,
                      unit::状态列表框, unit::转换格式选择框},
                     true);
        return;
    }

    // 6.-7. Work copy, read whole.
    const Text workCopy = workFilePath(romWorkCopyName());
    makeWorkCopy(chosen, workCopy);
    g_biosImage = readFile(workCopy);

    // 8. An AMI BIOS at all? The chosen file is read once more for this.
    if (findBytes(readFile(chosen), asBytes("AMIBIOS")) < 0) {
        w.setDisabled(unit::状态列表框, false);
        w.addListBoxItem(unit::状态列表框, "不是AMI BIOS!");
        w.showMessageBox("不是AMI BIOS!", MB_ICONERROR, "错误");
        return;
    }

    // 9.-10. Core version.
    const std::optional<Text> version = readCoreVersion(g_biosImage);
    appendStatusLine("AMIBIOS 核心版本为 " + version.value_or("未知"));
    if (version != "0800") {
        reportFailure("本软件只支持BIOS核心版本为0800的BIOS", MB_ICONERROR, "错误");
        disableUnits({unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1},
                     true);
        w.setDisabled(unit::状态列表框, false);
        return;
    }

    // 11. The module list.
    listRomModules(g_biosImage);

    // 12. Module 0E preselected, or the prompt blinks.
    if (g_defaultModuleRow != kNoModule0E) {
        w.setCurrentSelection(unit::组合框1, g_defaultModuleRow);
        const int row = w.currentSelection(unit::组合框1);
        g_moduleHeaderPos = parseHexText(w.getListViewCellText(unit::超级列表框1, row, 2)) - 20 + 1;
    } else {
        appendStatusLine("BIOS中不存在0E模块,请自行选择");
        w.setCaption(unit::透明标签3, "  BIOS中不存在0E模块,请自行选择");
        w.setTextColour(unit::透明标签3, kRed);
        w.setInterval(unit::时钟1, kBlinkMilliseconds);
        w.setDisabled(unit::执行, true);
    }

    // 13.
    disableUnits(
        {unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1, unit::状态列表框},
        false);
}

}  // namespace vantor
