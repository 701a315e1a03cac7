// The module choice in the combo box: the module whose body Execute replaces.
#pragma once

namespace vantor {

void onModuleSelected();

}  // namespace vantor
