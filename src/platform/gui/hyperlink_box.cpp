/*
 * A label that acts as a link: it passes its target to a callback on a left press and shows its
 * state by colour. The hover colour wins while the pointer is inside; on leaving, the visited flag
 * picks the colour.
 */
#include "platform/gui/hyperlink_box.h"

#include <QMouseEvent>

#include "platform/gui/colours.h"

HyperlinkBox::HyperlinkBox(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    applyColour(kNormalColour);
}

void HyperlinkBox::setLink(const QString& shown, const QString& target,
                           std::function<void(const QString&)> open) {
    setText(shown);
    target_ = target;
    open_ = std::move(open);
}

void HyperlinkBox::enterEvent(QEnterEvent* event) {
    applyColour(kHoverColour);
    QLabel::enterEvent(event);
}

void HyperlinkBox::leaveEvent(QEvent* event) {
    applyColour(visited_ ? kVisitedColour : kNormalColour);
    QLabel::leaveEvent(event);
}

void HyperlinkBox::mousePressEvent(QMouseEvent* event) {
    // Until setLink has supplied a callback, a press opens nothing and does not mark the link as
    // visited.
    if (event->button() == Qt::LeftButton && open_) {
        open_(target_);
        visited_ = true;
        // The pointer is normally still inside after a press, so the visited colour usually
        // appears only when it leaves.
        applyColour(underMouse() ? kHoverColour : kVisitedColour);
    }
    QLabel::mousePressEvent(event);
}

void HyperlinkBox::applyColour(std::uint32_t colour) {
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colourFromBgr(colour));
    setPalette(p);
}
