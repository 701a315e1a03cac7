#include "tool_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace vantor::imaging::testing {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantor-imaging-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int runTool(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string target = stdoutPath.empty() ? "/dev/null" : stdoutPath;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void runToolOrFail(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    std::string line;
    for (const auto& argument : arguments) {
        line += argument + " ";
    }
    ASSERT_EQ(runTool(arguments, stdoutPath), 0) << "tool failed: " << line;
}

ByteBuffer readBytes(const Text& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const Text& path, Bytes data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

ByteBuffer decodeWithImageMagick(const Text& path, const TempFolder& folder) {
    const Text raw = folder.file("imagemagick-decoded.rgb");
    runToolOrFail({"convert", path, "-depth", "8", "rgb:" + raw});
    return readBytes(raw);
}

namespace {

// Binary netpbm files (P4 bits, P5 grey, P6 colour) as RGB triples scaled to 8 bits.
ByteBuffer pixelsOfNetpbm(const ByteBuffer& file, int* width, int* height) {
    std::size_t position = 0;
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
    const int maxval = magic == "P4" ? 1 : std::stoi(field());
    ++position;  // the single white-space byte before the pixels
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    if (maxval > 255) {
        ADD_FAILURE() << "16-bit netpbm samples are not expected here";
        return {};
    }
    auto scale = [&](unsigned v) {
        return static_cast<std::uint8_t>((v * 255 + maxval / 2) / maxval);
    };
    ByteBuffer rgb;
    rgb.reserve(static_cast<std::size_t>(w) * h * 3);
    const std::size_t rowBytes = magic == "P4" ? (static_cast<std::size_t>(w) + 7) / 8 : 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t r = 0, g = 0, b = 0;
            if (magic == "P4") {
                const std::size_t at = position + y * rowBytes + x / 8;
                const bool black = at < file.size() && ((file[at] >> (7 - x % 8)) & 1) != 0;
                r = g = b = black ? 0 : 255;
            } else if (magic == "P5") {
                const std::size_t at = position + static_cast<std::size_t>(y) * w + x;
                r = g = b = at < file.size() ? scale(file[at]) : 0;
            } else {
                const std::size_t at = position + (static_cast<std::size_t>(y) * w + x) * 3;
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
    runToolOrFail({converter, path}, output);
    return pixelsOfNetpbm(readBytes(output), width, height);
}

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
    return {"-seed", "1234", "-size", size, "plasma:fractal", "-blur", "0x1"};
}

}  // namespace vantor::imaging::testing
