// Whether GDI+ has been started and not yet shut down; its image calls need it, as in GDI+.
#pragma once

namespace vantor::imaging {

bool isGdiplusRunning();

}  // namespace vantor::imaging
