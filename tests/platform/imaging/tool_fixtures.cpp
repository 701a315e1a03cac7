/*
 * Runs ImageMagick and netpbm as outside judges for the imaging tests and brings their results
 * into one form: rows of RGB bytes without a header, which can be compared directly. Sources are
 * drawn by convert and, where needed, turned into another format by a netpbm tool; decoding goes
 * through a scratch file in the caller's folder and back into memory. All runs share one file per
 * process for the tools' error output, which is read straight after a checked run. The scratch
 * names are fixed, so one folder must not serve two decodings at the same time.
 */
#include "tool_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace vantor::imaging::testing {

namespace {

// The process number in the name keeps test programs that run side by side from overwriting each
// other's file.
const std::string& lastToolErrorsPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         ("vantor-imaging-tool-errors-" + std::to_string(::getpid()) + ".txt"))
            .string();
    // Registered after the path is built, so at exit the handler runs before the path is destroyed
    // and can still use it. Being static, it is registered once.
    static const bool removedAtExit = [] {
        std::atexit([] { std::remove(lastToolErrorsPath().c_str()); });
        return true;
    }();
    (void)removedAtExit;
    return path;
}

}  // namespace

// A failure is recorded as fatal but returns from this function only. Callers go on to their next
// statement and work with whatever output exists.
void runToolOrFail(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    // Serves the failure message alone; the tool receives the separate arguments, so spaces inside
    // one do no harm.
    std::string line;
    for (const auto& argument : arguments) {
        line += argument + " ";
    }
    // The tools chatter on their error output; it is kept for the message of a failed run.
    const int status = runTool(arguments, stdoutPath, lastToolErrorsPath());
    const ByteBuffer errors = readBytes(lastToolErrorsPath());
    ASSERT_EQ(status, 0) << "tool failed: " << line << "\n"
                         << std::string(errors.begin(), errors.end());
}

ByteBuffer decodeWithImageMagick(const Text& path, const TempFolder& folder,
                                 bool complaintsAllowed) {
    // Every call writes to this same name, so the pixels have to be read into memory before the
    // next decoding in the folder.
    const Text raw = folder.file("imagemagick-decoded.rgb");
    // The rgb: output has no header, just three bytes per pixel, so 43 x 27 pixels give 3483
    // bytes. The depth is forced to 8 because the tool may otherwise write wider samples.
    const std::vector<std::string> command = {"convert", path, "-depth", "8", "rgb:" + raw};
    // With complaints allowed the exit status is ignored, and whatever the tool managed to write
    // is returned.
    if (complaintsAllowed) {
        runTool(command, {}, lastToolErrorsPath());
    } else {
        runToolOrFail(command);
    }
    return readBytes(raw);
}

namespace {

// Binary netpbm files (P4 bits, P5 grey, P6 colour) as RGB triples scaled to 8 bits.
ByteBuffer pixelsOfNetpbm(const ByteBuffer& file, int* width, int* height) {
    std::size_t position = 0;
    // Returns the next header word, skipping white space and comments that run to the end of a
    // line. It stops on the white space after the word without consuming it, which the step to the
    // pixels relies on.
    auto field = [&]() {
        while (position < file.size() && (std::isspace(file[position]) || file[position] == '#')) {
            if (file[position] == '#') {
                while (position < file.size() && file[position] != '\n') {
                    ++position;
                }
            } else {
                ++position;
            }
        }
        std::string text;
        while (position < file.size() && !std::isspace(file[position])) {
            text += static_cast<char>(file[position++]);
        }
        return text;
    };
    const std::string magic = field();
    if (magic != "P4" && magic != "P5" && magic != "P6") {
        ADD_FAILURE() << "not a binary netpbm file: " << magic;
        return {};
    }
    const int w = std::stoi(field());
    const int h = std::stoi(field());
    // P4 headers have no maximum value; asking for one would eat into the pixel data.
    const int maxval = magic == "P4" ? 1 : std::stoi(field());
    // Exactly one byte may be skipped: a first pixel with a value such as 0x20 looks like white
    // space too.
    ++position;  // the single white-space byte before the pixels
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    // Above 255 each sample takes two bytes, which the offsets below do not allow for.
    if (maxval > 255) {
        ADD_FAILURE() << "16-bit netpbm samples are not expected here";
        return {};
    }
    auto scale = [&](unsigned v) {
        // Adding half of maxval rounds to the nearest value: with a maximum of 31, a sample of 3
        // gives (765 + 15) / 31 = 25, where plain division would give 24. With a maximum of 255
        // samples stay as they are.
        return static_cast<std::uint8_t>((v * 255 + maxval / 2) / maxval);
    };
    ByteBuffer rgb;
    rgb.reserve(static_cast<std::size_t>(w) * h * 3);
    // Bit rows start on a byte boundary, so 43 pixels take 6 bytes. The other two kinds have no
    // row padding and do not use this value.
    const std::size_t rowBytes = magic == "P4" ? (static_cast<std::size_t>(w) + 7) / 8 : 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t r = 0, g = 0, b = 0;
            if (magic == "P4") {
                const std::size_t at = position + y * rowBytes + x / 8;
                // The leftmost pixel sits in the highest bit and a set bit means black. Pixel 10
                // is in byte 1, shifted down by 7 - 2 = 5.
                const bool black = at < file.size() && ((file[at] >> (7 - x % 8)) & 1) != 0;
                r = g = b = black ? 0 : 255;
            } else if (magic == "P5") {
                const std::size_t at = position + static_cast<std::size_t>(y) * w + x;
                r = g = b = at < file.size() ? scale(file[at]) : 0;
            } else {
                const std::size_t at = position + (static_cast<std::size_t>(y) * w + x) * 3;
                // Pixels beyond the end of a short file stay black, so the result keeps its full
                // length and differs in content instead.
                if (at + 2 < file.size()) {
                    r = scale(file[at]);
                    g = scale(file[at + 1]);
                    b = scale(file[at + 2]);
                }
            }
            rgb.push_back(r);
            rgb.push_back(g);
            rgb.push_back(b);
        }
    }
    return rgb;
}

}  // namespace

ByteBuffer decodeWithNetpbm(const std::string& converter, const Text& path,
                            const TempFolder& folder, int* width, int* height) {
    const Text output = folder.file("netpbm-decoded.pnm");
    // The netpbm converters write the picture to standard output, which is sent to the file here.
    runToolOrFail({converter, path}, output);
    return pixelsOfNetpbm(readBytes(output), width, height);
}

ByteBuffer rgbBytesOf(const Picture& picture) {
    ByteBuffer bytes;
    bytes.reserve(picture.pixelCount() * 3);
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        // Taking the colour through colourAt makes indexed and true colour pictures comparable in
        // the same way.
        const Rgb c = picture.colourAt(i);
        bytes.push_back(c.r);
        bytes.push_back(c.g);
        bytes.push_back(c.b);
    }
    return bytes;
}

int largestDifference(const ByteBuffer& a, const ByteBuffer& b) {
    if (a.size() != b.size()) {
        // Two bytes differ by 255 at most, so 256 exceeds any sensible tolerance and makes a wrong
        // size fail.
        return 256;
    }
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and does not
        // wrap.
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

// The result is in decibels, higher being closer. Buffers that differ by 1 in each sample give 10
// * log10(65025), about 48.1. Mismatched or empty buffers give 0, so they fail any positive lower
// limit.
double peakSignalToNoise(const ByteBuffer& a, const ByteBuffer& b) {
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        squares += d * d;
    }
    // Identical buffers would divide by zero below; infinity passes any limit.
    if (squares == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

void drawWithImageMagick(const std::vector<std::string>& source,
                         const std::vector<std::string>& output, const Text& path) {
    std::vector<std::string> command = {"convert"};
    command.insert(command.end(), source.begin(), source.end());
    if (output.empty()) {
        command.push_back(path);
    } else {
        // The last entry is held back because it is the format prefix and must be joined to the
        // path. With no output list at all, the extension of the path decides the format.
        command.insert(command.end(), output.begin(), output.end() - 1);
        command.push_back(output.back() + path);
    }
    runToolOrFail(command);
}

// Arguments for a smooth picture: a linear blend with a half-transparent radial one screened over
// it. The parentheses are arguments of their own and confine the second size and gradient to the
// second image.
std::vector<std::string> gradientSource(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return {"-size",
            size,
            "gradient:#102080-#f0c040",
            "(",
            "-size",
            size,
            "radial-gradient:#ffffff80-#00000000",
            ")",
            "-compose",
            "screen",
            "-composite"};
}

std::vector<std::string> plasmaSource(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The seed makes the plasma repeatable, so drawings of one size with the same tool start from
    // the same pixels. The light blur softens its noise.
    return {"-seed", "1234", "-size", size, "plasma:fractal", "-blur", "0x1"};
}

Text makeWithNetpbm(const std::string& converter, const std::vector<std::string>& options,
                    int colours, int width, int height, const TempFolder& folder,
                    const std::string& name) {
    const Text ppm = folder.file(name + ".source.ppm");
    std::vector<std::string> reduce;
    if (colours > 0) {
        // Dithering is switched off so that the reduction gives flat areas of the chosen colours
        // and not scattered dots.
        reduce = {"+dither", "-colors", std::to_string(colours)};
    }
    // The prefix has to come last, since drawWithImageMagick joins the final entry to the path.
    // With 0 colours it is the only entry.
    reduce.push_back("PPM:");
    drawWithImageMagick(plasmaSource(width, height), reduce, ppm);
    const Text made = folder.file(name);
    std::vector<std::string> command = {converter};
    command.insert(command.end(), options.begin(), options.end());
    // The source path follows the options, and the converted file arrives on standard output.
    command.push_back(ppm);
    runToolOrFail(command, made);
    return made;
}

}  // namespace vantor::imaging::testing
