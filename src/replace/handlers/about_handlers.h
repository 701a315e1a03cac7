// Handlers of the About button and the About window's two pictures.
#pragma once

#include "common/text.h"

namespace vantor {

// The maker's contact addresses, fixed when the program is built.
extern const Text contactMailAddress;
extern const Text contactWebAddress;
// The About window's product text: name and version, an empty line, the disclaimer.
extern const Text aboutProductText;

void onAboutClicked();
void onMailPicturePressed();
void onSitePicturePressed();

}  // namespace vantor
