/*
 * Provides the corpus folder and the table of sizes that decides whether it is complete.
 * logoCorpus() returns a complete folder at once; otherwise it runs the script into a folder named
 * after the process, checks the result and renames it into place. Failures end in nullopt rather
 * than an exception from the file calls, so tests can skip.
 */
#include "corpus.h"

#include <unistd.h>

#include "support/test_files.h"

namespace vantor::lh5::testing {

void PrintTo(const ReferenceSize& entry, std::ostream* out) {
    *out << entry.file;
}

const std::vector<ReferenceSize>& referenceSizes() {
    // The reference may be larger than the raw file: photo_q95.jpg grows from 88088 to 88135
    // bytes.
    static const std::vector<ReferenceSize> sizes = {
        {"banner_ramp_4.bmp", 25718, 7605},     {"banner_text_4.bmp", 25718, 1786},
        {"dark_logo_4.bmp", 153718, 909},       {"dark_logo_8.bmp", 308278, 2053},
        {"flat_logo_24.bmp", 921654, 9885},     {"flat_logo_4.bmp", 153718, 3486},
        {"flat_logo_8.bmp", 308278, 5303},      {"gradient_24.bmp", 921654, 183542},
        {"gradient_8.bmp", 308278, 88993},      {"photo_plasma_24.bmp", 921654, 776468},
        {"photo_plasma_8.bmp", 308278, 162459}, {"photo_plasma_8.pcx", 305642, 171008},
        {"photo_q75.jpg", 21635, 21364},        {"photo_q95.jpg", 88088, 88135},
        {"photo_rose_24.bmp", 921654, 535577},
    };
    return sizes;
}

namespace {

bool complete(const std::filesystem::path& folder) {
    for (const ReferenceSize& entry : referenceSizes()) {
        std::error_code error;
        // With an error code file_size does not throw; a missing file just counts as incomplete.
        // Only sizes are compared, not contents.
        if (std::filesystem::file_size(folder / entry.file, error) != entry.rawBytes || error) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> logoCorpus() {
    const std::filesystem::path folder = VANTOR_LH5_CORPUS_DIR;
    if (complete(folder)) {
        return folder;
    }
    // Made beside the final folder and renamed into place, so test processes running at the
    // same time never see half a corpus.
    const std::filesystem::path partial =
        folder.parent_path() /
        (folder.filename().string() + ".partial-" + std::to_string(getpid()));
    std::error_code error;
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(partial, error);
    const int status =
        vantor::testing::runTool({"bash", VANTOR_LH5_CORPUS_SCRIPT, partial.string()});
    if (status != 0 || !complete(partial)) {
        std::filesystem::remove_all(partial, error);
        // Another process may have finished the corpus meanwhile, so its folder is still accepted.
        return complete(folder) ? std::optional(folder) : std::nullopt;
    }
    // Fails when a filled folder is already there; the copy made here is then dropped and the
    // other one used.
    std::filesystem::rename(partial, folder, error);
    std::filesystem::remove_all(partial, error);  // another process was first
    return complete(folder) ? std::optional(folder) : std::nullopt;
}

}  // namespace vantor::lh5::testing
