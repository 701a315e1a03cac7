/*
 * Passes the About clicks on to the platform UI; the mail address gets a "mailto:" prefix so that
 * the shell treats it as mail, not as a file.
 */
#include "replace/handlers/about_handlers.h"

#include "common/platform_ui.h"

namespace vantor {

const Text contactMailAddress = VANTOR_CONTACT_MAIL;
const Text contactWebAddress = VANTOR_CONTACT_WEB;
const Text aboutProductText =
    "Vantor V1.91\r\n\r\n"
    "    本工具只用于技术研究和测试,请在24小时内将其删除。使用本工具所产生的一切后果,均由使用者"
    "自行承担。";

void onAboutClicked() {
    ui().showAboutWindow();
}

void onMailPicturePressed() {
    ui().openWithShell("mailto:" + contactMailAddress);
}

void onSitePicturePressed() {
    ui().openWithShell(contactWebAddress);
}

}  // namespace vantor
