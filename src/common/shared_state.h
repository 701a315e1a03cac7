// The values that the handlers share. Each lives until the next choice replaces it or the window
// closes; all are empty or 0 when the program starts.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace vantor {

inline std::uintptr_t g_gdiplusToken = 0;
inline Text g_programDir;           // the program's folder, no trailing separator
inline Text g_workDir;              // the work folder "LOGO_TMP", no trailing separator
inline Text g_biosName;             // the chosen ROM file's name without its folder
inline Text g_logoName;             // the chosen picture's name without its folder
inline ByteBuffer g_biosImage;      // the ROM image's work copy, read whole
inline Text g_moduleId;             // the chosen module's type as two upper-case hex digits
inline int g_moduleHeaderPos = 0;   // 1-based position of the chosen module's header
inline int g_defaultModuleRow = 0;  // the row of the last module 0E; 666 for none
inline std::int32_t g_romBase = 0;  // real-mode base of the image: 1 MiB minus its length

// The path of a file in the work folder; the empty text (which names no file) when there is no
// work folder, so that nothing is ever read or written at the top of the file system instead.
inline Text workFilePath(const Text& name) {
    return g_workDir.empty() ? Text() : g_workDir + "/" + name;
}

// The user's work copies keep their file names, each in a folder of its own inside the work
// folder, so that no fixed work-file name (the utility, the template, TEMP.TXT, LOGO_OLD.UK, ...)
// can ever name the same file as one of them, whatever the user's file is called.
inline constexpr const char* kRomCopyFolder = "BIOS";
inline constexpr const char* kPictureCopyFolder = "LOGO";

// The work copies as the utility's command lines name them: relative to the work folder.
inline Text romWorkCopyName() {
    return Text(kRomCopyFolder) + "/" + g_biosName;
}
inline Text pictureWorkCopyName() {
    return Text(kPictureCopyFolder) + "/" + g_logoName;
}

// Back to the values at start, for a fresh window in the same process.
inline void resetSharedState() {
    g_gdiplusToken = 0;
    g_programDir.clear();
    g_workDir.clear();
    g_biosName.clear();
    g_logoName.clear();
    g_biosImage.clear();
    g_moduleId.clear();
    g_moduleHeaderPos = 0;
    g_defaultModuleRow = 0;
    g_romBase = 0;
}

}  // namespace vantor
