/*
 * Reduces true-colour pixels to a palette of at most 256 colours and turns pixels into palette
 * indices. buildAdaptivePalette condenses the pixels into weighted histogram entries, cuts these
 * into boxes whose means form a first palette, and lets refineByLloyd shift those means. Weight,
 * sums and squared sums travel with each entry, so the mean and error of any group follow by
 * addition, without going back to the pixels. NearestColourFinder serves both the refinement and
 * mapOntoPalette; it keeps its own copy of the palette, so a new one is needed whenever the
 * palette changes.
 */
#include "platform/imaging/colour_quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>

namespace vantor::imaging {

namespace {

// An upper bound; refinement usually may stop sooner through the settled test.
constexpr int kLloydPasses = 24;
// The passes end when fewer than one colour in this many changes its centre.
constexpr std::size_t kSettledShare = 1000;
// Above this many distinct colours the clustering works on cells instead (see below).
constexpr std::size_t kExactHistogramLimit = 32768;

// Red is the most significant byte, so packed order is by red, then green, then blue. The value
// uses 24 bits, which the radix sort covers in two 12-bit digits.
std::uint32_t packColour(Rgb c) {
    return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

Rgb unpackColour(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed)};
}

int component(Rgb c, int axis) {
    return axis == 0 ? c.r : (axis == 1 ? c.g : c.b);
}

// One histogram cell: its pixels' weight, the sums and squared sums of their components, and
// their mean colour, which stands for the cell when colours are compared.
struct HistogramEntry {
    Rgb colour;
    double weight = 0;
    std::array<double, 3> sum{};
    std::array<double, 3> squares{};
};

// Weighted sums of a set of colours, from which its mean and squared error follow.
struct ColourSums {
    double weight = 0;
    std::array<double, 3> sum{};
    std::array<double, 3> squares{};

    void add(const HistogramEntry& e) {
        weight += e.weight;
        for (int a = 0; a < 3; ++a) {
            sum[a] += e.sum[a];
            squares[a] += e.squares[a];
        }
    }
    // Squared distance of the set from its own mean, by the identity sum(v²) - sum(v)² / weight.
    // Levels 10 and 20, once each, give 500 - 900 / 2 = 50, which is 25 + 25. Rounding can push a
    // result of zero slightly negative, hence the max.
    double error() const {
        if (weight <= 0) {
            return 0;
        }
        double total = 0;
        for (int a = 0; a < 3; ++a) {
            total += squares[a] - sum[a] * sum[a] / weight;
        }
        return std::max(0.0, total);
    }
    double variance(int axis) const {
        return weight <= 0 ? 0
                           : squares[axis] / weight - (sum[axis] / weight) * (sum[axis] / weight);
    }
    // Needs a weight above zero, as it divides by it; callers use it on non-empty boxes or cells,
    // or test the weight first.
    Rgb mean() const {
        auto level = [&](int a) {
            return static_cast<std::uint8_t>(std::clamp(std::lround(sum[a] / weight), 0L, 255L));
        };
        return {level(0), level(1), level(2)};
    }
};

HistogramEntry entryOf(Rgb colour, double weight) {
    HistogramEntry e;
    e.colour = colour;
    e.weight = weight;
    for (int a = 0; a < 3; ++a) {
        const double v = component(colour, a);
        e.sum[a] = weight * v;
        e.squares[a] = weight * v * v;
    }
    return e;
}

// Distinct colours and their pixel counts, by a two-pass radix sort of the packed colours.
std::vector<HistogramEntry> buildExactHistogram(std::span<const Rgb> pixels) {
    std::vector<std::uint32_t> keys(pixels.size());
    std::transform(pixels.begin(), pixels.end(), keys.begin(), packColour);
    std::vector<std::uint32_t> scratch(keys.size());
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass * 12;
        // Counts are stored one slot up, so that after the running sum counts[d] is where digit d
        // starts. Digits 0, 0, 2 give starts 0, 2, 2 for digits 0, 1, 2.
        std::vector<std::size_t> counts(4097, 0);
        for (const std::uint32_t key : keys) {
            ++counts[((key >> shift) & 0xFFF) + 1];
        }
        for (std::size_t i = 1; i < counts.size(); ++i) {
            counts[i] += counts[i - 1];
        }
        for (const std::uint32_t key : keys) {
            // Keys with the same digit keep their order. The second pass, on the high 12 bits,
            // depends on this to preserve the order made by the first.
            scratch[counts[(key >> shift) & 0xFFF]++] = key;
        }
        keys.swap(scratch);
    }
    std::vector<HistogramEntry> histogram;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        // Sorting has put equal colours side by side, so the length of a run is the pixel count of
        // that colour.
        while (j < keys.size() && keys[j] == keys[i]) {
            ++j;
        }
        histogram.push_back(entryOf(unpackColour(keys[i]), static_cast<double>(j - i)));
        i = j;
    }
    return histogram;
}

// Pictures with very many colours are clustered over cells of 4 x 4 x 4 levels: the cells keep
// exact sums, so errors and means stay exact, and only the choice of centre is made per cell.
std::vector<HistogramEntry> buildCellHistogram(std::span<const Rgb> pixels) {
    struct Cell {
        std::uint32_t count = 0;
        std::array<std::uint32_t, 3> sum{};
        std::array<std::uint64_t, 3> squares{};
    };
    // Six bits per component give 2^18 cells, indexed directly by the top six bits of red, green
    // and blue.
    std::vector<Cell> cells(std::size_t{1} << 18);
    for (const Rgb c : pixels) {
        Cell& cell = cells[((c.r >> 2u) << 12) | ((c.g >> 2u) << 6) | (c.b >> 2u)];
        ++cell.count;
        for (int a = 0; a < 3; ++a) {
            const std::uint32_t v = static_cast<std::uint32_t>(component(c, a));
            cell.sum[a] += v;
            cell.squares[a] += v * v;
        }
    }
    std::vector<HistogramEntry> histogram;
    for (const Cell& cell : cells) {
        if (cell.count == 0) {
            continue;
        }
        HistogramEntry e;
        e.weight = cell.count;
        for (int a = 0; a < 3; ++a) {
            e.sum[a] = cell.sum[a];
            e.squares[a] = static_cast<double>(cell.squares[a]);
        }
        ColourSums sums;
        sums.add(e);
        // The mean of levels within a cell stays in that cell even after rounding, so two cells
        // never end up with the same colour.
        e.colour = sums.mean();
        histogram.push_back(e);
    }
    return histogram;
}

// A half-open range of the entries with its totals. Splitting reorders entries only inside the
// box's own range, so the ranges of other boxes stay valid.
struct Box {
    std::size_t begin;
    std::size_t end;
    ColourSums sums;
};

ColourSums sumsOf(std::span<const HistogramEntry> entries) {
    ColourSums sums;
    for (const auto& e : entries) {
        sums.add(e);
    }
    return sums;
}

// Splits the box along its widest axis where the two halves' squared errors add up to the least.
// Returns false when the box holds a single colour.
bool splitBox(std::vector<HistogramEntry>& entries, const Box& box, Box& low, Box& high) {
    if (box.end - box.begin < 2) {
        return false;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        // Variance, not error, picks the axis; on a tie the earlier axis stays.
        if (box.sums.variance(a) > box.sums.variance(axis)) {
            axis = a;
        }
    }
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = entries.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [axis](const HistogramEntry& a, const HistogramEntry& b) {
        const int ka = component(a.colour, axis);
        const int kb = component(b.colour, axis);
        // The packed colour breaks ties, giving one definite order although std::sort does not
        // keep equal elements in place.
        return ka != kb ? ka < kb : packColour(a.colour) < packColour(b.colour);
    });
    ColourSums left;
    double bestError = std::numeric_limits<double>::infinity();
    std::size_t bestAt = box.begin + 1;
    // Stops one short of the end so that the upper half keeps at least one entry.
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        left.add(entries[i]);
        // Only cut between different values on the axis, so equal colours stay together.
        if (component(entries[i].colour, axis) == component(entries[i + 1].colour, axis)) {
            continue;
        }
        // The right side is the box's total minus the left, so one sweep tries every cut without
        // summing again.
        ColourSums right;
        right.weight = box.sums.weight - left.weight;
        for (int a = 0; a < 3; ++a) {
            right.sum[a] = box.sums.sum[a] - left.sum[a];
            right.squares[a] = box.sums.squares[a] - left.squares[a];
        }
        const double error = left.error() + right.error();
        if (error < bestError) {
            bestError = error;
            bestAt = i + 1;
        }
    }
    if (bestError == std::numeric_limits<double>::infinity()) {
        // Every colour has the same value on the widest axis: cut in the middle of the list.
        bestAt = box.begin + (box.end - box.begin) / 2;
    }
    const std::span<const HistogramEntry> all(entries);
    // The halves are summed afresh from the sorted entries; the subtracted sums serve only to
    // compare cuts.
    low = {box.begin, bestAt, sumsOf(all.subspan(box.begin, bestAt - box.begin))};
    high = {bestAt, box.end, sumsOf(all.subspan(bestAt, box.end - bestAt))};
    return true;
}

// Expects at least one entry and a count of at least 1. The entries are left in the order the
// splits gave them.
std::vector<Rgb> splitIntoBoxes(std::vector<HistogramEntry>& entries, std::size_t count) {
    // The queue's top is the box with the largest error; among equals, the one that begins first.
    auto larger = [](const Box& a, const Box& b) {
        const double ea = a.sums.error();
        const double eb = b.sums.error();
        return ea != eb ? ea < eb : a.begin > b.begin;
    };
    std::priority_queue<Box, std::vector<Box>, decltype(larger)> boxes(larger);
    boxes.push({0, entries.size(), sumsOf(entries)});
    std::vector<Box> done;
    // Each split replaces one box by two, raising the total by one. A box that cannot be split
    // moves to done and still counts, as it will supply a colour.
    while (!boxes.empty() && boxes.size() + done.size() < count) {
        const Box box = boxes.top();
        boxes.pop();
        Box low;
        Box high;
        if (splitBox(entries, box, low, high)) {
            boxes.push(low);
            boxes.push(high);
        } else {
            done.push_back(box);
        }
    }
    while (!boxes.empty()) {
        done.push_back(boxes.top());
        boxes.pop();
    }
    // Orders the palette by position in the entries instead of by the order in which boxes left
    // the queue.
    std::sort(done.begin(), done.end(),
              [](const Box& a, const Box& b) { return a.begin < b.begin; });
    std::vector<Rgb> palette;
    for (const Box& box : done) {
        palette.push_back(box.sums.mean());
    }
    return palette;
}

// Lloyd passes: every colour goes to its nearest centre, every centre moves to the mean of its
// colours; a centre left with nothing takes over the colour that is worst served.
void refineByLloyd(const std::vector<HistogramEntry>& entries, std::vector<Rgb>& palette) {
    std::vector<std::uint8_t> owner(entries.size(), 0);
    for (int pass = 0; pass < kLloydPasses; ++pass) {
        // Rebuilt in each pass because the centres have moved. Its private copy also keeps this
        // pass's assignments independent of the changes made below.
        const NearestColourFinder finder(palette);
        std::vector<ColourSums> sums(palette.size());
        std::size_t moved = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The previous owner is a good hint, since most centres move little between passes.
            const std::uint8_t nearest = finder.nearest(entries[i].colour, owner[i]);
            moved += nearest != owner[i] ? 1 : 0;
            owner[i] = nearest;
            sums[nearest].add(entries[i]);
        }
        // Once hardly anything moves, further passes only nudge the centres.
        if (pass > 0 && moved * kSettledShare <= entries.size()) {
            break;
        }
        // Marks entries already given to an empty centre, so that two empty centres in one pass do
        // not take the same colour.
        std::vector<bool> taken(entries.size(), false);
        for (std::size_t k = 0; k < palette.size(); ++k) {
            // A centre can be left empty when two share a colour, since the finder then gives
            // every match to the lower index.
            if (sums[k].weight > 0) {
                palette[k] = sums[k].mean();
                continue;
            }
            std::size_t worst = 0;
            // Starts below zero so that even an entry with no error can be picked.
            double worstError = -1;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const double error =
                    entries[i].weight * colourDistance(entries[i].colour, palette[owner[i]]);
                if (!taken[i] && error > worstError) {
                    worstError = error;
                    worst = i;
                }
            }
            taken[worst] = true;
            palette[k] = entries[worst].colour;
        }
    }
}

}  // namespace

// The largest result is 3 * 255² = 195075, well within an int. No square root is taken, so compare
// it with squared gaps.
int colourDistance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

std::vector<Rgb> buildAdaptivePalette(std::span<const Rgb> pixels, std::size_t maxColours) {
    // Indices are single bytes, hence the limit of 256; a request for 0 is treated as 1.
    maxColours = std::clamp<std::size_t>(maxColours, 1, 256);
    if (pixels.empty()) {
        return {};
    }
    std::vector<HistogramEntry> entries = buildExactHistogram(pixels);
    // No clustering is needed here, and the colours come out in packed order because the histogram
    // is sorted.
    if (entries.size() <= maxColours) {
        std::vector<Rgb> exact;
        for (const auto& e : entries) {
            exact.push_back(e.colour);
        }
        return exact;
    }
    // A cell covers at most 64 colours, so more than 32768 colours fill at least 513 cells, still
    // more than the largest palette.
    if (entries.size() > kExactHistogramLimit) {
        entries = buildCellHistogram(pixels);
    }
    std::vector<Rgb> palette = splitIntoBoxes(entries, maxColours);
    // The splits reorder the histogram; the passes work on it in colour order.
    std::sort(entries.begin(), entries.end(), [](const HistogramEntry& a, const HistogramEntry& b) {
        return packColour(a.colour) < packColour(b.colour);
    });
    refineByLloyd(entries, palette);
    return palette;
}

// Sorts the palette along the axis with the widest range, where differences in key rule out the
// most entries during a search.
NearestColourFinder::NearestColourFinder(std::span<const Rgb> palette) {
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (const Rgb c : palette) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], component(c, a));
            high[a] = std::max(high[a], component(c, a));
        }
    }
    for (int a = 0; a < 3; ++a) {
        // A tie keeps the axis chosen so far, which starts as green.
        if (high[a] - low[a] > high[axis_] - low[axis_]) {
            axis_ = a;
        }
    }
    // Entries past 256 are ignored, as their index would not fit in a byte.
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
        entries_.push_back(
            {palette[i], component(palette[i], axis_), static_cast<std::uint8_t>(i)});
        byIndex_.push_back(palette[i]);
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
}

std::uint8_t NearestColourFinder::nearest(Rgb colour) const {
    return entries_.empty() ? 0 : nearest(colour, entries_.front().index);
}

// The hint affects only the speed: it supplies the first distance to beat, and the walk still
// visits every entry that could match or improve on it.
std::uint8_t NearestColourFinder::nearest(Rgb colour, std::uint8_t hint) const {
    if (entries_.empty()) {
        return 0;
    }
    if (hint >= byIndex_.size()) {
        hint = entries_.front().index;
    }
    const int key = component(colour, axis_);
    // First entry whose key is not below the colour's; the upward walk starts on it and the
    // downward walk just before it.
    const auto start = std::lower_bound(entries_.begin(), entries_.end(), key,
                                        [](const Entry& e, int k) { return e.key < k; });
    int best = colourDistance(byIndex_[hint], colour);
    std::uint8_t bestIndex = hint;
    auto consider = [&](const Entry& e) {
        const int d = colourDistance(e.colour, colour);
        if (d < best || (d == best && e.index < bestIndex)) {
            best = d;
            bestIndex = e.index;
        }
    };
    // Walk outwards from the key; a side stops once its key alone is farther than the best.
    auto up = start;
    auto down = start;
    bool upOpen = up != entries_.end();
    bool downOpen = down != entries_.begin();
    while (upOpen || downOpen) {
        if (upOpen) {
            const int gap = up->key - key;
            // The squared gap is a lower bound for the full distance, and keys farther out only
            // widen it. With a best of 100, a gap of 11 closes the side, but a gap of 10 does not,
            // as an equal distance with a lower index would still win.
            if (gap * gap > best) {
                upOpen = false;
            } else {
                consider(*up);
                ++up;
                upOpen = up != entries_.end();
            }
        }
        if (downOpen) {
            // The downward position points one past the next entry to look at, so it can stop at
            // begin without stepping before it.
            const auto& e = *(down - 1);
            const int gap = key - e.key;
            if (gap * gap > best) {
                downOpen = false;
            } else {
                consider(e);
                --down;
                downOpen = down != entries_.begin();
            }
        }
    }
    return bestIndex;
}

// An empty palette or a size of zero or less gives all-zero indices. Diffusion reads width *
// height pixels, so the span must hold that many; plain mapping goes by the span's length alone.
std::vector<std::uint8_t> mapOntoPalette(std::span<const Rgb> pixels, int width, int height,
                                         std::span<const Rgb> palette, bool diffuseErrors) {
    std::vector<std::uint8_t> indices(pixels.size(), 0);
    if (palette.empty() || width <= 0 || height <= 0) {
        return indices;
    }
    const NearestColourFinder finder(palette);
    if (!diffuseErrors) {
        Rgb last = pixels.empty() ? Rgb{} : pixels[0];
        std::uint8_t lastIndex = pixels.empty() ? 0 : finder.nearest(last);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Runs of one colour reuse the last answer, and a change of colour starts its search
            // from the previous index.
            if (!(pixels[i] == last)) {
                last = pixels[i];
                lastIndex = finder.nearest(last, lastIndex);
            }
            indices[i] = lastIndex;
        }
        return indices;
    }
    // Errors in sixteenths of a level, one row ahead, with a guard column on either side.
    const auto w = static_cast<std::size_t>(width);
    // Pixel x keeps its error at x + 1. The guards take what would fall off either edge, so the
    // spreading needs no bounds tests, and that share is never read.
    std::vector<std::array<int, 3>> current(w + 2, {0, 0, 0});
    std::vector<std::array<int, 3>> next(w + 2, {0, 0, 0});
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const bool leftToRight = y % 2 == 0;
        for (std::size_t step = 0; step < w; ++step) {
            const std::size_t x = leftToRight ? step : w - 1 - step;
            const std::size_t pixel = y * w + x;
            const Rgb source = pixels[pixel];
            std::array<int, 3> wanted{};
            for (int a = 0; a < 3; ++a) {
                // Clamping to 0 to 4080 stops carried errors from building up beyond what a colour
                // can express. Level 100 with 35 carried gives 1635, which rounds to a target of
                // 102.
                wanted[a] = std::clamp(component(source, a) * 16 + current[x + 1][a], 0, 255 * 16);
            }
            const Rgb target{static_cast<std::uint8_t>((wanted[0] + 8) / 16),
                             static_cast<std::uint8_t>((wanted[1] + 8) / 16),
                             static_cast<std::uint8_t>((wanted[2] + 8) / 16)};
            const std::uint8_t index = finder.nearest(target);
            indices[pixel] = index;
            const Rgb chosen = palette[index];
            // These are buffer positions, already shifted by the guard column: going right, x + 2
            // is the next pixel; going left, x is.
            const std::size_t ahead = leftToRight ? x + 2 : x;
            const std::size_t behind = leftToRight ? x : x + 2;
            for (int a = 0; a < 3; ++a) {
                // Measured from the wanted value in sixteenths, not the rounded target, so the
                // rounding is carried too. If 1635 gets a level of 96, the error is 99 and the
                // shares are 43, 18, 30 and 6; the 2 lost to integer division are dropped.
                const int error = wanted[a] - component(chosen, a) * 16;
                current[ahead][a] += error * 7 / 16;
                next[behind][a] += error * 3 / 16;
                next[x + 1][a] += error * 5 / 16;
                next[ahead][a] += error / 16;
            }
        }
        // The row below becomes current. The other buffer holds errors already used, so it must be
        // cleared before it collects new ones.
        current.swap(next);
        std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    }
    return indices;
}

}  // namespace vantor::imaging
