#include "replace/rom/module_texts.h"

namespace vantor {

Text formatRomPosition(std::uint64_t dataOffset) {
    return formatHexPadded(dataOffset, 8);
}

Text formatModuleSize(std::uint32_t dataSize) {
    return formatHexPadded(dataSize, 5);
}

Text formatModuleChoice(const Text& id, const Text& typeName) {
    return id + " 模块  名称:" + typeName;
}

}  // namespace vantor
