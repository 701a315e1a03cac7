// Times a whole Execute through the real window (offscreen): the module utility written out and run
// as a child process, the body read back, checked and pasted, and the output image written.
// Pictures: a 640x480 logo drawn by ImageMagick at 24 and at 8 bits per pixel.
#include <benchmark/benchmark.h>
#include <QTest>
#include <filesystem>

#include "common/shared_state.h"
#include "replace/handlers/execute.h"
#include "support/rom_builder.h"
#include "support/test_files.h"
#include "window_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor;
using namespace vantor::testing;

// Holds what a timed Execute needs: a started window with a ROM and a picture already chosen, and
// temporary folders for the files. All of it happens in the constructor, so it is over before the
// benchmark loop starts the clock.
struct Session {
    WindowHarness harness;
    TempFolder files;
    TempFolder programFolder;

    explicit Session(const std::vector<std::string>& pictureOptions) {
        harness.start();
        // Points the program at a temporary folder, the one in which runExecutes looks for the
        // output image.
        g_programDir = programFolder.path().string();
        fixture::RomBuilder builder;
        builder.addModule({.type = 0x11, .data = fixture::noiseBytes(0x800, 1)});
        builder.addModule(
            {.type = 0x0E, .compressedFrom = fixture::patternBytes(7000, 2), .dataSize = 0x30000});
        const fs::path rom = files / "BENCH.ROM";
        writeBytes(rom, builder.build());
        harness.chooseRom(rom);

        const fs::path picture = files / "logo.bmp";
        // ImageMagick applies these in order: a -fill colours the -draw that follows it. The
        // caller's options come after the drawing, so they act on the finished picture, and the
        // output name must be last.
        std::vector<std::string> draw = {
            "convert", "-size",   "640x480", "xc:#1c3f94",
            "-fill",   "white",   "-draw",   "rectangle 0,300 639,380",
            "-fill",   "#d62828", "-draw",   "circle 320,150 320,70",
            "-fill",   "#f7c548", "-draw",   "polygon 270,190 320,95 370,190"};
        draw.insert(draw.end(), pictureOptions.begin(), pictureOptions.end());
        draw.push_back("BMP3:" + picture.string());
        if (runTool(draw) != 0) {
            throw std::runtime_error("ImageMagick could not draw the picture");
        }
        harness.choosePicture(picture);
        harness.units().转换格式选择框->setChecked(false);
    }
};

void runExecutes(benchmark::State& state, const std::vector<std::string>& pictureOptions) {
    Session session(pictureOptions);
    const fs::path output = session.programFolder / "BENCH_LOGO.ROM";
    for (auto _ : state) {
        // The output must not exist before this call, or the check below would be met by the file
        // of the previous round. That is why the file is removed at the end of each round, with
        // the clock stopped.
        onExecuteClicked();
        if (!fs::exists(output)) {
            state.SkipWithError("Execute wrote no output image");
            // SkipWithError only records the failure; the loop has to be left by hand.
            break;
        }
        state.PauseTiming();
        fs::remove(output);
        state.ResumeTiming();
    }
}

void BM_Execute640x480Bmp24(benchmark::State& state) {
    // Asks for full colour explicitly, as a drawing with so few colours could otherwise be stored
    // with a palette.
    runExecutes(state, {"-type", "TrueColor"});
}
void BM_Execute640x480Bmp8(benchmark::State& state) {
    runExecutes(state, {"+dither", "-colors", "256", "-type", "Palette"});
}

BENCHMARK(BM_Execute640x480Bmp24)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Execute640x480Bmp8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the benchmarks because Session starts a window, and Qt needs its application
    // object before a widget is made.
    testApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
