#include "default_pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "picture/grfx_encoder.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/picture.h"

namespace vantor::templaterom {

namespace {

constexpr int kLogoWidth = 640;
constexpr int kLogoHeight = 480;
constexpr int kSmallWidth = 640;
constexpr int kSmallHeight = 80;

struct Point {
    std::int64_t x;
    std::int64_t y;
};

// Square root rounded down, found one result bit at a time from the highest. For n = 10, bit 4
// leaves n = 6 and r = 4, then bit 1 leaves n = 1 and r = 3, the result. The start at 2^40 covers
// n below 2^42; a negative n gives 0.
std::int64_t isqrt(std::int64_t n) {
    std::int64_t r = 0;
    for (std::int64_t bit = std::int64_t{1} << 40; bit != 0; bit >>= 2) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// Distance in pixels from p to the segment a-b, in integers only so that every platform agrees.
std::int64_t distanceToSegment(Point p, Point a, Point b) {
    const std::int64_t dx = b.x - a.x;
    const std::int64_t dy = b.y - a.y;
    // Used as a divisor below, so a and b must differ.
    const std::int64_t lengthSquared = dx * dx + dy * dy;
    std::int64_t t = (p.x - a.x) * dx + (p.y - a.y) * dy;
    // Clamping keeps the closest point on the segment; beyond an end the distance is measured to
    // that end, which rounds the ends of the strokes.
    t = std::clamp<std::int64_t>(t, 0, lengthSquared);
    // Closest point a + (b - a) * t / lengthSquared, kept in 1/lengthSquared units.
    const std::int64_t cx = a.x * lengthSquared + dx * t;
    const std::int64_t cy = a.y * lengthSquared + dy * t;
    // Both divisions truncate toward zero, so the distance comes out slightly short: from
    // (320,110) to the left stroke, ex = 98 and ey = -45 give 107, where the exact value is nearly
    // 109.
    const std::int64_t ex = (p.x * lengthSquared - cx) / lengthSquared;
    const std::int64_t ey = (p.y * lengthSquared - cy) / lengthSquared;
    return isqrt(ex * ex + ey * ey);
}

// The colour of a 6-bit-per-component GRFX palette entry as a BMP colour table keeps it: the
// GRFX encoder takes the top six bits back.
imaging::Rgb fromSixBits(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r << 2), static_cast<std::uint8_t>(g << 2),
            static_cast<std::uint8_t>(b << 2)};
}

imaging::Picture blankPicture(int width, int height, int bits) {
    std::optional<imaging::Picture> picture = imaging::makeIndexedPicture(width, height, bits);
    if (!picture) {
        throw std::logic_error("template picture size refused");
    }
    return std::move(*picture);
}

}  // namespace

ByteBuffer drawDefaultLogoBmp() {
    imaging::Picture logo = blankPicture(kLogoWidth, kLogoHeight, 8);
    // Entries 0-127: a night-blue ramp for the background; 128-255: blue to white for the mark.
    for (int i = 0; i < 256; ++i) {
        int r;
        int g;
        int b;
        if (i < 128) {
            r = 8 + i / 8;
            g = 16 + i / 3;
            b = 48 + i * 3 / 4;
        } else {
            const int k = i - 128;
            r = 40 + k * 215 / 127;
            g = 90 + k * 165 / 127;
            b = 200 + k * 55 / 127;
        }
        logo.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(r),
                                                     static_cast<std::uint8_t>(g),
                                                     static_cast<std::uint8_t>(b)};
    }
    // A "V" of two strokes with a ring around it.
    const Point left{200, 110};
    const Point right{440, 110};
    const Point tip{320, 370};
    const Point centre{320, 240};
    constexpr std::int64_t kStroke = 26;
    constexpr std::int64_t kRing = 200;
    constexpr std::int64_t kRingWidth = 6;
    for (int row = 0; row < kLogoHeight; ++row) {
        for (int x = 0; x < kLogoWidth; ++x) {
            const Point p{x, row};
            int index = row * 128 / kLogoHeight;
            const std::int64_t v =
                std::min(distanceToSegment(p, left, tip), distanceToSegment(p, right, tip));
            const std::int64_t dx = p.x - centre.x;
            const std::int64_t dy = p.y - centre.y;
            const std::int64_t ring = isqrt(dx * dx + dy * dy) - kRing;
            if (v < kStroke) {
                index = 255 - static_cast<int>(v * 96 / kStroke);
            } else if (ring > -kRingWidth && ring < kRingWidth) {
                index = 128 + 60 - static_cast<int>((ring < 0 ? -ring : ring) * 8);
            }
            logo.indices[static_cast<std::size_t>(row) * kLogoWidth + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(index);
        }
    }
    return imaging::encodeBmp(logo);
}

ByteBuffer drawSmallLogoGrfx() {
    imaging::Picture small = blankPicture(kSmallWidth, kSmallHeight, 4);
    // 16 colours, 6 bits per component: black, then a blue-to-white ramp.
    for (int k = 1; k < 16; ++k) {
        small.palette[static_cast<std::size_t>(k)] = fromSixBits(k * 4 - 1, 16 + k * 3, 63);
    }
    // A band that brightens to the right, with a chevron at the left end.
    for (int y = 0; y < kSmallHeight; ++y) {
        for (int x = 0; x < kSmallWidth; ++x) {
            int colour = 0;
            if (y >= 30 && y < 50) {
                colour = 1 + x * 14 / kSmallWidth;
            }
            const int arm = y < 40 ? y : 79 - y;
            if (x >= 20 + arm && x < 36 + arm) {
                colour = 15;
            }
            small.indices[static_cast<std::size_t>(y) * kSmallWidth + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(colour);
        }
    }
    ByteBuffer grfx = encodeBmp4ToGrfx(imaging::encodeBmp(small));
    if (grfx.empty()) {
        throw std::logic_error("template small logo not encoded");
    }
    return grfx;
}

}  // namespace vantor::templaterom
