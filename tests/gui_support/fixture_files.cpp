#include "fixture_files.h"

#include "common/byte_reader.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"

#include <gtest/gtest.h>

namespace vantor::testing {

void makePicture(const std::filesystem::path& path, int width, int height,
                 const std::string& format, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"convert", "-size",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "gradient:#1c3f94-#f7c548"};
    // The options follow the gradient input and precede the output, so they act on the drawn
    // picture.
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(format + ":" + path.string());
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_EQ(runTool(arguments), 0) << "ImageMagick could not draw " << path;
}

std::optional<ByteBuffer> unpackCompressedBody(Bytes image, std::size_t dataOffset) {
    const ByteReader reader(image);
    const std::uint32_t length = reader.u32(dataOffset);
    if (length < 8 || !reader.contains(dataOffset, length)) {
        return std::nullopt;
    }
    // Every body the tool pastes must be one a firmware decoder reads as ours does.
    const Lh5RulesReport rules = checkLh5Body(image.subspan(dataOffset, length));
    EXPECT_TRUE(rules.followsFirmwareRules()) << rules.describe();
    return lh5::decompressLh5(image.subspan(dataOffset + 8, length - 8),
                              reader.u32(dataOffset + 4));
}

}  // namespace vantor::testing
