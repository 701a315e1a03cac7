// File and process helpers every test shares: a fresh temporary folder that goes away with
// everything in it, whole-file reads and writes that do not go through the code under test, and
// programs run as child processes without a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"

namespace vantor::testing {

// A fresh folder under the system temp folder (TMPDIR when set), absolute and without links in
// its path. It is removed with everything in it, also when tests took permissions away.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    Text file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The whole file; empty when it cannot be read.
ByteBuffer readBytes(const std::filesystem::path& file);
// Replaces the file with data; throws when that fails.
void writeBytes(const std::filesystem::path& file, Bytes data);

// Runs the program (arguments[0], looked up on PATH) with the arguments, no shell in between; its
// standard output goes to stdoutPath when one is given, else to /dev/null, and its error output to
// stderrPath when one is given, else where the test's own goes. Returns the exit status, or -1
// when it could not be started or did not exit normally.
int runTool(const std::vector<std::string>& arguments, const std::string& stdoutPath = {},
            const std::string& stderrPath = {});

struct ChildResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output;
};

// Runs the program at that path (no PATH lookup, no shell) with the arguments in folder, its
// standard output captured; throws when it cannot be started.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& folder);

}  // namespace vantor::testing
