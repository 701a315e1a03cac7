// The PCX reader and writer against ImageMagick and netpbm.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "platform/imaging/pcx_reader.h"
#include "platform/imaging/pcx_writer.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// One ppmtopcx run together with the header it must produce. The test compares bitsPerPixel with
// header byte 3 and planes with byte 65, so a tool that picks another layout fails there instead
// of quietly testing a different decoding path.
struct PcxForm {
    const char* name;
    std::vector<std::string> options;  // ppmtopcx's
    int colours;                       // colours of the source picture; 0 keeps them all
    int bitsPerPixel;
    int planes;
    // ImageMagick shows a picture of one bit in one plane in black and white whatever its header
    // palette says; netpbm and we take the palette.
    bool imageMagickReadsAlike = true;
};

// GoogleTest finds this through argument-dependent lookup and prints the name in failure messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const PcxForm& value, std::ostream* out) {
    *out << value.name;
}

class NetpbmPcx : public ::testing::TestWithParam<PcxForm> {};

// The file comes from a foreign encoder and is judged by foreign decoders, so an error shared by
// our own reader and writer cannot hide here.
TEST_P(NetpbmPcx, DecodesToTheSamePixelsAsNetpbmAndImageMagick) {
    const PcxForm& form = GetParam();
    TempFolder folder;
    // The odd width leaves each line with a partly used end: 43 pixels of one bit fill 5 bytes and
    // 3 bits of a sixth, and 43 packed pixels of four bits fill 21 bytes and half of the next.
    const Text pcx =
        testing::makeWithNetpbm("ppmtopcx", form.options, form.colours, 43, 27, folder, "made.pcx");
    const ByteBuffer bytes = testing::readBytes(pcx);
    // A PCX header takes 128 bytes, so this also guards the reads of bytes 3 and 65 below.
    ASSERT_GE(bytes.size(), 128u);
    ASSERT_EQ(bytes[3], form.bitsPerPixel) << "the tool wrote another form";
    ASSERT_EQ(bytes[65], form.planes) << "the tool wrote another form";

    const auto picture = decodePcx(bytes);
    // Fatal rather than an expectation, because the lines below dereference the picture.
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 43);
    EXPECT_EQ(picture->height, 27);
    const ByteBuffer ours = testing::rgbBytesOf(*picture);
    // The buffers compare by length and content, so a missing row fails as surely as a wrong
    // colour.
    EXPECT_EQ(ours, testing::decodeWithNetpbm("pcxtoppm", pcx, folder));
    if (form.imageMagickReadsAlike) {
        EXPECT_EQ(ours, testing::decodeWithImageMagick(pcx, folder));
    }
}

// The colour counts steer the tool to each form: bits times planes must give enough values for
// them. Nine colours do not fit three planes (8 values) and so suit four (16), while 200 colours
// need the full eight bits. The count 0 leaves the true colour picture unreduced.
INSTANTIATE_TEST_SUITE_P(Forms, NetpbmPcx,
                         ::testing::Values(PcxForm{"OneBitOnePlane", {}, 2, 1, 1, false},
                                           PcxForm{"OneBitTwoPlanes", {}, 4, 1, 2},
                                           PcxForm{"OneBitFourPlanes", {}, 16, 1, 4},
                                           PcxForm{"PackedTwoBits", {"-packed"}, 4, 2, 1},
                                           PcxForm{"PackedFourBits", {"-packed"}, 16, 4, 1},
                                           PcxForm{"EightBitsWithPalette", {"-8bit"}, 200, 8, 1},
                                           PcxForm{"TrueColourPlanes", {"-24bit"}, 0, 8, 3},
                                           PcxForm{"FourPlanesAsked", {"-planes=4"}, 9, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcxReader, ReadsImageMagickPcx) {
    TempFolder folder;
    // The last entry of each list is the format prefix, which drawWithImageMagick joins to the
    // path; the entries before it are passed as separate options.
    const std::vector<std::string> outputs[] = {
        {"-colors", "256", "-type", "Palette", "PCX:"},
        {"-colors", "7", "-type", "Palette", "PCX:"},
        {"-type", "TrueColor", "PCX:"},
        {"-monochrome", "PCX:"},
    };
    for (const auto& output : outputs) {
        // The same file name serves every pass, so each drawing replaces the one before it and
        // must be decoded before the loop goes on.
        const Text pcx = folder.file("made.pcx");
        testing::drawWithImageMagick(testing::plasmaSource(37, 23), output, pcx);
        const auto picture = decodePcx(testing::readBytes(pcx));
        ASSERT_TRUE(picture.has_value()) << output.front();
        const ByteBuffer ours = testing::rgbBytesOf(*picture);
        EXPECT_EQ(ours, testing::decodeWithImageMagick(pcx, folder)) << output.front();
        EXPECT_EQ(ours, testing::decodeWithNetpbm("pcxtoppm", pcx, folder)) << output.front();
    }
}

// A picture with long runs, values that need a run byte of their own (0xC0 and above), and an odd
// width, so that the writer's runs, escapes and line padding all show.
Picture runsAndEscapes(bool trueColour) {
    // An odd width makes the writer pad: 67 bytes of pixels become a line of 68.
    const int width = 67;
    const int height = 9;
    // Both results are dereferenced unchecked, so the size and depth here must stay ones that the
    // makers accept.
    Picture picture = trueColour ? *makeTrueColourPicture(width, height, 24)
                                 : *makeIndexedPicture(width, height, 8);
    // Red equals the index, so no two entries share a colour and a wrongly decoded index shows up
    // as a wrong pixel.
    for (std::size_t i = 0; i < 256; ++i) {
        if (!trueColour) {
            picture.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                                  static_cast<std::uint8_t>(255 - i)};
        }
    }
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            // Rows 0 to 2 hold 67 times 0xC5, more than the 63 that one PCX run can count, so the
            // run must be split. Later rows start with 50 equal pixels (60 in row 3, 160 in row 8)
            // and then climb by 3 from 150. The last three pixels, 192, 195 and 198, are single
            // values that cannot stand as plain bytes.
            const auto value = static_cast<std::uint8_t>(y < 3 ? 0xC5 : (x < 50 ? y * 20 : x * 3));
            const std::size_t pixel = y * width + x;
            if (trueColour) {
                // The three planes differ on purpose: the first row has red 197 and green 58
                // throughout while blue counts up from 0. Swapped planes would therefore show, and
                // blue gives the encoder a plane without runs.
                picture.colours[pixel] = {value, static_cast<std::uint8_t>(255 - value),
                                          static_cast<std::uint8_t>(x)};
            } else {
                picture.indices[pixel] = value;
            }
        }
    }
    return picture;
}

// The encoded file is checked in three steps: fixed header fields first, then our own reader, then
// the two outside tools, all against the pixels of the source picture.
TEST(PcxWriter, WritesWhatOurReaderNetpbmAndImageMagickReadBack) {
    TempFolder folder;
    for (const bool trueColour : {false, true}) {
        const Picture picture = runsAndEscapes(trueColour);
        const ByteBuffer pcx = encodePcx(picture);
        ASSERT_GT(pcx.size(), 128u);
        EXPECT_EQ(pcx[0], 0x0A);
        EXPECT_EQ(pcx[1], 5);
        EXPECT_EQ(pcx[3], 8);
        EXPECT_EQ(pcx[65], trueColour ? 3 : 1);
        // The line length is the 16-bit field at offset 66. For 67 pixels an even value means at
        // least 68, so a decoder has to drop the padding byte.
        EXPECT_EQ(ByteReader(pcx).u16(66) % 2, 0) << "lines of an even length";
        if (!trueColour) {
            // The palette closes the file as one marker byte and 256 entries of three bytes, 769
            // bytes in all. True colour files carry none, hence the condition.
            EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
        }

        const ByteBuffer ours = testing::rgbBytesOf(picture);
        const auto back = decodePcx(pcx);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(testing::rgbBytesOf(*back), ours);
        if (!trueColour) {
            // Equal colours alone would still allow a reader that renumbers the palette; this
            // requires the same index for every pixel.
            EXPECT_EQ(back->indices, picture.indices);
        }
        const Text path = folder.file("ours.pcx");
        testing::writeBytes(path, pcx);
        EXPECT_EQ(testing::decodeWithNetpbm("pcxtoppm", path, folder), ours) << trueColour;
        EXPECT_EQ(testing::decodeWithImageMagick(path, folder), ours) << trueColour;
    }
}

// Shallow pictures are widened when written, so the depth changes over the round trip and only the
// colours are expected to survive.
TEST(PcxWriter, WritesIndexedPicturesOfEveryDepthAsEightBits) {
    for (const int bits : {1, 4}) {
        Picture picture = *makeIndexedPicture(5, 3, bits);
        for (std::size_t i = 0; i < picture.palette.size(); ++i) {
            // At most 16 entries exist here, so the red value peaks at 15 * 16 = 240 and stays
            // distinct for each entry.
            picture.palette[i] = {static_cast<std::uint8_t>(i * 16), 1, 2};
        }
        for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
            // The remainder keeps each index inside the palette: with two entries the 15 pixels
            // alternate 0 and 1, and with sixteen they run from 0 to 14.
            picture.indices[i] = static_cast<std::uint8_t>(i % picture.palette.size());
        }
        const auto back = decodePcx(encodePcx(picture));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->bitDepth, 8);
        EXPECT_EQ(testing::rgbBytesOf(*back), testing::rgbBytesOf(picture));
    }
    // A picture without pixels gives an empty buffer, which is how the encoder reports that there
    // is nothing to write.
    EXPECT_TRUE(encodePcx(Picture{}).empty());
}

TEST(PcxReader, ShowsOneBitPicturesWithABlankPaletteInBlackAndWhite) {
    TempFolder folder;
    const Text pbm = folder.file("grey.pbm");
    testing::runToolOrFail({"pbmmake", "-gray", "16", "4"}, pbm);
    const Text pcx = folder.file("grey.pcx");
    testing::runToolOrFail({"ppmtopcx", pbm}, pcx);
    ByteBuffer bytes = testing::readBytes(pcx);
    // Only a file of one bit in one plane reaches the black and white rule, so both header fields
    // are confirmed before the palette is blanked.
    ASSERT_EQ(bytes[3], 1);
    ASSERT_EQ(bytes[65], 1);
    // Bytes 16 to 63 are the header palette, 16 entries of three bytes. Once zeroed, both pixel
    // values would come out black if the palette were taken literally.
    std::fill(bytes.begin() + 16, bytes.begin() + 64, 0);
    // The blanked bytes go back to disk so that pcxtoppm judges the same file as our reader.
    testing::writeBytes(pcx, bytes);

    const auto picture = decodePcx(bytes);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(picture->palette[1], (Rgb{255, 255, 255}));
    EXPECT_EQ(testing::rgbBytesOf(*picture), testing::decodeWithNetpbm("pcxtoppm", pcx, folder));
}

TEST(PcxReader, RefusesWhatItCannotReadCleanly) {
    const ByteBuffer good = encodePcx(runsAndEscapes(false));
    // The unspoilt file has to decode first; otherwise every refusal below could have some common
    // cause and prove nothing.
    ASSERT_TRUE(decodePcx(good).has_value());
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*spoil)(ByteBuffer&);
    };
    // Each case breaks one thing in a file that is otherwise intact. The left edge moves to 100 in
    // a picture 67 wide, the line length drops to 66 bytes for 67 pixels, and the missing rows
    // leave 72 bytes of pixel data between the header and the palette.
    const Case cases[] = {
        {"not a PCX", [](ByteBuffer& b) { b[0] = 0x0B; }},
        {"a later version", [](ByteBuffer& b) { b[1] = 6; }},
        {"an unknown encoding", [](ByteBuffer& b) { b[2] = 2; }},
        {"3 bits per pixel", [](ByteBuffer& b) { b[3] = 3; }},
        {"2 planes of 8 bits", [](ByteBuffer& b) { b[65] = 2; }},
        {"right edge left of the left one", [](ByteBuffer& b) { putU16(b, 4, 100); }},
        {"lines too short for the width", [](ByteBuffer& b) { putU16(b, 66, 66); }},
        {"no palette marker", [](ByteBuffer& b) { b[b.size() - 769] = 0; }},
        {"rows missing", [](ByteBuffer& b) { b.erase(b.begin() + 200, b.end() - 769); }},
        {"header only", [](ByteBuffer& b) { b.resize(128); }},
        {"header cut", [](ByteBuffer& b) { b.resize(100); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage from adding up.
        ByteBuffer spoilt = good;
        c.spoil(spoilt);
        EXPECT_FALSE(decodePcx(spoilt).has_value()) << c.name;
    }
}

}  // namespace
}  // namespace vantor::imaging
