// Drives the module utility that the program carries: it is written into the work folder with the
// template ROM, puts a file into module 0E of the template stored compressed, and extracts the
// compressed body again.
#pragma once

#include "common/text.h"

namespace vantor {

inline constexpr const char* kModuleUtilityFile = "AMIMMWIN.EXE";
inline constexpr const char* kTemplateRomFile = "SPACE.ROM";
inline constexpr const char* kReplaceOutputFile = "TEMP.TXT";
inline constexpr const char* kBodyFile = "LOGO.BM_";

// Runs "cmd /c " + the command line hidden and waits, without a time limit, until it has ended.
void runHidden(const Text& commandLine);
// Writes the utility and the template ROM afresh into the work folder and makes it current.
void installModuleUtility();
// The replace command line for a file of the work folder: the two fixed work files stand bare,
// any other name (the user's) is quoted so that it reaches the utility as one argument.
Text formReplaceCommandLine(const Text& fileName);
// Replaces module 0E of the template with the file; true when the utility reported no warning and
// no error, otherwise the failure has been reported.
bool runReplaceCommand(const Text& fileName);
// Extracts module 0E of the template, compressed, as LOGO.BM_.
void runExtractCommand();
// The replace command for the file, then, when the utility reported no failure, the extract.
bool replaceAndExtract(const Text& fileName);

}  // namespace vantor
