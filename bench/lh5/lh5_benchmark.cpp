// Per corpus file: our stream size, the reference encoder's, their ratio, and MB/s of input.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lh5/lh5.h"

namespace {

struct CorpusFile {
    const char* name;
    std::size_t rawBytes;
    std::size_t referenceBytes;  // raw -lh5- stream of LHa for UNIX 1.14i (hash chains 256 deep)
};

constexpr CorpusFile kCorpus[] = {
    {"banner_ramp_4.bmp", 25718, 7605},     {"banner_text_4.bmp", 25718, 1786},
    {"dark_logo_4.bmp", 153718, 909},       {"dark_logo_8.bmp", 308278, 2053},
    {"flat_logo_24.bmp", 921654, 9885},     {"flat_logo_4.bmp", 153718, 3486},
    {"flat_logo_8.bmp", 308278, 5303},      {"gradient_24.bmp", 921654, 183542},
    {"gradient_8.bmp", 308278, 88993},      {"photo_plasma_24.bmp", 921654, 776468},
    {"photo_plasma_8.bmp", 308278, 162459}, {"photo_plasma_8.pcx", 305642, 171008},
    {"photo_q75.jpg", 21635, 21364},        {"photo_q95.jpg", 88088, 88135},
    {"photo_rose_24.bmp", 921654, 535577},
};

namespace fs = std::filesystem;

bool corpusComplete(const fs::path& folder) {
    for (const CorpusFile& file : kCorpus) {
        std::error_code error;
        if (fs::file_size(folder / file.name, error) != file.rawBytes || error) {
            return false;
        }
    }
    return true;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Runs the corpus script into the build tree unless an earlier run made it already.
bool makeCorpus(const fs::path& folder, std::string& why) {
    if (corpusComplete(folder)) {
        return true;
    }
    if (!onPath("convert") || !onPath("identify")) {
        why = "ImageMagick (convert, identify) is not installed";
        return false;
    }
    const fs::path partial = folder.string() + ".partial";
    std::error_code error;
    fs::remove_all(partial, error);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
        (void)quiet;
        execlp("bash", "bash", VANTOR_LH5_CORPUS_SCRIPT, partial.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || !corpusComplete(partial)) {
        fs::remove_all(partial, error);
        why = "the corpus script failed (it needs ImageMagick, netpbm and the DejaVu fonts)";
        return false;
    }
    fs::remove_all(folder, error);
    fs::rename(partial, folder, error);
    return corpusComplete(folder);
}

vantor::ByteBuffer readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return vantor::ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setSizeCounters(benchmark::State& state, std::size_t raw, std::size_t ours,
                     std::size_t reference) {
    state.counters["ours"] = static_cast<double>(ours);
    state.counters["reference"] = static_cast<double>(reference);
    state.counters["ratio"] = static_cast<double>(ours) / static_cast<double>(reference);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(raw) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void compressFile(benchmark::State& state, const vantor::ByteBuffer* input, std::size_t reference) {
    std::size_t ours = 0;
    for (auto _ : state) {
        const vantor::ByteBuffer stream = vantor::lh5::compressLh5(*input);
        ours = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    setSizeCounters(state, input->size(), ours, reference);
}

void compressCorpus(benchmark::State& state, const std::vector<vantor::ByteBuffer>* inputs) {
    std::size_t ours = 0;
    std::size_t raw = 0;
    std::size_t reference = 0;
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        raw += (*inputs)[i].size();
        reference += kCorpus[i].referenceBytes;
    }
    for (auto _ : state) {
        ours = 0;
        for (const vantor::ByteBuffer& input : *inputs) {
            ours += vantor::lh5::compressLh5(input).size();
        }
    }
    setSizeCounters(state, raw, ours, reference);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path folder = VANTOR_LH5_CORPUS_DIR;
    std::string why;
    if (!makeCorpus(folder, why)) {
        std::printf("lh5 benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    static std::vector<vantor::ByteBuffer> inputs;
    for (const CorpusFile& file : kCorpus) {
        inputs.push_back(readFile(folder / file.name));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Wall time: the encoder spreads its work over threads.
        benchmark::RegisterBenchmark(kCorpus[i].name, compressFile, &inputs[i],
                                     kCorpus[i].referenceBytes)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("whole_corpus", compressCorpus, &inputs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
