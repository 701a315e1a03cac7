// The image-object library linked into the program: an image object (`CxImage`) that is loaded
// from a file or a buffer, raised or lowered in depth in place, and saved or encoded again.
#pragma once

#include <cstdint>
#include <span>

#include "common/text.h"
#include "platform/imaging/picture.h"

namespace vantor::imaging {

// Format codes: 0 takes the format from the content (BMP, JPEG or PCX).
inline constexpr int kImageFormatFromContent = 0;
inline constexpr int kImageFormatBmp = 1;
inline constexpr int kImageFormatPcx = 8;

class CxImage {
  public:
    bool isValid() const { return !picture_.empty(); }
    const Picture& picture() const { return picture_; }

  private:
    friend bool decodeImageFromBytes(CxImage&, Bytes, int);
    friend bool increaseImageBitDepth(CxImage&, int);
    friend bool decreaseImageBitDepth(CxImage&, int, bool, std::span<const Rgb>, std::size_t);
    friend void destroyImageVariable(CxImage&);
    Picture picture_;
};

// The object holds the file's picture, or nothing when it cannot be read in that format.
bool loadImageFile(CxImage& image, const Text& path, int format);
bool decodeImageFromBytes(CxImage& image, Bytes data, int format);

// Bits per pixel: 1, 4, 8, 16, 24 or 32; 0 for an empty object.
std::int16_t getImageBitDepth(const CxImage& image);

// Raises the depth in place (1, 4, 8, 16, 24 or 32, not below the present one): indexed depths
// keep their indices and palette, true-colour depths take the colours. True on success, also
// when the object already has that depth; false for an empty object or a lower depth.
bool increaseImageBitDepth(CxImage& image, int bitDepth);

// Lowers the depth in place (not above the present one). To 1, 4 or 8 bits the object gets an
// adaptive palette of up to 2^bits colours (colourLimit, when not 0, caps the count further), or
// the given palette when one is passed; with dither the mapping diffuses its errors
// (Floyd-Steinberg), without it each pixel takes its nearest palette colour. To 16 or 24 bits the
// colours are kept as far as the depth holds them. True on success, also when the object already
// has that depth.
bool decreaseImageBitDepth(CxImage& image, int bitDepth, bool dither,
                           std::span<const Rgb> palette = {}, std::size_t colourLimit = 0);

// BMP (1) at the object's own depth, with the 40-byte header and a full colour table; PCX (8), 8
// bits with its palette for indexed objects and 24 bits for the others. False, with
// nothing written and the buffer unchanged, for an empty object or another format.
bool saveImageFile(const CxImage& image, const Text& path, int format);
bool encodeImageToBytes(const CxImage& image, ByteBuffer& output, int format);

// Releases the object's picture; the object is then empty.
void destroyImageVariable(CxImage& image);

}  // namespace vantor::imaging
