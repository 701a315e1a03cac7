// Palette quality and codec speed on the boot-logo corpus.
//
// First a table: for the gradient and photo pictures, the PSNR of our reduction to 256 colours
// (bitmap facility, no dithering) beside ImageMagick's `+dither -colors 256`, and of our reduction
// to 16 colours (image object, adaptive, no dithering) beside `+dither -colors 16`. Then Google
// Benchmark times our decode, reduce and encode of a 640x480 picture.
//
// The corpus is made with make_corpus.sh into a temporary folder unless --corpus=DIR names one.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/imaging/bitmap_facility.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/depth_change.h"
#include "platform/imaging/image_object.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_writer.h"
#include "platform/imaging/picture_decoding.h"
#include "platform/imaging/sixteen_colours.h"

namespace {

using namespace vantor;
using namespace vantor::imaging;

// Folder of the corpus pictures. main sets it before the table or a benchmark reads from it.
std::filesystem::path g_corpus;

// A file that cannot be opened gives an empty buffer, not an error; callers that check look at the
// decoder's result instead.
ByteBuffer readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program with its arguments, no shell, output to /dev/null; true on exit status 0.
bool run(std::vector<std::string> arguments) {
    // What is buffered must not be written a second time by the child.
    std::fflush(stdout);
    // Gives 0 in the child, the child's id in the parent and -1 on failure; the last case is
    // caught by the child > 0 test in the return statement.
    const pid_t child = fork();
    if (child == 0) {
        // Only stdout is silenced, so error messages of the tool still reach the terminal.
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        // execvp wants an array of mutable pointers ended by a null one. The pointers lead into
        // the strings of arguments, which stay alive until the program is replaced.
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp failed. _exit skips the exit handlers and stream flushing that
        // belong to the parent, and the non-zero status makes run return false.
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal has no exit status, so WIFEXITED is tested before WEXITSTATUS and
    // such a child counts as failed.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Ends the whole program when the picture cannot be decoded, so callers need no check of their
// own.
Picture loadCorpusPicture(const std::string& name) {
    const auto picture = decodePicture(readFile(g_corpus / name));
    if (!picture) {
        std::fprintf(stderr, "cannot read %s from the corpus\n", name.c_str());
        std::exit(1);
    }
    return *picture;
}

// Compares the pictures pixel by pixel over the count of a, so b must have at least as many
// pixels. The mean square error is taken over three channels per pixel: if each pixel is off by 1
// in one channel, the result is 10 * log10(255 * 255 * 3), about 52.9 dB.
double psnr(const Picture& a, const Picture& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.pixelCount(); ++i) {
        const Rgb x = a.colourAt(i);
        const Rgb y = b.colourAt(i);
        squares +=
            (x.r - y.r) * (x.r - y.r) + (x.g - y.g) * (x.g - y.g) + (x.b - y.b) * (x.b - y.b);
    }
    // Equal pictures would divide by zero below; they count as infinitely good.
    if (squares == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(a.pixelCount()) / squares);
}

// Lets ImageMagick reduce the corpus picture into a file beside it, reads that back and scores it
// against the source. Empty when the tool fails or its output cannot be decoded.
std::optional<double> imageMagickPsnr(const std::string& name, int colours) {
    const std::filesystem::path out =
        g_corpus / ("imagemagick-" + std::to_string(colours) + "-" + name);
    // For gradient_24.bmp and 16 colours the output is imagemagick-16-gradient_24.bmp, so the two
    // colour counts do not share a file.
    if (!run({"convert", (g_corpus / name).string(), "+dither", "-colors", std::to_string(colours),
              "-type", "Palette", "-compress", "none", "BMP3:" + out.string()})) {
        return std::nullopt;
    }
    const auto reduced = decodeBmp(readFile(out));
    std::filesystem::remove(out);
    if (!reduced) {
        return std::nullopt;
    }
    return psnr(loadCorpusPicture(name), *reduced);
}

void printQualityTable() {
    std::printf("%-22s %14s %14s   %14s %14s\n", "picture", "ours 256", "IM 256", "ours 16",
                "IM 16");
    for (const std::string name :
         {"gradient_24.bmp", "photo_plasma_24.bmp", "photo_rose_24.bmp", "flat_logo_24.bmp"}) {
        const Picture source = loadCorpusPicture(name);
        // The 256 colour column goes through Bitmap, while the 16 colour column below decodes the
        // file again into a CxImage and reduces that in place to 4 bits.
        const Bitmap eight = convertBitmapDepth(Bitmap{source}, 8);
        CxImage image;
        decodeImageFromBytes(image, readFile(g_corpus / name), kImageFormatFromContent);
        decreaseImageBitDepth(image, 4, false);
        const auto im256 = imageMagickPsnr(name, 256);
        const auto im16 = imageMagickPsnr(name, 16);
        // A failed ImageMagick run is printed as nan and an exact match as inf, so one bad cell
        // does not stop the table.
        std::printf("%-22s %11.2f dB %11.2f dB   %11.2f dB %11.2f dB\n", name.c_str(),
                    psnr(source, eight.picture), im256.value_or(NAN), psnr(source, image.picture()),
                    im16.value_or(NAN));
    }
    std::printf("\n");
}

void decodeBmp24(benchmark::State& state) {
    // Read once outside the loop, so disk access is not timed. DoNotOptimize keeps the compiler
    // from dropping a decode whose result is not used.
    const ByteBuffer bytes = readFile(g_corpus / "photo_plasma_24.bmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeBmp(bytes));
    }
}
BENCHMARK(decodeBmp24)->Unit(benchmark::kMillisecond);

void decodeJpegQ75(benchmark::State& state) {
    const ByteBuffer bytes = readFile(g_corpus / "photo_q75.jpg");
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeJpeg(bytes));
    }
}
BENCHMARK(decodeJpegQ75)->Unit(benchmark::kMillisecond);

void reduceTo256Colours(benchmark::State& state) {
    // The conversion to Bitmap stays outside the loop; only the reduction is timed, with the same
    // call that fills the 256 colour column of the table.
    const Bitmap source{loadCorpusPicture("photo_plasma_24.bmp")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(convertBitmapDepth(source, 8));
    }
}
BENCHMARK(reduceTo256Colours)->Unit(benchmark::kMillisecond);

// Calls the reduction directly with 4 bits, which gives 2^4 = 16 colours, without the image object
// that the table goes through.
void reduceTo16AdaptiveColours(benchmark::State& state) {
    const Picture source = loadCorpusPicture("photo_plasma_24.bmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(reduceToAdaptivePalette(source, 4, false));
    }
}
BENCHMARK(reduceTo16AdaptiveColours)->Unit(benchmark::kMillisecond);

void reduceTo256ColoursDithered(benchmark::State& state) {
    const Picture source = loadCorpusPicture("photo_plasma_24.bmp");
    for (auto _ : state) {
        // The last argument turns dithering on, so this result is not one of those the table
        // scores.
        benchmark::DoNotOptimize(reduceToAdaptivePalette(source, 8, true));
    }
}
BENCHMARK(reduceTo256ColoursDithered)->Unit(benchmark::kMillisecond);

// The other way to 4 bits, through convertBitmapDepth instead of reduceToAdaptivePalette. The
// quality table does not cover it.
void mapOntoSixteenColourTable(benchmark::State& state) {
    const Bitmap source{loadCorpusPicture("photo_plasma_24.bmp")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(convertBitmapDepth(source, 4));
    }
}
BENCHMARK(mapOntoSixteenColourTable)->Unit(benchmark::kMillisecond);

void encodeBmp24(benchmark::State& state) {
    const Picture source = loadCorpusPicture("photo_plasma_24.bmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeBmp(source));
    }
}
BENCHMARK(encodeBmp24)->Unit(benchmark::kMillisecond);

void encodeJpegQ75(benchmark::State& state) {
    const Picture source = loadCorpusPicture("photo_plasma_24.bmp");
    for (auto _ : state) {
        // No quality is passed, so this times whatever setting encodeJpeg uses by itself.
        benchmark::DoNotOptimize(encodeJpeg(source));
    }
}
BENCHMARK(encodeJpegQ75)->Unit(benchmark::kMillisecond);

void encodePcx8(benchmark::State& state) {
    // Takes the 8 bit version of the picture, where the other two encoders are given the 24 bit
    // one.
    const Picture source = loadCorpusPicture("photo_plasma_8.bmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodePcx(source));
    }
}
BENCHMARK(encodePcx8)->Unit(benchmark::kMillisecond);

}  // namespace

// Settles the corpus folder first, then prints the table, then runs the benchmarks, as both of
// these read from that folder.
int main(int argc, char** argv) {
    std::vector<char*> rest;
    std::optional<std::filesystem::path> madeHere;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        // Matches only at the start of the argument. The prefix has 9 characters, so
        // --corpus=/data/c leaves /data/c. An empty value leaves g_corpus empty, and a corpus is
        // then made as if the option were absent.
        if (argument.rfind("--corpus=", 0) == 0) {
            g_corpus = argument.substr(9);
        } else {
            // Keeps the program name and the other flags for Google Benchmark, which would not
            // know --corpus.
            rest.push_back(argv[i]);
        }
    }
    if (g_corpus.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantor-imaging-corpus-XXXXXX").string();
        // mkdtemp writes the real folder name over the XXXXXX in place, so pattern afterwards
        // names the new folder and is handed to the script.
        if (mkdtemp(pattern.data()) == nullptr || !run({"bash", VANTOR_CORPUS_SCRIPT, pattern})) {
            std::fprintf(stderr, "cannot make the corpus with %s\n", VANTOR_CORPUS_SCRIPT);
            return 1;
        }
        g_corpus = pattern;
        // Marks the folder as made by this run. One given with --corpus is left alone at the end.
        madeHere = g_corpus;
    }
    printQualityTable();
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (madeHere) {
        std::filesystem::remove_all(*madeHere);
    }
    return 0;
}
