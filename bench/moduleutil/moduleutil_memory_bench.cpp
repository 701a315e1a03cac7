// "/R 0E" of the module utility on the template ROM, as a child process: its peak resident memory
// against the bound of the input's own size plus 64 MiB, and its wall time. Inputs up to the
// utility's cap of 256 MiB: a logo, a 640x480 picture followed by 250 MB of random bytes (refused
// for want of room, which must show early), 256 MiB of zeros (which fit once compressed) and of
// random bytes, and inputs that give the match finder most to keep (a 1-bit noise picture, text).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "corpus.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using vantor::ByteBuffer;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kAllowanceMiB = 64.0;

struct Run {
    int status = -1;
    double peakMiB = 0;
};

// Runs the utility in the folder and reads its peak resident size as the kernel kept it. A forked
// child starts with this process's present resident size as its peak, so this process stays small
// (its inputs are written piece by piece); the figure may be a few MiB above the utility's own.
Run runUtility(const fs::path& folder, const std::string& input) {
    const std::string rom = (folder / "S.ROM").string();
    fs::copy_file(VANTOR_TEMPLATE_ROM, rom, fs::copy_options::overwrite_existing);
    const std::string file = (folder / input).string();
    Run run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(VANTOR_AMIMMWIN, VANTOR_AMIMMWIN, rom.c_str(), "/R", "0E", file.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
        run.peakMiB = static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;
    }
    return run;
}

void replaceModule(benchmark::State& state, const fs::path* folder, std::string input) {
    const double inputMiB = static_cast<double>(fs::file_size(*folder / input)) / kMiB;
    Run run;
    for (auto _ : state) {
        run = runUtility(*folder, input);
    }
    state.counters["input_MiB"] = inputMiB;
    state.counters["peak_MiB"] = run.peakMiB;
    state.counters["over_input_MiB"] = run.peakMiB - inputMiB;
    state.counters["fits"] = run.status == 0 ? 1 : 0;
    if (run.status < 0) {
        state.SkipWithError("the utility did not run");
    } else if (run.peakMiB > inputMiB + kAllowanceMiB) {
        state.SkipWithError("peak memory above the input's size plus 64 MiB");
    }
}

using Filler = std::function<void(std::span<std::uint8_t>, std::size_t)>;

// The prefix, then `size` bytes the filler writes a piece at a time (given each piece's offset).
void writeFile(const fs::path& path, std::size_t size, const Filler& fill,
               const ByteBuffer& prefix = {}) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(prefix.data()),
              static_cast<std::streamsize>(prefix.size()));
    ByteBuffer piece(1u << 20);
    for (std::size_t done = 0; done < size; done += piece.size()) {
        const std::span<std::uint8_t> part(piece.data(), std::min(piece.size(), size - done));
        fill(part, done);
        out.write(reinterpret_cast<const char*>(part.data()),
                  static_cast<std::streamsize>(part.size()));
    }
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void randomFill(std::span<std::uint8_t> b, std::size_t) {
    static std::mt19937_64 random(7);
    for (std::size_t i = 0; i + 8 <= b.size(); i += 8) {
        const std::uint64_t v = random();
        std::memcpy(b.data() + i, &v, 8);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto corpus = vantor::lh5::testing::logoCorpus();
    if (!corpus) {
        std::printf("memory benchmark skipped: the logo corpus could not be made\n");
        return 0;
    }
    static vantor::testing::TempFolder folder;
    vantor::testing::writeBytes(folder / "logo.bmp",
                                vantor::testing::readBytes(*corpus / "flat_logo_24.bmp"));
    const ByteBuffer picture = vantor::testing::readBytes(*corpus / "dark_logo_4.bmp");
    writeFile(folder / "picture_and_250MB_random", 250'000'000, randomFill, picture);
    writeFile(folder / "zeros_256MiB", 256u << 20,
              [](std::span<std::uint8_t> b, std::size_t) { std::fill(b.begin(), b.end(), 0); });
    writeFile(folder / "random_256MiB", 256u << 20, randomFill);
    writeFile(folder / "one_bit_noise_16MiB", 16u << 20,
              [](std::span<std::uint8_t> b, std::size_t) {
                  static std::mt19937 random(3);
                  for (auto& byte : b) {
                      byte = static_cast<std::uint8_t>(random() & 1);
                  }
              });
    writeFile(folder / "words_16MiB", 16u << 20, [](std::span<std::uint8_t> b, std::size_t) {
        static const char* const words[] = {"BIOS ",  "logo ", "setup ",
                                            "press ", "DEL ",  "energy\n"};
        static std::mt19937 random(4);
        static std::string pending;
        for (auto& byte : b) {
            if (pending.empty()) {
                pending = words[random() % 6];
            }
            byte = static_cast<std::uint8_t>(pending.front());
            pending.erase(0, 1);
        }
    });
    for (const char* input : {"logo.bmp", "picture_and_250MB_random", "zeros_256MiB",
                              "random_256MiB", "one_bit_noise_16MiB", "words_16MiB"}) {
        benchmark::RegisterBenchmark(input, replaceModule, &folder.path(), std::string(input))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
