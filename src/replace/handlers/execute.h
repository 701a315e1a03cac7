// The "执行" button: builds the new body, checks it against the module, patches a copy of the image
// with a verified and corrected checksum, and writes the output image and the log.
#pragma once

namespace vantor {

void onExecuteClicked();

}  // namespace vantor
