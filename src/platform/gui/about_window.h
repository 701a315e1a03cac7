// The About window, built from its stored layout: the product text, two link pictures and two
// hyperlink boxes.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "common/text.h"

namespace Ui {
class AboutWindow;
}

namespace vantor::gui {

struct AboutWindowHandlers {
    std::function<void()> onMailPicturePressed;
    std::function<void()> onSitePicturePressed;
};

struct AboutContent {
    Text productText;  // lines separated by CR LF
    Text mailAddress;  // shown in upper case, opened as "mailto:" + address
    Text webAddress;   // scheme, host and a closing "/"; the box shows the host alone
};

// The host name of a web address such as "http://www.example.com/".
Text hostOfWebAddress(const Text& webAddress);

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kOuterWidth = 380;
    static constexpr int kOuterHeight = 250;

    AboutWindow(AboutWindowHandlers handlers, const AboutContent& content,
                std::function<void(const Text&)> openWithShell);
    ~AboutWindow() override;

    Ui::AboutWindow& units() { return *ui_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::unique_ptr<Ui::AboutWindow> ui_;
    AboutWindowHandlers handlers_;
};

}  // namespace vantor::gui
