#include "replace/handlers/module_selection.h"

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "common/unit_names.h"
#include "replace/handlers/main_window_handlers.h"
#include "replace/rom/hex_text.h"

namespace vantor {

void onModuleSelected() {
    PlatformUi& w = ui();
    const int selection = w.currentSelection(unit::组合框1);
    // Row i of the list and item i of the combo describe the same module.
    g_moduleHeaderPos =
        parseHexText(w.getListViewCellText(unit::超级列表框1, selection, 2)) - 20 + 1;
    g_moduleId = takeLeftOfText(w.getComboBoxItemText(unit::组合框1, selection), 2);
    if (selection != -1) {
        w.setInterval(unit::时钟1, 0);
        w.setTextColour(unit::透明标签3, 0);
        w.setCaption(unit::透明标签3, Text(kModulePrompt));
    }
    // The small logo is built without the format option.
    w.setDisabled(unit::转换格式选择框, g_moduleId == "1A");
}

}  // namespace vantor
