// Bringing the new picture to the format of the logo that the chosen module holds now, before it
// becomes the module's body.
#pragma once

#include "common/text.h"

namespace vantor {

enum class BodyStorage { compressed, uncompressed };

// The utility's extract command for the logo of the chosen module: the ROM image's work copy
// quoted, the chosen id, LOGO_OLD.UK, unpacked, and the header's position.
Text formExtractCurrentLogoCommandLine();
// Takes the logo of the chosen module out of the ROM image's work copy, uncompressed, as
// LOGO_OLD.UK in the work folder.
void extractCurrentLogo();

// The matching road of both full-screen builders: true once the new body is in LOGO.BM_ (or the
// extract command has run, for a compressed module); false after a reported failure.
bool buildFormatMatchedBody(BodyStorage storage);

}  // namespace vantor
