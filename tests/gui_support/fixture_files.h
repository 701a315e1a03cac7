// Files for the window tests: pictures drawn by ImageMagick. The shared file and process helpers
// (TempFolder, readBytes, writeBytes, runTool) come with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/test_files.h"

namespace vantor::testing {

// Draws a picture of that size with ImageMagick; format is an ImageMagick coder such as "BMP3",
// "JPG", "PCX" or "PNG". The picture is written to path whatever its name says.
void makePicture(const std::filesystem::path& path, int width, int height,
                 const std::string& format, const std::vector<std::string>& options = {});

// The compressed body stored at that data offset (length dword, unpacked-length dword, -lh5-
// stream), decoded; nothing when it does not decode to its unpacked length. A body that breaks
// what firmware decoders need fails the test.
std::optional<ByteBuffer> unpackCompressedBody(Bytes image, std::size_t dataOffset);

}  // namespace vantor::testing
