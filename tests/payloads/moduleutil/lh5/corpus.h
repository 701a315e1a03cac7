// The logo corpus, made once per build tree by the benchmark's corpus script (ImageMagick, netpbm).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantor::lh5::testing {

struct ReferenceSize {
    std::string file;
    std::size_t rawBytes;
    std::size_t referenceBytes;  // raw -lh5- stream of the reference encoder (LHa for UNIX)
};

// Names the file in test output.
void PrintTo(const ReferenceSize& entry, std::ostream* out);

// The fifteen corpus files with the reference encoder's stream sizes.
const std::vector<ReferenceSize>& referenceSizes();

// The folder holding the corpus, or nullopt when it cannot be made here.
std::optional<std::filesystem::path> logoCorpus();

}  // namespace vantor::lh5::testing
