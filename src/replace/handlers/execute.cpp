#include "replace/handlers/execute.h"

#include "common/byte_reader.h"
#include "common/shared_state.h"
#include "common/status_list.h"
#include "common/unit_names.h"
#include "platform/imaging/picture_measure.h"
#include "platform/system/files.h"
#include "replace/body_builders.h"
#include "replace/logo_patch.h"
#include "replace/module_utility_driver.h"
#include "replace/rom/module_checksum.h"

namespace vantor {

namespace {

enum class Road { SmallLogo, Compressed, Uncompressed };

std::vector<Text> statusLines() {
    std::vector<Text> lines;
    const int count = ui().getListBoxItemCount(unit::状态列表框);
    for (int i = 0; i < count; ++i) {
        lines.push_back(ui().getListBoxItemText(unit::状态列表框, i));
    }
    return lines;
}

}  // namespace

void onExecuteClicked() {
    PlatformUi& w = ui();

    // 1. A module must be chosen.
    if (w.currentSelection(unit::组合框1) == -1) {
        reportFailure("请选择LOGO所在模块!");
        return;
    }

    // 2.-3. The picture's height picks the road.
    const int height = imaging::loadPicture(w.content(unit::LOGO路径编辑框)).height;
    const ByteReader image(g_biosImage);
    const auto header = static_cast<std::uint64_t>(g_moduleHeaderPos - 1);
    Road road;
    if (height == 80) {
        if (g_moduleId != "1A") {
            reportFailure("图片的分辨率为 640*80 请选择1A模块!", MB_OK, "信息");
            return;
        }
        road = Road::SmallLogo;
    } else {
        if (g_moduleId == "1A") {
            reportFailure("修改的是1A模块 请选择分辨率为 640*80 的图片!", MB_OK, "信息");
            return;
        }
        road = (image.u8(header + kFlagsOffset) & kStoredUncompressedFlag) != 0 ? Road::Uncompressed
                                                                                : Road::Compressed;
    }

    // 4. The builder reports its own failures.
    const bool built = road == Road::SmallLogo    ? buildSmallLogoBody()
                       : road == Road::Compressed ? buildCompressedLogoBody()
                                                  : buildRawLogoBody();
    if (!built) {
        return;
    }

    // 5.-6. The body, read and deleted at once.
    const Text bodyPath = workFilePath(kBodyFile);
    const ByteBuffer body = readFile(bodyPath);
    deleteFile(bodyPath);

    // 7. The body against the module.
    const BodyCheck check = checkNewBody(body, road != Road::Uncompressed, image.s32(header));
    switch (check.verdict) {
        case BodyVerdict::stopSilently:
            return;
        case BodyVerdict::compressionFault:
            reportFailure("图片压缩有问题！");
            return;
        case BodyVerdict::tooLarge:
            reportFailure(
                w.checked(unit::转换格式选择框)
                    ? "图片太大,无法替换 请修改图片后重试!"
                    : "图片太大,无法替换 请修改图片后重试! 或 请尝试一下自动转换图片格式.");
            return;
        case BodyVerdict::paste:
            break;
    }
    const std::int32_t newLength = check.newLength;
    // A damaged header that claims more data than the image holds is not patched.
    if (!moduleLiesInsideImage(g_biosImage, g_moduleHeaderPos)) {
        reportFailure("模块容量超出了BIOS文件的范围,无法替换!");
        return;
    }

    // 8. The splice into a copy of the image as read.
    ByteBuffer patched = spliceModuleBody(g_biosImage, g_moduleHeaderPos,
                                          Bytes(body).first(static_cast<std::size_t>(newLength)));

    // 9. The old checksum must be sound.
    const std::uint32_t residue = computeModuleChecksum(g_biosImage, g_moduleHeaderPos);
    appendStatusLine("被修改的BIOS LOGO 模块 CheckSum：" + formatHex(residue));
    if (residue != 0) {
        reportFailure("原BIOS LOGO模块Cheksum有问题！");
        return;
    }

    // 10. The new checksum.
    const std::uint32_t checksum = computeModuleChecksum(patched, g_moduleHeaderPos);
    putU32(patched, header + 4, checksum);
    appendStatusLine("已修改的BIOS LOGO 模块 CheckSum：" + formatHex(checksum) + "  已修正！");

    // 11. The output image beside the program.
    const Text outputPath = g_programDir + "/" + outputRomName(g_biosName);
    // Through a fresh file and a rename: a failed write leaves whatever stood under that name,
    // and a link of that name (to the chosen ROM, say) is replaced rather than written through.
    if (writeFileAtomically(outputPath, patched)) {
        appendStatusLine("LOGO修改完成，BIOS 文件为 " + outputPath);
        w.showMessageBox("LOGO修改完成，BIOS 文件为 " + outputPath, MB_OK, "信息");
    }

    // 12. The log, when asked for at this moment.
    if (w.checked(unit::记录日志选择框)) {
        writeFileAtomically(g_programDir + "/LOGO.LOG", formatLogText(statusLines()));
    }
}

}  // namespace vantor
