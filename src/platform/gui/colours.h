// Colours as the handlers give them: 0x00BBGGRR.
#pragma once

#include <QColor>
#include <cstdint>

inline QColor colourFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}
