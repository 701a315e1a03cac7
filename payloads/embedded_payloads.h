// The module utility and the template ROM as the program carries them: bytes built into it,
// written out unchanged before each use.
#pragma once

#include "common/text.h"

namespace vantor {

Bytes moduleToolPayload();
Bytes templateRomPayload();

}  // namespace vantor
