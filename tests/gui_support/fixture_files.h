// Files for the window tests: pictures drawn by ImageMagick, the template ROM, and small helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"

namespace vantor::testing {

// Runs a tool with these arguments (no shell) and answers its exit code.
int runTool(const std::vector<std::string>& arguments);

// Draws a picture of that size with ImageMagick; format is an ImageMagick coder such as "BMP3",
// "JPG", "PCX" or "PNG". The picture is written to path whatever its name says.
void makePicture(const std::filesystem::path& path, int width, int height,
                 const std::string& format, const std::vector<std::string>& options = {});

ByteBuffer readWholeFile(const std::filesystem::path& path);
void writeWholeFile(const std::filesystem::path& path, Bytes data);

}  // namespace vantor::testing
