// Helpers for tests that make their pictures with real tools (ImageMagick, netpbm) in a private
// temporary folder, and read back what those tools decode.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"

namespace vantor::imaging::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    Text file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Runs the program (looked up on PATH) with the arguments, no shell in between; its standard
// output goes to stdoutPath when one is given, else to /dev/null. Returns the exit status, or -1
// when it could not be started or did not exit normally.
int runTool(const std::vector<std::string>& arguments, const std::string& stdoutPath = {});

// Like runTool, but the test fails unless the tool exits with 0.
void runToolOrFail(const std::vector<std::string>& arguments, const std::string& stdoutPath = {});

ByteBuffer readBytes(const Text& path);
void writeBytes(const Text& path, Bytes data);

// The pixels of a picture file as ImageMagick decodes them: width x height RGB triples, rows
// top-down, 8 bits per component.
ByteBuffer decodeWithImageMagick(const Text& path, const TempFolder& folder);
// The pixels as a netpbm converter (bmptopnm, pcxtoppm, jpegtopnm) decodes them, through ppm.
ByteBuffer decodeWithNetpbm(const std::string& converter, const Text& path,
                            const TempFolder& folder, int* width = nullptr, int* height = nullptr);

// Picture sources that ImageMagick draws: a smooth colour field and a busy photo-like one.
std::vector<std::string> gradientSource(int width, int height);
std::vector<std::string> plasmaSource(int width, int height);

}  // namespace vantor::imaging::testing
