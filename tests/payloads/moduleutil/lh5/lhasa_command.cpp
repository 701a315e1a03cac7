#include "lhasa_command.h"

#include "lzh_archive.h"
#include "support/test_files.h"

namespace vantor::lh5::testing {

bool lhasaInstalled() {
    // Without arguments it prints its usage; -1 means it could not be started at all.
    return vantor::testing::runTool({"lhasa"}) != -1;
}

LhasaVerdict decodeWithLhasa(Bytes stream, Bytes original) {
    const vantor::testing::TempFolder folder;
    const std::string archive = folder.file("logo.lzh");
    vantor::testing::writeBytes(archive, wrapInLzhArchive(stream, original, "LOGO.BMP"));
    LhasaVerdict verdict;
    verdict.testStatus = vantor::testing::runTool({"lhasa", "tq", archive});
    const std::string printed = folder.file("printed.bin");
    if (vantor::testing::runTool({"lhasa", "-pq", archive}, printed) == 0) {
        verdict.printed = vantor::testing::readBytes(printed);
    }
    return verdict;
}

}  // namespace vantor::lh5::testing
