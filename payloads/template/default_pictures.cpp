/*
 * Computes two pictures pixel by pixel and appends them to byte buffers in their file layouts. For
 * the large one, putBmpHeaders lays down the headers and a zeroed palette, the palette is filled
 * in place, and the pixels follow; distanceToSegment and isqrt decide which pixels belong to the
 * mark. The small one writes its own header and palette and packs two pixels into a byte.
 */
#include "default_pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/byte_reader.h"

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

// Replaces whatever out held. Afterwards out ends right behind the palette, so pixels can simply
// be appended. For the logo that is offset 54 + 256 * 4 = 1078, and the size field says 1078 +
// 307200 = 308278.
void putBmpHeaders(ByteBuffer& out, int width, int height, int bits, int colours) {
    // BMP rows are padded to a multiple of 4 bytes: 10 pixels of 8 bits would take 12 bytes, while
    // 640 take exactly 640.
    const std::uint32_t rowBytes = static_cast<std::uint32_t>((width * bits + 31) / 32 * 4);
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(colours) * 4;
    const std::uint32_t size = offset + rowBytes * static_cast<std::uint32_t>(height);
    // Fields not written below stay 0, among them the compression field, where 0 means
    // uncompressed.
    out.assign(offset, 0);
    out[0] = 'B';
    out[1] = 'M';
    putU32(out, 2, size);
    putU32(out, 10, offset);
    putU32(out, 14, 40);
    putU32(out, 18, static_cast<std::uint32_t>(width));
    // A positive height declares the rows bottom-up, which the order of the pixel loop must match.
    putU32(out, 22, static_cast<std::uint32_t>(height));
    putU16(out, 26, 1);
    putU16(out, 28, static_cast<std::uint16_t>(bits));
    putU32(out, 34, rowBytes * static_cast<std::uint32_t>(height));
    putU32(out, 38, 2835);  // 72 dpi
    putU32(out, 42, 2835);
    putU32(out, 46, static_cast<std::uint32_t>(colours));
}

}  // namespace

ByteBuffer drawDefaultLogoBmp() {
    ByteBuffer bmp;
    putBmpHeaders(bmp, kLogoWidth, kLogoHeight, 8, 256);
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
            // k runs from 0 to 127, so the ramp goes from (40, 90, 200) to exactly (255, 255, 255)
            // without overflowing a byte.
            const int k = i - 128;
            r = 40 + k * 215 / 127;
            g = 90 + k * 165 / 127;
            b = 200 + k * 55 / 127;
        }
        // Palette entries start behind the 54 header bytes and are stored blue, green, red; the
        // fourth byte stays 0.
        const std::size_t e = 54 + static_cast<std::size_t>(i) * 4;
        bmp[e] = static_cast<std::uint8_t>(b);
        bmp[e + 1] = static_cast<std::uint8_t>(g);
        bmp[e + 2] = static_cast<std::uint8_t>(r);
    }
    // A "V" of two strokes with a ring around it.
    const Point left{200, 110};
    const Point right{440, 110};
    const Point tip{320, 370};
    const Point centre{320, 240};
    constexpr std::int64_t kStroke = 26;
    constexpr std::int64_t kRing = 200;
    constexpr std::int64_t kRingWidth = 6;
    bmp.reserve(bmp.size() + static_cast<std::size_t>(kLogoWidth) * kLogoHeight);
    // Rows are stored bottom-up.
    for (int row = kLogoHeight - 1; row >= 0; --row) {
        for (int x = 0; x < kLogoWidth; ++x) {
            const Point p{x, row};
            // Gives 0 at the top row and 127 at the bottom, so the background never reaches the
            // palette half of the mark.
            int index = row * 128 / kLogoHeight;
            const std::int64_t v =
                std::min(distanceToSegment(p, left, tip), distanceToSegment(p, right, tip));
            const std::int64_t dx = p.x - centre.x;
            const std::int64_t dy = p.y - centre.y;
            const std::int64_t ring = isqrt(dx * dx + dy * dy) - kRing;
            if (v < kStroke) {
                // Brightest along the middle of the stroke: v = 0 gives 255 and v = 25 gives 163.
                // Tested before the ring, so the strokes cover it where they meet.
                index = 255 - static_cast<int>(v * 96 / kStroke);
            } else if (ring > -kRingWidth && ring < kRingWidth) {
                // The ring offset is at most 5 either way here, so the index runs from 188 down to
                // 148.
                index = 128 + 60 - static_cast<int>((ring < 0 ? -ring : ring) * 8);
            }
            bmp.push_back(static_cast<std::uint8_t>(index));
        }
    }
    return bmp;
}

ByteBuffer drawSmallLogoGrfx() {
    static constexpr std::array<std::uint8_t, 32> kHeader = {
        0x47, 0x52, 0x46, 0x58, 0x01, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x50, 0x00,
        0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x49, 0x4D, 0x41};
    ByteBuffer grfx(kHeader.begin(), kHeader.end());
    putU16(grfx, 18, kSmallWidth);
    putU16(grfx, 20, kSmallHeight);
    // 16 colours, 6 bits per component: black, then a blue-to-white ramp.
    for (int k = 0; k < 16; ++k) {
        // Components must stay within 63: the last entry, k = 15, is 59, 61, 63, nearly white.
        grfx.push_back(static_cast<std::uint8_t>(k == 0 ? 0 : k * 4 - 1));
        grfx.push_back(static_cast<std::uint8_t>(k == 0 ? 0 : 16 + k * 3));
        grfx.push_back(static_cast<std::uint8_t>(k == 0 ? 0 : 63));
    }
    grfx.insert(grfx.end(), {0x00, 0x00, 'N', 'E', 'W', 'L'});
    // A band that brightens to the right, with a chevron at the left end; top row first.
    for (int y = 0; y < kSmallHeight; ++y) {
        // One byte holds two pixels, so the width must be even; a row takes 320 bytes.
        for (int x = 0; x < kSmallWidth; x += 2) {
            std::uint8_t pair = 0;
            for (int half = 0; half < 2; ++half) {
                const int px = x + half;
                int colour = 0;
                if (y >= 30 && y < 50) {
                    // Runs from 1 at the left to 14 at the right, leaving 15 to the chevron.
                    colour = 1 + px * 14 / kSmallWidth;
                }
                // Grows from 0 at the top to 39 at the middle rows and falls back to 0, so the
                // 16-pixel-wide chevron points right.
                const int arm = y < 40 ? y : 79 - y;
                if (px >= 20 + arm && px < 36 + arm) {
                    colour = 15;
                }
                // The left pixel ends up in the high four bits; colours above 15 would spill into
                // the neighbour.
                pair = static_cast<std::uint8_t>((pair << 4) | colour);
            }
            grfx.push_back(pair);
        }
    }
    return grfx;
}

}  // namespace vantor::templaterom
