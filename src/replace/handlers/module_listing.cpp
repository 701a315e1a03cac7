#include "replace/handlers/module_listing.h"

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "common/status_list.h"
#include "common/unit_names.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/module_texts.h"
#include "replace/rom/module_types.h"

namespace vantor {

void listRomModules(const ByteBuffer& image) {
    PlatformUi& w = ui();
    w.deleteAllListViewRows(unit::超级列表框1);
    g_romBase = static_cast<std::int32_t>(computeRealModeBase(image.size()));

    const ModuleChain chain = walkModuleChain(image);
    int row = 0;
    for (const ChainModule& module : chain.modules) {
        const Text id = formatModuleId(module.header.typeId);
        w.insertListViewRow(unit::超级列表框1, id);
        if (id == "0E") {
            g_moduleId = "0E";
            g_defaultModuleRow = row;
        }
        const Text name = lookupModuleTypeName(id);
        w.setListViewCellText(unit::超级列表框1, row, 1, name);
        w.addComboBoxItem(unit::组合框1, formatModuleChoice(id, name));
        w.setListViewCellText(unit::超级列表框1, row, 2, formatRomPosition(module.dataOffset()));
        w.setListViewCellText(unit::超级列表框1, row, 3, formatModuleSize(module.header.dataSize));
        ++row;
    }

    if (chain.end == ChainEnd::stopMarker) {
        w.showMessageBox(Text(kStopMarkerBoxText), MB_OK, Text(kDefaultBoxTitle));
    } else if (chain.broken()) {
        appendStatusLine(Text(kBrokenChainLine));
    }
}

}  // namespace vantor
