#include "lhasa_command.h"

#include "child_process.h"
#include "lzh_archive.h"
#include "temp_folder.h"

namespace vantor::lh5::testing {

LhasaVerdict decodeWithLhasa(Bytes stream, Bytes original) {
    TempFolder folder;
    const auto archive = folder.path() / "logo.lzh";
    writeFile(archive, wrapInLzhArchive(stream, original, "LOGO.BMP"));
    LhasaVerdict verdict;
    verdict.testStatus = runProgram({"lhasa", "tq", archive.string()}, folder.path() / "test.txt");
    const auto printed = folder.path() / "printed.bin";
    if (runProgram({"lhasa", "-pq", archive.string()}, printed) == 0) {
        verdict.printed = readFile(printed);
    }
    return verdict;
}

}  // namespace vantor::lh5::testing
