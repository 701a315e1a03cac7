// A link that shows an address and opens its target when clicked, coloured as a link normally,
// while the mouse is over it, and after it has been opened.
#pragma once

#include <QLabel>
#include <cstdint>
#include <functional>

class HyperlinkBox : public QLabel {
    Q_OBJECT
  public:
    // Link colours as 0x00BBGGRR.
    static constexpr std::uint32_t kNormalColour = 0xFF0000;
    static constexpr std::uint32_t kHoverColour = 0xFF9933;
    static constexpr std::uint32_t kVisitedColour = 0x000080;

    explicit HyperlinkBox(QWidget* parent = nullptr);

    void setLink(const QString& shown, const QString& target,
                 std::function<void(const QString&)> open);
    QString target() const { return target_; }
    std::uint32_t linkColour() const { return colour_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void applyColour(std::uint32_t colour);

    QString target_;
    std::function<void(const QString&)> open_;
    bool visited_ = false;
    std::uint32_t colour_ = kNormalColour;
};
