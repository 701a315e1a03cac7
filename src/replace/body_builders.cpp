#include "replace/body_builders.h"

#include "common/shared_state.h"
#include "platform/system/files.h"
#include "replace/module_utility_driver.h"

namespace vantor {

// Matching the picture to the format of the logo already in the image is not part of this build
// yet: both builders take the picture as chosen, whatever the conversion box shows.

bool buildCompressedLogoBody() {
    installModuleUtility();
    if (!runReplaceCommand(g_logoName)) {
        return false;
    }
    runExtractCommand();
    return true;
}

bool buildRawLogoBody() {
    const ByteBuffer picture = readFile(workFilePath(g_logoName));
    writeFile(workFilePath(kBodyFile), picture);
    return true;
}

}  // namespace vantor
