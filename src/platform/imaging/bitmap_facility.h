// The bitmap facility: a bitmap loaded from a BMP file image or file, its depth, a copy of it at
// another depth, and the BMP file image of it. An unreadable picture leaves the bitmap empty, and
// an empty bitmap converts to an empty bitmap and saves to an empty buffer.
#pragma once

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

struct Bitmap {
    Picture picture;
    bool empty() const { return picture.empty(); }
};

// A whole uncompressed BMP file image with the 40- or the 12-byte information header, 1 to 32
// bits per pixel. Anything else (a compressed BMP, another header, another format, an empty
// buffer) leaves the bitmap empty. True when the bitmap holds the picture.
bool loadBitmapFromBytes(Bitmap& bitmap, Bytes data);

// A BMP file in any form the BMP reader knows, run-length compressed ones included; anything
// else leaves the bitmap empty.
bool loadBitmapFile(Bitmap& bitmap, const Text& path);

// Bits per pixel as loaded (1, 4, 8, 16, 24 or 32); 0 for an empty bitmap.
int getBitmapBitDepth(const Bitmap& bitmap);

// A new bitmap of the depth with the same pixels; one of that depth already is copied.
//   24: the colours as they are.
//    8: an adaptive palette of up to 256 colours, no dithering (1- and 4-bit bitmaps keep their
//       indices and colour table).
//    4: each pixel the nearest colour of the fixed 16-colour table (sum of squared differences of
//       red, green and blue; the lower index on a tie), no dithering.
// Any other depth, and an empty bitmap, give an empty bitmap.
Bitmap convertBitmapDepth(const Bitmap& bitmap, int bitDepth);

// The whole BMP file image: 14-byte file header, 40-byte information header, the full colour
// table at 1, 4 and 8 bits, rows bottom-up padded to 4 bytes. A 4-bit bitmap gives exactly
// 54 + 64 + row length x height bytes. Empty for an empty bitmap.
ByteBuffer saveBitmapToBytes(const Bitmap& bitmap);

}  // namespace vantor::imaging
