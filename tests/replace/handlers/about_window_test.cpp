// The About window: modal over the main window, its layout, and the two pictures that open links.
#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "common/unit_names.h"
#include "platform/gui/about_window.h"
#include "platform/gui/hyperlink_box.h"
#include "platform/gui/picture_box.h"
#include "replace/handlers/about_handlers.h"
#include "ui_about_window.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

// Each test gets a freshly started main window, and the tests act on the About window through
// withAboutWindowOpen.
class AboutWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { harness.start(); }

    // Clicks 关于, runs the check while the window is open, then closes it.
    void withAboutWindowOpen(const std::function<void(gui::AboutWindow&)>& check) {
        bool ran = false;
        // The timer has to be set before the click, because the click does not return while the
        // modal window is open. The check therefore runs inside the window's own event loop.
        QTimer::singleShot(50, [&] {
            auto* about = harness.platform().aboutWindow();
            // If no window has opened, ran stays false and the test fails below instead of using a
            // null pointer.
            if (about != nullptr) {
                ran = true;
                check(*about);
                // Closing the window ends its event loop and lets the mouseClick below return.
                about->close();
            }
        });
        QTest::mouseClick(harness.units().关于, Qt::LeftButton);
        EXPECT_TRUE(ran) << "the About window did not open";
        EXPECT_EQ(harness.platform().aboutWindow(), nullptr) << "closing it ends the click";
    }

    WindowHarness harness;
};

TEST_F(AboutWindowTest, OpensModalWithItsLayoutBeforeAnyRomIsChosen) {
    withAboutWindowOpen([&](gui::AboutWindow& about) {
        EXPECT_EQ(QApplication::activeModalWidget(), &about);
        EXPECT_TRUE(about.isModal());
        // The window blocks the main window by being modal, although it is not its child.
        EXPECT_EQ(about.parentWidget(), nullptr);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("关于Vantor"));
        // The frame size includes the border and title bar, so pending window events are handled
        // before it is measured.
        processEvents(20);
        EXPECT_EQ(about.frameGeometry().size(), QSize(380, 250));
        EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);

        auto& u = about.units();
        EXPECT_EQ(u.图片框2->geometry(), QRect(48, 24, 55, 55));
        EXPECT_EQ(u.图片框1->geometry(), QRect(152, 24, 172, 55));
        EXPECT_EQ(u.超级链接框1->geometry(), QRect(33, 84, 85, 16));
        EXPECT_EQ(u.超级链接框2->geometry(), QRect(152, 84, 172, 16));
        EXPECT_EQ(u.分组框1->geometry(), QRect(15, 114, 344, 98));
        // This position counts from the corner of the group box, its parent, and not from the
        // window: (16, 22) inside a box at (15, 114) is (31, 136) in the window.
        EXPECT_EQ(u.透明标签2->geometry(), QRect(16, 22, 312, 64));
        EXPECT_EQ(u.透明标签2->parentWidget(), u.分组框1);
        EXPECT_EQ(u.分组框1->title(), QStringLiteral("关于本软件"));

        const QImage mail = u.图片框2->pixmap().toImage();
        EXPECT_EQ(mail.size(), QSize(55, 55));
        EXPECT_TRUE(mail.hasAlphaChannel());
        EXPECT_EQ(u.图片框1->pixmap().size(), QSize(172, 55));
        EXPECT_EQ(u.图片框1->cursor().shape(), Qt::PointingHandCursor);

        // The label has plain line feeds where the product text has CR LF; the last check of this
        // test looks at the text itself.
        EXPECT_TRUE(u.透明标签2->text().startsWith(QStringLiteral("Vantor V1.91\n\n    ")));
        EXPECT_TRUE(u.透明标签2->wordWrap());
        // The address is shown in capitals, while the target opened by a click keeps its own case.
        EXPECT_EQ(u.超级链接框1->text(), QString::fromStdString(contactMailAddress).toUpper());
        EXPECT_EQ(u.超级链接框2->text(), QStringLiteral("www.example.com"));
        EXPECT_EQ(u.超级链接框1->linkColour(), HyperlinkBox::kNormalColour);
    });
    // "Vantor V1.91" has 12 bytes and the two line ends have 4, which makes the 16 compared.
    EXPECT_EQ(aboutProductText.substr(0, 16), "Vantor V1.91\r\n\r\n");
}

TEST_F(AboutWindowTest, PicturesAndLinksOpenTheirTargetsAndLeaveTheWindowOpen) {
    withAboutWindowOpen([&](gui::AboutWindow& about) {
        auto& u = about.units();
        QTest::mouseClick(u.图片框2, Qt::LeftButton);
        QTest::mouseClick(u.图片框1, Qt::LeftButton);
        QTest::mouseClick(u.图片框2, Qt::LeftButton);
        QTest::mouseClick(u.图片框1, Qt::RightButton);  // only the left button opens
        EXPECT_TRUE(about.isVisible());
        QTest::mouseClick(u.超级链接框1, Qt::LeftButton);
        EXPECT_TRUE(about.isVisible());
        // A click on the link changes its colour, which the second opening below relies on.
        EXPECT_NE(u.超级链接框1->linkColour(), HyperlinkBox::kNormalColour);
    });
    const Text mail = "mailto:" + contactMailAddress;
    // Five clicks give four targets in the order of the clicks: the right click adds none, and the
    // last mail address comes from the link.
    EXPECT_EQ(harness.person().openedTargets,
              (std::vector<Text>{mail, contactWebAddress, mail, mail}));
    EXPECT_NE(contactMailAddress.find("example"), Text::npos) << "a reserved example domain";

    // A second opening starts afresh, the links in their normal colour.
    withAboutWindowOpen([&](gui::AboutWindow& about) {
        EXPECT_EQ(about.units().超级链接框1->linkColour(), HyperlinkBox::kNormalColour);
    });
    // The visit to the About window leaves the main window as it was: a ROM can be browsed for,
    // and nothing can be executed yet.
    EXPECT_TRUE(harness.units().BIOS浏览->isEnabled());
    EXPECT_FALSE(harness.units().执行->isEnabled());
}

TEST(WebAddressHost, IsTheNameBetweenSchemeAndPath) {
    EXPECT_EQ(gui::hostOfWebAddress("http://www.example.com/"), "www.example.com");
    // The port is dropped together with the path.
    EXPECT_EQ(gui::hostOfWebAddress("https://example.org:8080/x"), "example.org");
    // Without a scheme the name starts at the first byte.
    EXPECT_EQ(gui::hostOfWebAddress("example.net"), "example.net");
}

}  // namespace
}  // namespace vantor::testing
