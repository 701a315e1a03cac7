// Adaptive palettes and the mapping of true-colour pixels onto a palette.
//
// A palette is built by splitting the picture's colour histogram into boxes (each split where it
// removes the most squared error), then refined with Lloyd (k-means) passes in RGB over the exact
// histogram. Everything is deterministic: the same pixels give the same palette.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/imaging/picture.h"

namespace vantor::imaging {

// At most maxColours colours (1 to 256); a picture with no more distinct colours than that gets
// exactly its own colours.
std::vector<Rgb> buildAdaptivePalette(std::span<const Rgb> pixels, std::size_t maxColours);

// Finds the palette entry nearest to a colour by the sum of squared differences of red, green and
// blue; of several at the same distance, the one with the lowest index.
class NearestColourFinder {
  public:
    explicit NearestColourFinder(std::span<const Rgb> palette);
    std::uint8_t nearest(Rgb colour) const;
    // The same answer, found faster when the hint (a palette index) is already close.
    std::uint8_t nearest(Rgb colour, std::uint8_t hint) const;

  private:
    struct Entry {
        Rgb colour;
        int key;  // the component along the palette's widest axis
        std::uint8_t index;
    };
    int axis_ = 1;
    std::vector<Entry> entries_;  // sorted by key, then index
    std::vector<Rgb> byIndex_;
};

int colourDistance(Rgb a, Rgb b);

// Palette indices of the pixels (width x height, rows top-down). With diffuseErrors the error of
// each pixel is spread over its unvisited neighbours (Floyd-Steinberg, serpentine rows).
std::vector<std::uint8_t> mapOntoPalette(std::span<const Rgb> pixels, int width, int height,
                                         std::span<const Rgb> palette, bool diffuseErrors);

}  // namespace vantor::imaging
