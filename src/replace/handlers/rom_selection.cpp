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

// Everything that belonged to the previous image goes: lists, prompt, path boxes.
void forgetPreviousImage() {
    PlatformUi& w = ui();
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
    deletePreviousWorkCopy(kRomCopyFolder, g_biosName);
}

// False, after the refusal, for a file that holds no "AMIBIOS" at all: its line is added without
// being selected. The chosen file is read once more for this.
bool isAmiBios(const Text& chosen) {
    if (findBytes(readFile(chosen), asBytes("AMIBIOS")) >= 0) {
        return true;
    }
    ui().setDisabled(unit::状态列表框, false);
    ui().addListBoxItem(unit::状态列表框, "不是AMI BIOS!");
    ui().showMessageBox("不是AMI BIOS!", MB_ICONERROR, "错误");
    return false;
}

// Only core version 0800 is served; another one (or none) is shown, refused, and closes the
// rows below.
bool hasSupportedCoreVersion() {
    const std::optional<Text> version = readCoreVersion(g_biosImage);
    appendStatusLine("AMIBIOS 核心版本为 " + version.value_or("未知"));
    if (version == "0800") {
        return true;
    }
    reportFailure("本软件只支持BIOS核心版本为0800的BIOS", MB_ICONERROR, "错误");
    disableUnits({unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1}, true);
    ui().setDisabled(unit::状态列表框, false);
    return false;
}

// Module 0E is the default target; without one the prompt blinks until a module is chosen, and
// Execute waits for a new picture.
void preselectModule0E() {
    PlatformUi& w = ui();
    if (g_defaultModuleRow != kNoModule0E) {
        // Writing the selection raises no event, so the header position is taken here.
        w.setCurrentSelection(unit::组合框1, g_defaultModuleRow);
        const int row = w.currentSelection(unit::组合框1);
        g_moduleHeaderPos = parseHexText(w.getListViewCellText(unit::超级列表框1, row, 2)) - 20 + 1;
        return;
    }
    appendStatusLine("BIOS中不存在0E模块,请自行选择");
    w.setCaption(unit::透明标签3, "  BIOS中不存在0E模块,请自行选择");
    w.setTextColour(unit::透明标签3, kRed);
    w.setInterval(unit::时钟1, kBlinkMilliseconds);
    w.setDisabled(unit::执行, true);
}

}  // namespace

void onBrowseBiosClicked() {
    forgetPreviousImage();
    const std::optional<Text> chosen =
        chooseFileInDialog(unit::BIOS通用对话框, unit::BIOS路径编辑框, g_biosName);
    if (!chosen) {
        return;
    }
    if (refuseDoubleByteName(g_biosName, unit::BIOS路径编辑框,
                             "BIOS文件名含有中文,请使用不含中文的文件名.")) {
        disableUnits({unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1,
                      unit::状态列表框, unit::转换格式选择框},
                     true);
        return;
    }
    const Text workCopy = workFilePath(romWorkCopyName());
    makeWorkCopy(*chosen, workCopy);
    g_biosImage = readFile(workCopy);
    if (!isAmiBios(*chosen) || !hasSupportedCoreVersion()) {
        return;
    }
    listRomModules(g_biosImage);
    preselectModule0E();
    // The picture row and the module choice open up.
    disableUnits(
        {unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1, unit::状态列表框},
        false);
}

}  // namespace vantor
