// The "..." button of the ROM row: choosing, checking and listing a ROM image.
#pragma once

namespace vantor {

void onBrowseBiosClicked();

}  // namespace vantor
