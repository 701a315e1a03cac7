// Checks that the conversion tests share: what the work folder holds, what an outside JPEG decoder
// makes of a result, and how far two pictures lie apart.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::testing {

// The names of the files in the folder.
std::set<std::string> filesIn(const std::filesystem::path& folder);

struct PpmSize {
    int width = 0;
    int height = 0;
    bool operator==(const PpmSize&) const = default;
};

// Width and height as djpeg decodes the JPEG file image (written to a file in scratch); a zero
// size when djpeg refuses it.
PpmSize decodeWithDjpeg(const ByteBuffer& jpeg, const std::filesystem::path& scratch);

// How far a JPEG of a test picture may lie from it (dithered palette pictures lose the most); a
// picture upside down or with red and blue swapped lies ten times as far.
inline constexpr double kJpegLoss = 8.0;

// The mean absolute difference of the red, green and blue components of two pictures of one size.
double meanColourDifference(const imaging::Picture& a, const imaging::Picture& b);

}  // namespace vantor::testing
