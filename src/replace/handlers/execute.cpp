#include "replace/handlers/execute.h"

#include <optional>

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

// The road decides which builder runs and how the body's length is found later: from the file size
// for Uncompressed, from the body's first four bytes for the other two.
enum class Road { SmallLogo, Compressed, Uncompressed };

std::uint64_t chosenHeaderOffset() {
    return static_cast<std::uint64_t>(g_moduleHeaderPos - 1);
}

// Only module 1A takes the 640x80 picture; any other module is a full-screen logo, compressed or
// not as its header says. Nothing, after the refusal has been shown, when picture and module
// do not belong together.
std::optional<Road> chooseRoad() {
    const int height = imaging::loadPicture(ui().content(unit::LOGO路径编辑框)).height;
    if (height == 80) {
        if (g_moduleId != "1A") {
            reportFailure("图片的分辨率为 640*80 请选择1A模块!", MB_OK, "信息");
            return std::nullopt;
        }
        return Road::SmallLogo;
    }
    if (g_moduleId == "1A") {
        reportFailure("修改的是1A模块 请选择分辨率为 640*80 的图片!", MB_OK, "信息");
        return std::nullopt;
    }
    const std::uint8_t flags = ByteReader(g_biosImage).u8(chosenHeaderOffset() + kFlagsOffset);
    return (flags & kStoredUncompressedFlag) != 0 ? Road::Uncompressed : Road::Compressed;
}

// The builder leaves the body in LOGO.BM_, which is read and deleted at once, before anything
// looks at it; nothing when the builder has reported a failure.
std::optional<ByteBuffer> buildBody(Road road) {
    const bool built = road == Road::SmallLogo    ? buildSmallLogoBody()
                       : road == Road::Compressed ? buildCompressedLogoBody()
                                                  : buildRawLogoBody();
    if (!built) {
        return std::nullopt;
    }
    const Text bodyPath = workFilePath(kBodyFile);
    ByteBuffer body = readFile(bodyPath);
    deleteFile(bodyPath);
    return body;
}

// The body's tests against the module; the length to paste, or nothing once the stop is shown.
std::optional<std::int32_t> acceptBody(const ByteBuffer& body, Road road) {
    const std::int32_t dataSize = ByteReader(g_biosImage).s32(chosenHeaderOffset());
    const BodyCheck check = checkNewBody(body, road != Road::Uncompressed, dataSize);
    switch (check.verdict) {
        case BodyVerdict::stopSilently:
            return std::nullopt;
        case BodyVerdict::compressionFault:
            reportFailure("图片压缩有问题！");
            return std::nullopt;
        case BodyVerdict::tooLarge:
            reportFailure(
                ui().checked(unit::转换格式选择框)
                    ? "图片太大,无法替换 请修改图片后重试!"
                    : "图片太大,无法替换 请修改图片后重试! 或 请尝试一下自动转换图片格式.");
            return std::nullopt;
        case BodyVerdict::paste:
            break;
    }
    // A damaged header that claims more data than the image holds is not patched.
    if (!moduleLiesInsideImage(g_biosImage, g_moduleHeaderPos)) {
        reportFailure("模块容量超出了BIOS文件的范围,无法替换!");
        return std::nullopt;
    }
    return check.newLength;
}

// The image as read, with the body pasted over the module's first data bytes and the new
// checksum stored; nothing when the module's old checksum was not sound.
std::optional<ByteBuffer> patchImage(const ByteBuffer& body, std::int32_t newLength) {
    ByteBuffer patched = spliceModuleBody(g_biosImage, g_moduleHeaderPos,
                                          Bytes(body).first(static_cast<std::size_t>(newLength)));
    const std::uint32_t residue = computeModuleChecksum(g_biosImage, g_moduleHeaderPos);
    appendStatusLine("被修改的BIOS LOGO 模块 CheckSum：" + formatHex(residue));
    if (residue != 0) {
        reportFailure("原BIOS LOGO模块Cheksum有问题！");
        return std::nullopt;
    }
    const std::uint32_t checksum = computeModuleChecksum(patched, g_moduleHeaderPos);
    putU32(patched, chosenHeaderOffset() + 4, checksum);
    appendStatusLine("已修改的BIOS LOGO 模块 CheckSum：" + formatHex(checksum) + "  已修正！");
    return patched;
}

// Beside the program, through a fresh file and a rename: a failed write leaves whatever stood
// under that name, and a link of that name (to the chosen ROM, say) is replaced rather than
// written through. A failure shows nothing.
void writeOutputImage(const ByteBuffer& patched) {
    const Text outputPath = g_programDir + "/" + outputRomName(g_biosName);
    if (writeFileAtomically(outputPath, patched)) {
        appendStatusLine("LOGO修改完成，BIOS 文件为 " + outputPath);
        ui().showMessageBox("LOGO修改完成，BIOS 文件为 " + outputPath, MB_OK, "信息");
    }
}

// Every status line so far, when the box is checked at this moment.
void writeLogIfAsked() {
    if (!ui().checked(unit::记录日志选择框)) {
        return;
    }
    std::vector<Text> lines;
    const int count = ui().getListBoxItemCount(unit::状态列表框);
    for (int i = 0; i < count; ++i) {
        lines.push_back(ui().getListBoxItemText(unit::状态列表框, i));
    }
    writeFileAtomically(g_programDir + "/LOGO.LOG", formatLogText(lines));
}

}  // namespace

void onExecuteClicked() {
    if (ui().currentSelection(unit::组合框1) == -1) {
        reportFailure("请选择LOGO所在模块!");
        return;
    }
    const std::optional<Road> road = chooseRoad();
    if (!road) {
        return;
    }
    const std::optional<ByteBuffer> body = buildBody(*road);
    if (!body) {
        return;
    }
    const std::optional<std::int32_t> newLength = acceptBody(*body, *road);
    if (!newLength) {
        return;
    }
    const std::optional<ByteBuffer> patched = patchImage(*body, *newLength);
    if (!patched) {
        return;
    }
    writeOutputImage(*patched);
    writeLogIfAsked();
}

}  // namespace vantor
