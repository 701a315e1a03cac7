// Per corpus file: our stream size, the reference encoder's, their ratio, and MB/s of input.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

#include "corpus.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/test_files.h"

namespace {

using vantor::lh5::testing::ReferenceSize;
using vantor::lh5::testing::referenceSizes;

// Sizes are in bytes. A ratio below 1 means our stream is smaller than the reference; the
// reference size must not be zero.
void setSizeCounters(benchmark::State& state, std::size_t raw, std::size_t ours,
                     std::size_t reference) {
    state.counters["ours"] = static_cast<double>(ours);
    state.counters["reference"] = static_cast<double>(reference);
    state.counters["ratio"] = static_cast<double>(ours) / static_cast<double>(reference);
    // The library multiplies this by the iterations and divides by the time: an input of 2,000,000
    // bytes counts as 2.0, and 10 rounds in 0.1 s give 200 MB/s.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(raw) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// The input is passed by pointer and read when the benchmark runs, so it must outlive the
// registration in main.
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
        // Relies on inputs having the order of referenceSizes(), which main ensures by filling one
        // from the other.
        reference += referenceSizes()[i].referenceBytes;
    }
    for (auto _ : state) {
        // Starts again each round, so the counter shows the size of one pass and not the sum of
        // all rounds.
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
    const auto folder = vantor::lh5::testing::logoCorpus();
    if (!folder) {
        std::printf(
            "lh5 benchmark skipped: the corpus could not be made (it needs ImageMagick, netpbm "
            "and the DejaVu fonts)\n");
        // A corpus that cannot be made counts as a skip, not as a failure, hence status 0.
        return 0;
    }
    static std::vector<vantor::ByteBuffer> inputs;
    for (const ReferenceSize& file : referenceSizes()) {
        inputs.push_back(vantor::testing::readBytes(*folder / file.file));
    }
    // Registration waits until inputs is full, because it stores pointers to the elements and a
    // growing vector would move them.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Wall time: the encoder spreads its work over threads.
        benchmark::RegisterBenchmark(referenceSizes()[i].file.c_str(), compressFile, &inputs[i],
                                     referenceSizes()[i].referenceBytes)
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
