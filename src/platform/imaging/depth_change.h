// Changing the depth of a picture: widening, to true colour, to an adaptive palette, or onto a
// given palette. Every result is a new picture of the same size.
#pragma once

#include <span>

#include "platform/imaging/picture.h"

namespace vantor::imaging {

// The same colours at 16, 24 or 32 bits (16 bits keeps the top five bits of each component).
Picture convertToTrueColour(const Picture& picture, int bitDepth);

// An indexed picture at a larger index depth (4 or 8): the same indices, the palette padded with
// black.
Picture widenIndexedPicture(const Picture& picture, int bitDepth);

// An indexed picture of bitDepth (1, 4 or 8) with an adaptive palette of at most colourLimit
// colours (0 or more than 2^bitDepth: 2^bitDepth), with or without error diffusion.
Picture reduceToAdaptivePalette(const Picture& picture, int bitDepth, bool diffuseErrors,
                                std::size_t colourLimit = 0);

// An indexed picture of bitDepth whose palette is the given one (cut or padded with black to
// 2^bitDepth); each pixel takes the nearest palette colour, lowest index on a tie.
Picture mapOntoFixedPalette(const Picture& picture, std::span<const Rgb> palette, int bitDepth,
                            bool diffuseErrors);

}  // namespace vantor::imaging
