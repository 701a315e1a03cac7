// The builders of a new logo module body. Each returns true once the body is in the work folder's
// LOGO.BM_, and false after it has reported why not (no LOGO.BM_ is left then).
#pragma once

namespace vantor {

// For a module stored compressed: the picture's work copy compressed through the module utility.
bool buildCompressedLogoBody();
// For a module stored uncompressed: the picture's bytes as they are.
bool buildRawLogoBody();
// For the small logo of module 1A: the picture as a 16-colour GRFX picture, compressed through
// the module utility.
bool buildSmallLogoBody();

}  // namespace vantor
