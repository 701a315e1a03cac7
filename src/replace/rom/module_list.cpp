/*
 * Shows a walked module chain in the list view and the combo box, and formats the texts for both.
 * Listing stores g_romBase from the image length, and the far pointer conversion subtracts that
 * global, so its results fit the image whose base was stored last.
 */
#include "replace/rom/module_list.h"

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "common/status_list.h"
#include "common/unit_names.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/module_types.h"

namespace vantor {

Text formatModuleId(std::uint8_t typeId) {
    return formatHexPadded(typeId, 2);
}

Text formatRomPosition(std::uint64_t dataOffset) {
    return formatHexPadded(dataOffset, 8);
}

Text formatModuleSize(std::uint32_t dataSize) {
    return formatHexPadded(dataSize, 5);
}

Text formatModuleChoice(const Text& id, const Text& typeName) {
    return id + " 模块  名称:" + typeName;
}

int convertFarPointerToOffset(int segment, int offset) {
    // In a 512 KiB image the base is 524288, so 0xF000:0xFFFF is linear 1048575 and gives offset
    // 524287, the last byte.
    const std::int64_t linear = static_cast<std::int64_t>(segment) * 16 + offset;
    return static_cast<int>(linear - g_romBase);
}

void listRomModules(const ByteBuffer& image) {
    PlatformUi& w = ui();
    w.deleteAllListViewRows(unit::超级列表框1);
    g_romBase = static_cast<std::int32_t>(computeRealModeBase(image.size()));

    const ModuleChain chain = walkModuleChain(image);
    int row = 0;
    for (const ChainModule& module : chain.modules) {
        const Text id = formatModuleId(module.header.typeId);
        w.insertListViewRow(unit::超级列表框1, id);
        // With several 0E modules the last one wins; with none, both globals keep their values.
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

    // An end marker and an image without a signature both finish here without a message.
    if (chain.end == ChainEnd::stopMarker) {
        w.showMessageBox(Text(kStopMarkerBoxText), MB_OK, Text(kDefaultBoxTitle));
    } else if (chain.broken()) {
        appendStatusLine(Text(kBrokenChainLine));
    }
}

}  // namespace vantor
