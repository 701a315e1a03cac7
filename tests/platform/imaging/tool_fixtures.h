// Helpers for tests that make their pictures with real tools (ImageMagick, netpbm) in a private
// temporary folder, and read back what those tools decode.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/imaging/picture.h"
#include "support/test_files.h"

namespace vantor::imaging::testing {

// The shared file and process helpers, under the names the imaging tests use.
using vantor::testing::readBytes;
using vantor::testing::runTool;
using vantor::testing::TempFolder;
using vantor::testing::writeBytes;

// Like runTool, but the test fails unless the tool exits with 0.
void runToolOrFail(const std::vector<std::string>& arguments, const std::string& stdoutPath = {});

// The pixels of a picture file as ImageMagick decodes them: width x height RGB triples, rows
// top-down, 8 bits per component. With complaintsAllowed an exit status that is not 0 is taken
// too, as long as pixels came out (ImageMagick complains about some streams it reads well).
ByteBuffer decodeWithImageMagick(const Text& path, const TempFolder& folder,
                                 bool complaintsAllowed = false);
// The pixels as a netpbm converter (bmptopnm, pcxtoppm, jpegtopnm) decodes them, through ppm.
ByteBuffer decodeWithNetpbm(const std::string& converter, const Text& path,
                            const TempFolder& folder, int* width = nullptr, int* height = nullptr);

// Picture sources that ImageMagick draws: a smooth colour field and a busy photo-like one.
std::vector<std::string> gradientSource(int width, int height);
std::vector<std::string> plasmaSource(int width, int height);

// Our decoded picture as RGB triples, rows top-down, to compare with the tools' output.
ByteBuffer rgbBytesOf(const Picture& picture);
// The largest difference of any component; the sizes must agree (else 256).
int largestDifference(const ByteBuffer& a, const ByteBuffer& b);
// Peak signal-to-noise ratio in dB over all components (infinity for equal buffers).
double peakSignalToNoise(const ByteBuffer& a, const ByteBuffer& b);

// A plasma picture of that size (reduced to that many colours when colours > 0) written by a
// netpbm converter (ppmtobmp, ppmtopcx) with its options into the folder under the name.
Text makeWithNetpbm(const std::string& converter, const std::vector<std::string>& options,
                    int colours, int width, int height, const TempFolder& folder,
                    const std::string& name);

// Runs convert with the source drawing options followed by the output options and the output
// file (an ImageMagick prefix such as "BMP3:" in front of the path is allowed).
void drawWithImageMagick(const std::vector<std::string>& source,
                         const std::vector<std::string>& output, const Text& path);

}  // namespace vantor::imaging::testing
