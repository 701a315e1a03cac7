// Adaptive palettes and nearest-colour mapping: exactness where the picture allows it, the search
// against a plain scan, and the palette quality against ImageMagick's reduction.
#include "platform/imaging/colour_quantizer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/depth_change.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// The reference answer for the finder. The strict comparison keeps the lowest index among equally
// near entries, and that rule is what the finder must reproduce. The index is a byte, so the
// palette may have at most 256 entries; an empty one yields 0, which then names no entry.
std::uint8_t nearestByScan(std::span<const Rgb> palette, Rgb colour) {
    std::uint8_t best = 0;
    for (std::size_t i = 1; i < palette.size(); ++i) {
        if (colourDistance(palette[i], colour) < colourDistance(palette[best], colour)) {
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

TEST(NearestColourFinder, AgreesWithAPlainScanTiesIncluded) {
    // A fixed seed gives the same palettes and colours on each run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 255);
    std::uniform_int_distribution<int> coarse(0, 4);  // few levels, so that ties are common
    for (int round = 0; round < 40; ++round) {
        const bool tied = round % 2 == 0;
        // The remainder binds before the addition, so sizes run from 1 in round 0 to 1 + 234 = 235
        // in round 39. The one-entry palette is a case of its own.
        std::vector<Rgb> palette(1 + round * 6 % 256);
        for (Rgb& c : palette) {
            c = tied ? Rgb{static_cast<std::uint8_t>(coarse(random) * 60),
                           static_cast<std::uint8_t>(coarse(random) * 60),
                           static_cast<std::uint8_t>(coarse(random) * 60)}
                     : Rgb{static_cast<std::uint8_t>(level(random)),
                           static_cast<std::uint8_t>(level(random)),
                           static_cast<std::uint8_t>(level(random))};
        }
        const NearestColourFinder finder(palette);
        for (int i = 0; i < 500; ++i) {
            // Palette levels are multiples of 60 and these are multiples of 30, so 30 lies exactly
            // between 0 and 60 and produces equal distances.
            const Rgb colour = tied ? Rgb{static_cast<std::uint8_t>(coarse(random) * 30),
                                          static_cast<std::uint8_t>(coarse(random) * 30),
                                          static_cast<std::uint8_t>(coarse(random) * 30)}
                                    : Rgb{static_cast<std::uint8_t>(level(random)),
                                          static_cast<std::uint8_t>(level(random)),
                                          static_cast<std::uint8_t>(level(random))};
            // Walks through all entries, mostly ones far from the colour. A hint may speed up the
            // search but must not change the answer, not even which of two tied entries wins.
            const std::uint8_t hint = static_cast<std::uint8_t>(i % palette.size());
            ASSERT_EQ(finder.nearest(colour), nearestByScan(palette, colour)) << round;
            ASSERT_EQ(finder.nearest(colour, hint), nearestByScan(palette, colour)) << round;
        }
    }
}

TEST(AdaptivePalette, KeepsEveryColourOfAPictureWithFewEnough) {
    std::vector<Rgb> pixels;
    // The red, green and blue patterns repeat every 16, 3 and 7 pixels, which share no factor, so
    // all 16 * 3 * 2 = 96 combinations occur within the first 336 pixels.
    for (int i = 0; i < 5000; ++i) {
        pixels.push_back({static_cast<std::uint8_t>((i % 16) * 17),
                          static_cast<std::uint8_t>(i % 3),
                          static_cast<std::uint8_t>(200 + i % 7 % 2)});
    }
    // Packs each colour into one integer, which gives the set an ordering without needing one for
    // Rgb.
    const std::set<std::uint32_t> distinct = [&] {
        std::set<std::uint32_t> s;
        for (const Rgb c : pixels) {
            s.insert((c.r << 16) | (c.g << 8) | c.b);
        }
        return s;
    }();
    // Tries a limit that is just enough and one with room to spare; both must give exactly the 96
    // colours and no filler entries.
    for (const std::size_t limit : {distinct.size(), std::size_t{256}}) {
        const std::vector<Rgb> palette = buildAdaptivePalette(pixels, limit);
        EXPECT_EQ(palette.size(), distinct.size());
        // Without dithering, each pixel must map to its own colour exactly. The 5000 pixels are
        // passed as 100 x 50.
        const auto indices = mapOntoPalette(pixels, 100, 50, palette, false);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(palette[indices[i]], pixels[i]);
        }
    }
    // One colour fewer than the picture has: never more entries than allowed.
    EXPECT_EQ(buildAdaptivePalette(pixels, distinct.size() - 1).size(), distinct.size() - 1);
    EXPECT_TRUE(buildAdaptivePalette({}, 16).empty());
}

// Random pixels hold far more than 256 colours, so the builder really has to merge some, and that
// is where an unstable order of equal candidates would show.
TEST(AdaptivePalette, IsTheSameForTheSamePixels) {
    std::mt19937 random(3);
    std::vector<Rgb> pixels(6000);
    for (Rgb& c : pixels) {
        c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
    }
    EXPECT_EQ(buildAdaptivePalette(pixels, 256), buildAdaptivePalette(pixels, 256));
}

TEST(ErrorDiffusion, KeepsTheAverageColourOfAFlatField) {
    // Mid grey between black and white: without diffusion all one colour, with it about half of
    // each, so the field's mean stays near the grey.
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
    // 100 is nearer to 0 than to 255, so plain mapping sends the whole field to index 0.
    const std::vector<Rgb> pixels(64 * 64, Rgb{100, 100, 100});
    const auto plain = mapOntoPalette(pixels, 64, 64, palette, false);
    const auto diffused = mapOntoPalette(pixels, 64, 64, palette, true);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 1), 0);
    // Only white contributes to the mean, so the share times 255 is the average level. A mean of
    // 100 needs about 39 percent white, some 1606 of 4096 pixels, and the tolerance of 3 levels
    // allows about 48 pixels either way.
    const double whiteShare =
        static_cast<double>(std::count(diffused.begin(), diffused.end(), 1)) / diffused.size();
    EXPECT_NEAR(whiteShare * 255, 100, 3);
}

// Our adaptive reduction without dithering against ImageMagick's `+dither -colors N` on the same
// picture: the PSNR must be at least ImageMagick's.
struct QualityCase {
    const char* name;
    // Takes width and height and returns the drawing arguments for the tool, so each case can name
    // its picture and the test can choose the size.
    std::vector<std::string> (*source)(int, int);
    // Sets both sides of the comparison: our target depth and, as 1 << bits, the number of colours
    // ImageMagick may use.
    int bits;
};

void PrintTo(const QualityCase& value, std::ostream* out) {
    *out << value.name;
}

class PaletteQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(PaletteQuality, IsAtLeastImageMagicksWithoutDithering) {
    const QualityCase& c = GetParam();
    TempFolder folder;
    const Text source = folder.file("source.bmp");
    // Both reductions start from this one uncompressed true-colour file, so neither has an
    // advantage from the source.
    testing::drawWithImageMagick(c.source(320, 240),
                                 {"-type", "TrueColor", "-compress", "none", "BMP3:"}, source);
    const auto picture = decodeBmp(testing::readBytes(source));
    ASSERT_TRUE(picture.has_value());
    const Text reduced = folder.file("reduced.bmp");
    testing::runToolOrFail({"convert", source, "+dither", "-colors", std::to_string(1 << c.bits),
                            "-type", "Palette", "-compress", "none", "BMP3:" + reduced});
    // Their result is read with our reader too, so both pictures reach the measurement along the
    // same path.
    const auto theirs = decodeBmp(testing::readBytes(reduced));
    ASSERT_TRUE(theirs.has_value());

    const Picture ours = reduceToAdaptivePalette(*picture, c.bits, false);
    EXPECT_EQ(ours.bitDepth, c.bits);
    const ByteBuffer original = testing::rgbBytesOf(*picture);
    // Each result is measured against the unreduced pixels, not against the other; a higher value
    // means less error.
    const double ourQuality = testing::peakSignalToNoise(testing::rgbBytesOf(ours), original);
    const double theirQuality = testing::peakSignalToNoise(testing::rgbBytesOf(*theirs), original);
    EXPECT_GE(ourQuality, theirQuality);
    // The check above does not end the test, so both figures are recorded even when ours is the
    // lower one.
    RecordProperty("ours_dB", std::to_string(ourQuality));
    RecordProperty("imagemagick_dB", std::to_string(theirQuality));
}

// Runs each picture at 256 and at 16 colours.
INSTANTIATE_TEST_SUITE_P(Pictures, PaletteQuality,
                         ::testing::Values(QualityCase{"Gradient256", testing::gradientSource, 8},
                                           QualityCase{"Gradient16", testing::gradientSource, 4},
                                           QualityCase{"Plasma256", testing::plasmaSource, 8},
                                           QualityCase{"Plasma16", testing::plasmaSource, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor::imaging
