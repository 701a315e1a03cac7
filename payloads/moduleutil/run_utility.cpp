#include "payloads/moduleutil/run_utility.h"

#include <cstdio>
#include <exception>
#include <new>

#include "payloads/moduleutil/command_line.h"
#include "payloads/moduleutil/file_access.h"
#include "payloads/moduleutil/module_operations.h"

namespace vantor::moduleutil {

namespace {

class Report {
  public:
    void error(const Text& line) {
        text_ += "Error: " + line + "\n";
        ++errors_;
    }
    void plain(std::string_view text) { text_ += text; }

    // Appends the summary to the collected text, so call it once, after the last error; one error
    // gives "0 Warning, 1 Error occurred." and exit code 1.
    RunResult finish() {
        char summary[96];
        std::snprintf(summary, sizeof summary, "%d Warning, %d Error occurred.\n", warnings_,
                      errors_);
        text_ += summary;
        return {text_, errors_ == 0 ? 0 : 1, warnings_, errors_};
    }

  private:
    Text text_;
    int warnings_ = 0;
    int errors_ = 0;
};

// Files are named by their role, never by their names: no text of the arguments or of the files
// may reach the output, where the caller looks for the summary line.
std::optional<ByteBuffer> readInput(const Text& path, const char* role, Report& report) {
    FileContent file = readInputFile(path);
    switch (file.failure) {
        case ReadFailure::none:
            return std::move(file.bytes);
        case ReadFailure::missing:
            report.error(Text(role) + " cannot be found.");
            break;
        case ReadFailure::notRegular:
            report.error(Text(role) + " is not a regular file.");
            break;
        case ReadFailure::tooLarge:
            report.error(Text(role) + " is too large.");
            break;
        case ReadFailure::unreadable:
            report.error(Text(role) + " cannot be read.");
            break;
    }
    return std::nullopt;
}

void execute(const Command& command, Report& report) {
    const std::optional<ByteBuffer> rom = readInput(command.romPath, "The ROM image", report);
    if (!rom) {
        return;
    }
    if (command.action == Action::extract) {
        const Outcome outcome =
            extractModule(*rom, command.typeId, command.unpack, command.headerOffset);
        if (!outcome.ok()) {
            report.error(outcome.error);
        } else if (!replaceFileContents(command.filePath, *outcome.bytes)) {
            report.error("The output file cannot be written.");
        }
        return;
    }
    const std::optional<ByteBuffer> content =
        readInput(command.filePath, "The picture file", report);
    if (!content) {
        return;
    }
    const Outcome outcome = replaceModule(*rom, command.typeId, *content);
    if (!outcome.ok()) {
        report.error(outcome.error);
    } else if (!replaceFileContents(command.romPath, *outcome.bytes)) {
        report.error("The ROM image cannot be written.");
    }
}

}  // namespace

RunResult runModuleUtility(std::span<const std::string_view> args) {
    Report report;
    const ParsedCommand parsed = parseCommandLine(args);
    if (!parsed.command) {
        report.error(parsed.error);
        report.plain(kUsageText);
        return report.finish();
    }
    try {
        execute(*parsed.command, report);
    } catch (const std::bad_alloc&) {
        report.error("Out of memory.");
    } catch (const std::exception&) {
        // Its text may quote a file name.
        report.error("Unexpected failure.");
    }
    return report.finish();
}

}  // namespace vantor::moduleutil
