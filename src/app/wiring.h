// Binds the windows' events to the handlers and gives the About window its content.
#pragma once

#include "platform/gui/about_window.h"
#include "platform/gui/main_window.h"

namespace vantor::app {

gui::MainWindowHandlers mainWindowHandlers();
gui::AboutWindowHandlers aboutWindowHandlers();
gui::AboutContent aboutContent();

}  // namespace vantor::app
