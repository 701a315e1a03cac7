/*
 * Uses the carried utility as a compressor: a file is put into module 0E of the template ROM, and
 * the same module is then extracted as the new body. The steps communicate through files in the
 * work folder, so installModuleUtility must have run first. The user's ROM image is not touched by
 * these two commands.
 */
#include "replace/module_utility_driver.h"

#include <filesystem>

#include "common/shared_state.h"
#include "common/status_list.h"
#include "payloads/embedded_payloads.h"
#include "platform/system/command_line.h"
#include "platform/system/command_runner.h"
#include "platform/system/files.h"

namespace vantor {

void runHidden(const Text& commandLine) {
    // The command interpreter is needed because the replace command redirects its output with ">".
    runCommandLine("cmd /c " + commandLine);
}

void installModuleUtility() {
    const Text utility = workFilePath(kModuleUtilityFile);
    writeFile(utility, moduleToolPayload());
    std::error_code ignored;
    // The owner gets full rights, including execution; a failure to set them is ignored and does
    // not stop the installation.
    std::filesystem::permissions(utility, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
    writeFile(workFilePath(kTemplateRomFile), templateRomPayload());
    changeCurrentDirectory(g_workDir);
}

Text formReplaceCommandLine(const Text& fileName) {
    const bool fixedWorkFile = fileName == "TEMP.LOGO" || fileName == "Good.LG";
    return Text(kModuleUtilityFile) + " " + kTemplateRomFile + " /R 0E " +
           (fixedWorkFile ? fileName : quoteArgument(fileName)) + " >" + kReplaceOutputFile;
}

bool runReplaceCommand(const Text& fileName) {
    // The utility is run only from the work folder, never whatever else the name would find.
    if (changeCurrentDirectory(g_workDir)) {
        runHidden(formReplaceCommandLine(fileName));
    }
    const Text output = convertToText(readFile(workFilePath(kReplaceOutputFile)));
    // Success is judged by the utility's summary text, not by an exit code, so empty output or
    // even a single warning counts as failure.
    if (findText(output, "0 Warning, 0 Error occurred.", 1, true) < 0) {
        reportFailure("图片太大,无法替换 请修改图片后重试!");
        return false;
    }
    return true;
}

void runExtractCommand() {
    if (!changeCurrentDirectory(g_workDir)) {
        return;
    }
    runHidden(Text(kModuleUtilityFile) + " " + kTemplateRomFile + " /E 0E " + kBodyFile);
}

bool replaceAndExtract(const Text& fileName) {
    // After a failed replacement the template need not hold the new picture, so nothing is
    // extracted from it.
    if (!runReplaceCommand(fileName)) {
        return false;
    }
    runExtractCommand();
    return true;
}

}  // namespace vantor
