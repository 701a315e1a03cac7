/*
 * Measures what a conversion left behind and hands the tests plain values to compare. A JPEG goes
 * through files in the scratch folder to the outside tool djpeg, and the size is read from the
 * header of its output; two decoded pictures are compared pixel by pixel instead. Trouble comes
 * back as a value that fails the caller's comparison, a zero size or a distance of 256, and not as
 * an exception.
 */
#include "conversion_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/test_files.h"

namespace vantor::testing {

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty set and does not throw.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.insert(entry->path().filename().string());
    }
    return names;
}

PpmSize decodeWithDjpeg(const ByteBuffer& jpeg, const std::filesystem::path& scratch) {
    const auto input = scratch / "djpeg-input.jpg";
    const auto output = scratch / "djpeg-output.ppm";
    writeBytes(input, jpeg);
    if (runTool({"djpeg", "-pnm", "-outfile", output.string(), input.string()}) != 0) {
        return {};
    }
    const ByteBuffer ppm = readBytes(output);
    // "P6" or "P5", white space, width, white space, height: the header djpeg writes.
    std::istringstream header(
        std::string(ppm.begin(), ppm.begin() + std::min<std::size_t>(ppm.size(), 32)));
    std::string magic;
    PpmSize size;
    header >> magic >> size.width >> size.height;
    if (!header || (magic != "P6" && magic != "P5")) {
        return {};
    }
    return size;
}

double meanColourDifference(const imaging::Picture& a, const imaging::Picture& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.pixelCount() != b.pixelCount() || a.pixelCount() == 0) {
        // The largest possible mean is 255, so 256 fails any upper bound a test would set.
        return 256.0;
    }
    double total = 0;
    for (std::size_t pixel = 0; pixel < a.pixelCount(); ++pixel) {
        const imaging::Rgb x = a.colourAt(pixel);
        const imaging::Rgb y = b.colourAt(pixel);
        total += std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
    }
    // One pixel of (10, 20, 30) against (13, 20, 27) gives 6 / 3 = 2.0.
    return total / (3.0 * static_cast<double>(a.pixelCount()));
}

}  // namespace vantor::testing
