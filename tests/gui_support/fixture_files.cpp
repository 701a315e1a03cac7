#include "fixture_files.h"

#include <gtest/gtest.h>

namespace vantor::testing {

void makePicture(const std::filesystem::path& path, int width, int height,
                 const std::string& format, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"convert", "-size",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "gradient:#1c3f94-#f7c548"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(format + ":" + path.string());
    ASSERT_EQ(runTool(arguments), 0) << "ImageMagick could not draw " << path;
}

}  // namespace vantor::testing
