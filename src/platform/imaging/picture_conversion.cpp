/*
 * Reads, decodes, converts to 24 bits and writes a BMP, stopping with a separate code for each
 * kind of failure; the target is not touched until decoding has succeeded.
 */
#include "platform/imaging/picture_conversion.h"

#include <filesystem>

#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/depth_change.h"
#include "platform/system/files.h"
#include "platform/imaging/picture_decoding.h"

namespace vantor::imaging {

int convertImageFileToBmp24(const Text& source, const Text& target) {
    const ByteBuffer data = readFile(source);
    if (data.empty()) {
        return kConversionSourceUnreadable;
    }
    const auto picture = decodePicture(data);
    if (!picture) {
        return kConversionSourceUndecodable;
    }
    const ByteBuffer bmp = encodeBmp(convertToTrueColour(*picture, 24));
    if (!writeFile(target, bmp)) {
        std::error_code ignored;
        // The test keeps remove from deleting an empty directory at that path; the error_code
        // forms report a failed clean-up without throwing.
        if (std::filesystem::is_regular_file(std::filesystem::path(target), ignored)) {
            std::filesystem::remove(std::filesystem::path(target), ignored);
        }
        return kConversionTargetUnwritable;
    }
    return kConversionDone;
}

}  // namespace vantor::imaging
