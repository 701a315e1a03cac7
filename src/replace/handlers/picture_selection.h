// The "..." button of the picture row: choosing and measuring the new logo picture.
#pragma once

namespace vantor {

void onBrowseLogoClicked();

}  // namespace vantor
