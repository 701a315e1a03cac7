#include "replace/logo_format_matching.h"

#include "common/shared_state.h"
#include "common/status_list.h"
#include "picture/conversion_steps.h"
#include "picture/format_conversion.h"
#include "picture/grfx_conversion.h"
#include "picture/picture_kind.h"
#include "platform/imaging/image_object.h"
#include "platform/system/command_line.h"
#include "platform/system/files.h"
#include "replace/module_utility_driver.h"

namespace vantor {

namespace {

constexpr const char* kOldLogoFile = "LOGO_OLD.UK";
constexpr const char* kConvertedFile = "TEMP.LOGO";

// The file that becomes the body: a file of the work folder, named bare.
struct BodyFile {
    // Kept without a folder because the utility gets this name on its command line and runs with
    // the work folder as current directory; file calls here add the folder with workFilePath.
    Text name;
};

std::optional<BodyFile> matchColourDepth(ImageVariable& object, BodyStorage storage) {
    const Text picture = workFilePath(pictureWorkCopyName());
    imaging::loadImageFile(object.image, workFilePath(kOldLogoFile),
                           imaging::kImageFormatFromContent);
    const std::int16_t oldDepth = imaging::getImageBitDepth(object.image);
    imaging::loadImageFile(object.image, picture, imaging::kImageFormatFromContent);
    const std::int16_t newDepth = imaging::getImageBitDepth(object.image);
    if (oldDepth == newDepth) {
        return BodyFile{pictureWorkCopyName()};
    }
    // A logo or picture the library could not read has no depth to match.
    if (oldDepth == 0 || newDepth == 0) {
        reportFailure("图片格式转换失败");
        return std::nullopt;
    }
    imaging::loadImageFile(object.image, picture, imaging::kImageFormatFromContent);
    if (newDepth < oldDepth) {
        imaging::increaseImageBitDepth(object.image, oldDepth);
    } else {
        imaging::decreaseImageBitDepth(object.image, oldDepth, false);
    }
    const Text matched = storage == BodyStorage::compressed ? "Good.LG" : kConvertedFile;
    imaging::saveImageFile(object.image, workFilePath(matched), imaging::kImageFormatBmp);
    return BodyFile{matched};
}

}  // namespace

Text formExtractCurrentLogoCommandLine() {
    // The header's file offset names the chosen module among several of its type.
    return Text(kModuleUtilityFile) + " " + quoteArgument(romWorkCopyName()) + " /E " + g_moduleId +
           " " + kOldLogoFile +
           " /U /P:" + formatHexPadded(static_cast<std::uint64_t>(g_moduleHeaderPos - 1), 8);
}

void extractCurrentLogo() {
    // A logo left by an earlier pass must never stand in for one this extract failed to write.
    deleteFile(workFilePath(kOldLogoFile));
    // Run only from the work folder, where installModuleUtility put the utility.
    if (!changeCurrentDirectory(g_workDir)) {
        return;
    }
    runHidden(formExtractCurrentLogoCommandLine());
}

bool buildFormatMatchedBody(BodyStorage storage) {
    ImageVariable object;
    installModuleUtility();
    extractCurrentLogo();

    const PictureKind oldKind = detectPictureKind(workFilePath(kOldLogoFile));
    if (oldKind == "ERROR") {
        reportFailure("原BIOS中的LOGO格式无法识别,请确认LOGO是否位于 " + g_moduleId +
                      " 模块后重试!");
        return false;
    }
    appendStatusLine("原BIOS中的LOGO格式为 " + oldKind + " 格式");
    const PictureKind newKind = detectPictureKind(workFilePath(pictureWorkCopyName()));
    if (newKind == "ERROR") {
        reportFailure("新LOGO文件格式无法识别,请检查LOGO是否为BMP、JPG、PCX格式后重试!");
        return false;
    }
    appendStatusLine("新LOGO图片格式为 " + newKind + " 格式");

    std::optional<BodyFile> body;
    if (oldKind != newKind) {
        const ByteBuffer picture = readFile(workFilePath(pictureWorkCopyName()));
        const ByteBuffer converted = oldKind == "GRFX"
                                         ? convertPictureToGrfx(picture)
                                         : convertPictureFormat(picture, oldKind, newKind);
        if (converted.empty()) {
            return false;  // the conversion has reported why
        }
        writeFile(workFilePath(kConvertedFile), converted);
        appendStatusLine("图片格式转换完毕");
        body = BodyFile{kConvertedFile};
    } else if (oldKind == "BMP") {
        body = matchColourDepth(object, storage);
        if (!body) {
            return false;
        }
    } else {
        body = BodyFile{pictureWorkCopyName()};
    }

    if (storage == BodyStorage::compressed) {
        return replaceAndExtract(body->name);
    }
    if (body->name == pictureWorkCopyName()) {
        writeFile(workFilePath(kConvertedFile), readFile(workFilePath(body->name)));
    }
    writeFile(workFilePath(kBodyFile), readFile(workFilePath(kConvertedFile)));
    return true;
}

}  // namespace vantor
