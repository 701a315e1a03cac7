// Vantor: replaces the boot logo of AMIBIOS8 ROM images.
#include <QApplication>

#include "app/wiring.h"
#include "common/platform_ui.h"
#include "platform/gui/handler_dispatch.h"
#include "platform/gui/interaction.h"
#include "platform/gui/qt_platform_ui.h"
#include "platform/system/files.h"
#include "platform/system/folders.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    vantor::gui::useDefaultGuiFont();
    vantor::changeCurrentDirectory(vantor::getProgramDirectory());

    vantor::gui::QtInteraction interaction;
    vantor::gui::setFatalErrorInteraction(&interaction);

    // The window deletes itself when closed; its being-destroyed event then runs, and the loop
    // ends because no window is left.
    auto* window = new vantor::gui::MainWindow(vantor::app::mainWindowHandlers());
    window->setAttribute(Qt::WA_DeleteOnClose);
    vantor::gui::QtPlatformUi platform(*window, interaction, vantor::app::aboutWindowHandlers(),
                                       vantor::app::aboutContent());
    vantor::setUi(&platform);

    window->raiseCreatedEvent();
    window->show();
    const int status = QApplication::exec();
    vantor::setUi(nullptr);
    return status;
}
