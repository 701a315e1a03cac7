/*
 * Fills the windows' callback tables with the handlers from replace/handlers, which keeps the
 * window code free of their names. The main window's table is filled by member name, the two About
 * tables by position.
 */
#include "app/wiring.h"

#include "replace/handlers/about_handlers.h"
#include "replace/handlers/execute.h"
#include "replace/handlers/main_window_handlers.h"
#include "replace/handlers/module_selection.h"
#include "replace/handlers/picture_selection.h"
#include "replace/handlers/rom_selection.h"

namespace vantor::app {

gui::MainWindowHandlers mainWindowHandlers() {
    gui::MainWindowHandlers h;
    h.onMainWindowCreated = onMainWindowCreated;
    h.onMainWindowDestroyed = onMainWindowDestroyed;
    h.onBiosPathBoxFocus = onBiosPathBoxFocus;
    h.onLogoPathBoxFocus = onLogoPathBoxFocus;
    h.onBlinkTimer = onBlinkTimer;
    h.onBrowseBiosClicked = onBrowseBiosClicked;
    h.onBrowseLogoClicked = onBrowseLogoClicked;
    h.onModuleSelected = onModuleSelected;
    h.onExecuteClicked = onExecuteClicked;
    h.onAboutClicked = onAboutClicked;
    return h;
}

// The order must match the members of the struct; swapping the two would exchange the pictures'
// actions.
gui::AboutWindowHandlers aboutWindowHandlers() {
    return {onMailPicturePressed, onSitePicturePressed};
}

gui::AboutContent aboutContent() {
    return {aboutProductText, contactMailAddress, contactWebAddress};
}

}  // namespace vantor::app
