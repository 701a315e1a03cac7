#include "replace/handlers/picture_selection.h"

#include "common/shared_state.h"
#include "common/status_list.h"
#include "common/unit_names.h"
#include "platform/imaging/picture_measure.h"
#include "replace/handlers/file_choice.h"

namespace vantor {

namespace {
void setPictureStepsDisabled(bool disabled) {
    for (const auto name : {unit::记录日志选择框, unit::执行, unit::转换格式选择框}) {
        ui().setDisabled(name, disabled);
    }
}
}  // namespace

void onBrowseLogoClicked() {
    PlatformUi& w = ui();

    // The box is emptied and the previous work copy goes, whatever the dialog then brings.
    w.setTextColour(unit::LOGO路径编辑框, 0);
    w.setContent(unit::LOGO路径编辑框, "");
    deletePreviousWorkCopy(kPictureCopyFolder, g_logoName);

    const std::optional<Text> chosen =
        chooseFileInDialog(unit::LOGO通用对话框, unit::LOGO路径编辑框, g_logoName);
    if (!chosen) {
        return;
    }
    if (refuseDoubleByteName(g_logoName, unit::LOGO路径编辑框,
                             "LOGO文件名含有中文,请使用不含中文的文件名.")) {
        setPictureStepsDisabled(true);
        return;
    }

    // Measured by its content, whatever its name says; only the two logo sizes pass.
    const imaging::PictureDimensions size = imaging::loadPicture(w.content(unit::LOGO路径编辑框));
    const Text sizeText = std::to_string(size.width) + "*" + std::to_string(size.height);
    appendStatusLine("图片分辨率: " + sizeText);
    if (sizeText != "640*480" && sizeText != "640*80") {
        appendStatusLine("图片分辨率不为 640*480 或 640*80 ,请自行修改后重试");
        w.setContent(unit::LOGO路径编辑框, "");
        g_logoName.clear();
        return;
    }

    // The builders take the picture from its work copy; Execute and its options open up.
    makeWorkCopy(*chosen, workFilePath(pictureWorkCopyName()));
    setPictureStepsDisabled(false);
}

}  // namespace vantor
