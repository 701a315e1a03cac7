// The BMP reader and writer against ImageMagick and netpbm: every header form and depth they
// write decodes to the pixels they decode, and what we write decodes in them to our pixels.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// One row of the parameter table: what the tool is told to do, and the header values its file must
// then show. Keeping both together lets the test notice when the tool picks another form than the
// row's name says.
struct BmpForm {
    const char* name;
    std::vector<std::string> output;  // convert's output options and prefix
    std::uint32_t headerSize;
    int bitCount;
    // Compared with the file only when headerSize is not 12, so the zeros in the 12-byte rows are
    // never looked at.
    std::uint32_t compression;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BmpForm. Without it a failing case would be reported as a dump of the struct's bytes.
void PrintTo(const BmpForm& value, std::ostream* out) {
    *out << value.name;
}

// Reads two bytes for width 2 and four for any other value, widening both to 32 bits so that
// callers compare one type. Offsets count from the start of the file, so they include the 14-byte
// file header.
std::uint32_t headerField(const ByteBuffer& bmp, std::size_t offset, int width) {
    const ByteReader in(bmp);
    return width == 2 ? in.u16(offset) : in.u32(offset);
}

// Guards the decoding tests against passing on the wrong kind of file. The ASSERT leaves only this
// function, so the calling test still goes on to decode after a mismatch.
void expectForm(const ByteBuffer& bmp, std::uint32_t headerSize, int bitCount,
                std::uint32_t compression) {
    // The header size comes first because it decides where the other fields lie; with an
    // unexpected size the checks below would read unrelated bytes.
    ASSERT_EQ(headerField(bmp, 14, 4), headerSize) << "the tool wrote another header";
    // The 12-byte header stores width and height in 16 bits each, which puts the bit count at 14 +
    // 10 = 24 instead of 14 + 14 = 28. It ends at byte 26 and has no compression field, so offset
    // 30 would already be colour table or pixels.
    const bool os2 = headerSize == 12;
    EXPECT_EQ(headerField(bmp, os2 ? 24 : 28, 2), static_cast<std::uint32_t>(bitCount));
    if (!os2) {
        EXPECT_EQ(headerField(bmp, 30, 4), compression);
    }
}

class ImageMagickBmp : public ::testing::TestWithParam<BmpForm> {};

// Two independent decoders read the same file, and their RGB bytes must be equal, so no stored
// reference pictures are needed.
TEST_P(ImageMagickBmp, DecodesToTheSamePixelsAsImageMagick) {
    const BmpForm& form = GetParam();
    TempFolder folder;
    const Text path = folder.file("made.bmp");
    // A width of 53 makes rows need padding at the depths below 32 bits: 53 * 3 = 159 bytes are
    // stored as 160 at 24 bits, and 7 bytes as 8 at 1 bit. A reader that ignored the padding would
    // shift each following row.
    testing::drawWithImageMagick(testing::plasmaSource(53, 29), form.output, path);
    const ByteBuffer bytes = testing::readBytes(path);
    expectForm(bytes, form.headerSize, form.bitCount, form.compression);

    const auto picture = decodeBmp(bytes);
    // This must stop the test, because the lines below dereference the optional.
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 53);
    EXPECT_EQ(picture->height, 29);
    // The picture keeps the depth of the file; a palette picture is not widened to true colour on
    // reading.
    EXPECT_EQ(picture->bitDepth, form.bitCount);
    EXPECT_EQ(testing::rgbBytesOf(*picture), testing::decodeWithImageMagick(path, folder));
}

// The names returned by the last argument become part of the test names, so they must be unique
// and made of letters and digits only. Compression 1 goes with the run-length row and 3 with the
// rows whose channels are described by bit masks.
INSTANTIATE_TEST_SUITE_P(
    Forms, ImageMagickBmp,
    ::testing::Values(
        BmpForm{"Windows24", {"-type", "TrueColor", "-compress", "none", "BMP3:"}, 40, 24, 0},
        BmpForm{"Windows8", {"-colors", "200", "-compress", "none", "BMP3:"}, 40, 8, 0},
        BmpForm{"Windows8Rle", {"-colors", "120", "-compress", "RLE", "BMP3:"}, 40, 8, 1},
        BmpForm{"Windows4", {"-colors", "16", "-compress", "none", "BMP3:"}, 40, 4, 0},
        BmpForm{"Windows1", {"-monochrome", "-compress", "none", "BMP3:"}, 40, 1, 0},
        BmpForm{"V5Header24", {"-type", "TrueColor", "BMP:"}, 124, 24, 0},
        BmpForm{"V5Header32BitFields", {"-alpha", "set", "BMP:"}, 124, 32, 3},
        BmpForm{"V5Header565", {"-define", "bmp:subtype=RGB565", "BMP:"}, 124, 16, 3},
        BmpForm{"V5Header555", {"-define", "bmp:subtype=RGB555", "BMP:"}, 124, 16, 3},
        BmpForm{"Os2Header24", {"-type", "TrueColor", "BMP2:"}, 12, 24, 0},
        BmpForm{"Os2Header8", {"-colors", "64", "-type", "Palette", "BMP2:"}, 12, 8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Has no compression member because the test expects 0 for each of these rows.
struct NetpbmForm {
    const char* name;
    std::vector<std::string> options;  // ppmtobmp's
    // Has to fit the depth, such as 11 colours for 4 bits, which hold at most 16. The 24-bit rows,
    // which have no palette to fill, pass 0.
    int colours;                       // colours of the source picture
    std::uint32_t headerSize;
    int bitCount;
};

void PrintTo(const NetpbmForm& value, std::ostream* out) {
    *out << value.name;
}

class NetpbmBmp : public ::testing::TestWithParam<NetpbmForm> {};

// The counterpart of the ImageMagick test with a second, unrelated writer and reader, so that a
// peculiarity of one tool is not taken for the format.
TEST_P(NetpbmBmp, DecodesToTheSamePixelsAsNetpbm) {
    const NetpbmForm& form = GetParam();
    TempFolder folder;
    const Text bmp =
        testing::makeWithNetpbm("ppmtobmp", form.options, form.colours, 45, 19, folder, "made.bmp");
    const ByteBuffer bytes = testing::readBytes(bmp);
    // The 0 is compared only in the 40-byte rows; expectForm skips it for 12-byte headers.
    expectForm(bytes, form.headerSize, form.bitCount, 0);

    const auto picture = decodeBmp(bytes);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->bitDepth, form.bitCount);
    EXPECT_EQ(testing::rgbBytesOf(*picture), testing::decodeWithNetpbm("bmptopnm", bmp, folder));
}

// Covers the same four depths under both header sizes, since the two differ in field widths and in
// colour table entries, which take three bytes after a 12-byte header and four after a 40-byte
// one.
INSTANTIATE_TEST_SUITE_P(
    Forms, NetpbmBmp,
    ::testing::Values(NetpbmForm{"Windows1", {"-windows", "-bpp", "1"}, 2, 40, 1},
                      NetpbmForm{"Windows4", {"-windows", "-bpp", "4"}, 11, 40, 4},
                      NetpbmForm{"Windows8", {"-windows", "-bpp", "8"}, 150, 40, 8},
                      NetpbmForm{"Windows24", {"-windows", "-bpp", "24"}, 0, 40, 24},
                      NetpbmForm{"Os2Header1", {"-os2", "-bpp", "1"}, 2, 12, 1},
                      NetpbmForm{"Os2Header4", {"-os2", "-bpp", "4"}, 9, 12, 4},
                      NetpbmForm{"Os2Header8", {"-os2", "-bpp", "8"}, 200, 12, 8},
                      NetpbmForm{"Os2Header24", {"-os2", "-bpp", "24"}, 0, 12, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// Rewrites an uncompressed bottom-up BMP with a 40-byte header as the same picture stored
// top-down: the height negated and the rows in the opposite order.
ByteBuffer storedTopDown(const ByteBuffer& bmp) {
    const ByteReader in(bmp);
    const std::uint32_t offset = in.u32(10);
    const auto height = static_cast<std::size_t>(in.s32(22));
    // Derived from the file size, so it includes the row padding but holds only if nothing follows
    // the last row. At 31 x 17 and 24 bits, 1632 bytes of pixels give 96 per row: 93 of colour and
    // 3 of padding.
    const std::size_t rowLength = (bmp.size() - offset) / height;
    ByteBuffer flipped = bmp;
    // The minus is applied to a signed value and then stored as its two's complement bits, so 17
    // becomes 0xFFFFFFEF.
    putU32(flipped, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));
    // Reads from bmp and writes to the copy, because swapping in place would overwrite rows still
    // to be moved. With 17 rows, row 0 lands at position 16 and row 8 stays where it is.
    for (std::size_t row = 0; row < height; ++row) {
        std::copy_n(
            bmp.begin() + static_cast<std::ptrdiff_t>(offset + row * rowLength), rowLength,
            flipped.begin() + static_cast<std::ptrdiff_t>(offset + (height - 1 - row) * rowLength));
    }
    return flipped;
}

// Keeps only the first entries of the colour table, declared in the colours-used field.
ByteBuffer withShortColourTable(const ByteBuffer& bmp, std::uint32_t entries) {
    // The pixels are not touched, so each index in them must be below entries, and entries must
    // not exceed the table already there. The header must have the four-byte table entries of the
    // Windows forms.
    const ByteReader in(bmp);
    // The table starts right after the information header, at 14 + 40 = 54 for a 40-byte one.
    const std::uint32_t table = 14 + in.u32(14);
    const std::uint32_t offset = in.u32(10);
    // With five entries this keeps 54 + 20 = 74 bytes, and the old pixel data is then appended
    // directly behind them.
    ByteBuffer cut(bmp.begin(), bmp.begin() + table + 4 * entries);
    cut.insert(cut.end(), bmp.begin() + offset, bmp.end());
    // File size, pixel offset and colours-used must all follow the cut. With the old offset, a
    // reader would start too far into the pixels.
    putU32(cut, 2, static_cast<std::uint32_t>(cut.size()));
    putU32(cut, 10, table + 4 * entries);
    putU32(cut, 46, entries);
    return cut;
}

// Cuts a 124-byte information header down to a shorter Windows form (52, 56 or 108 bytes: the
// fields they share come first), moving the colour table and pixels along.
ByteBuffer withHeaderCutTo(const ByteBuffer& bmp, std::uint32_t size) {
    const ByteReader in(bmp);
    // The subtraction is unsigned, so size must not be larger than the present header. Going from
    // 124 to 52 removes 72 bytes, and a pixel offset of 138 becomes 66.
    const std::uint32_t cut = in.u32(14) - size;
    ByteBuffer shorter(bmp.begin(), bmp.begin() + 14 + size);
    // Continues behind the old header, so whatever follows it, colour table included, moves as one
    // block and keeps its inner layout.
    shorter.insert(shorter.end(), bmp.begin() + 14 + in.u32(14), bmp.end());
    putU32(shorter, 2, static_cast<std::uint32_t>(shorter.size()));
    putU32(shorter, 10, in.u32(10) - cut);
    putU32(shorter, 14, size);
    return shorter;
}

// Our reader gets the shortened file while ImageMagick reads the untouched one, so the expected
// pixels do not depend on the header surgery.
TEST(BmpReader, ReadsTheShorterWindowsHeaders) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> output;
        std::uint32_t headerSize;
    };
    // The sizes follow from what each picture needs. 52 bytes still hold the three colour masks of
    // the 565 file, and 56 add the alpha mask for the 32-bit one. The 40-colour case checks that a
    // colour table is found behind a 108-byte header.
    const Case cases[] = {
        {{"-define", "bmp:subtype=RGB565", "BMP:"}, 52},
        {{"-alpha", "set", "BMP:"}, 56},
        {{"-type", "TrueColor", "BMP:"}, 108},
        {{"-colors", "40", "-compress", "none", "BMP:"}, 108},
    };
    for (const Case& c : cases) {
        const Text path = folder.file("made.bmp");
        testing::drawWithImageMagick(testing::plasmaSource(23, 11), c.output, path);
        const ByteBuffer original = testing::readBytes(path);
        // withHeaderCutTo relies on this: the sizes in the table are all smaller than 124, so the
        // cut can't wrap round.
        ASSERT_EQ(headerField(original, 14, 4), 124u);
        const auto picture = decodeBmp(withHeaderCutTo(original, c.headerSize));
        ASSERT_TRUE(picture.has_value()) << c.headerSize;
        EXPECT_EQ(testing::rgbBytesOf(*picture), testing::decodeWithImageMagick(path, folder))
            << c.headerSize;
    }
}

TEST(BmpReader, ReadsTopDownRowsAndShortColourTables) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<std::string> output;
        // A plain function pointer, so the lambda in the table can capture nothing and carries its
        // entry count as a literal.
        ByteBuffer (*rewrite)(const ByteBuffer&);
    };
    // The last case can drop all but five table entries because -colors 5 leaves the picture with
    // no more than five colours, so no index points past the shortened table.
    const Case cases[] = {
        {"top-down 24", {"-type", "TrueColor", "-compress", "none", "BMP3:"}, storedTopDown},
        {"top-down 8", {"-colors", "90", "-compress", "none", "BMP3:"}, storedTopDown},
        {"top-down 1", {"-monochrome", "-compress", "none", "BMP3:"}, storedTopDown},
        {"five-entry table",
         {"+dither", "-colors", "5", "-compress", "none", "BMP3:"},
         [](const ByteBuffer& bmp) { return withShortColourTable(bmp, 5); }},
    };
    for (const Case& c : cases) {
        const Text path = folder.file("made.bmp");
        testing::drawWithImageMagick(testing::plasmaSource(31, 17), c.output, path);
        // Only memory is rewritten here; the file at path stays as the tool made it and supplies
        // the expected pixels below.
        const ByteBuffer rewritten = c.rewrite(testing::readBytes(path));
        const auto picture = decodeBmp(rewritten);
        ASSERT_TRUE(picture.has_value()) << c.name;
        EXPECT_EQ(testing::rgbBytesOf(*picture), testing::decodeWithImageMagick(path, folder))
            << c.name;
        // ImageMagick reads the rewritten file the same way.
        const Text again = folder.file("rewritten.bmp");
        // Goes to a second name to keep the original intact. Reading it back with ImageMagick
        // checks the rewriting helpers themselves, which our reader alone could not do if it
        // shared their mistake.
        testing::writeBytes(again, rewritten);
        EXPECT_EQ(testing::rgbBytesOf(*picture), testing::decodeWithImageMagick(again, folder))
            << c.name;
    }
}

// A BMP with a 40-byte header, the given palette and the given pixel data.
ByteBuffer handMadeBmp(int width, int height, int bits, std::uint32_t compression,
                       const std::vector<Rgb>& palette, const ByteBuffer& pixels) {
    // 54 is the 14-byte file header plus the 40-byte information header. The zero fill also
    // supplies the fields not set below and the fourth byte of each colour table entry. Pixels are
    // taken as given, so the caller must pad the rows or encode the stream.
    ByteBuffer bmp(54 + 4 * palette.size(), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Must run before the pixels are appended, while the size still equals the start of the pixel
    // data: 54 + 64 = 118 with 16 colours.
    putU32(bmp, 10, static_cast<std::uint32_t>(bmp.size()));
    putU32(bmp, 14, 40);
    putU32(bmp, 18, static_cast<std::uint32_t>(width));
    putU32(bmp, 22, static_cast<std::uint32_t>(height));
    putU16(bmp, 26, 1);
    putU16(bmp, 28, static_cast<std::uint16_t>(bits));
    putU32(bmp, 30, compression);
    putU32(bmp, 34, static_cast<std::uint32_t>(pixels.size()));
    putU32(bmp, 46, static_cast<std::uint32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Table entries are stored blue first, the reverse of the member order in Rgb.
        bmp[54 + 4 * i] = palette[i].b;
        bmp[55 + 4 * i] = palette[i].g;
        bmp[56 + 4 * i] = palette[i].r;
    }
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    // Must come after the insertion, since this field holds the size of the whole file.
    putU32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    return bmp;
}

// Spreads the levels evenly from 0 to 255, so 4 entries give 0, 85, 170 and 255. A count of 1
// would divide by zero.
std::vector<Rgb> greyRamp(int count) {
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 255 / (count - 1));
        palette.push_back({level, level, level});
    }
    return palette;
}

// Hand-written streams give control over codes that a tool's encoder might never choose, and the
// expected indices can be worked out on paper.
TEST(BmpReader, DecodesRunLengthCodesOfBothDepths) {
    // Stored rows bottom-up; the picture's rows below are top-down.
    struct Case {
        const char* name;
        int bits;
        // In the first stream, 3, 7 is a run of three sevens, and 0, 3, 1, 2, 3, 0 is an absolute
        // run of three indices with one byte to pad it to an even length. Then 0, 0 ends the row,
        // and the closing 0, 1 ends the bitmap.
        ByteBuffer stream;
        std::vector<std::uint8_t> indices;  // 6 x 3, rows top-down
    };
    // In the delta case, 2, 6 leaves the position at column 2 of the bottom row; 0, 2, 2, 1 moves
    // two columns right and one row up, so 1, 8 writes column 4 of the middle row. In the clipped
    // case, nine threes fill only six pixels, and the run 6, 2 finds its row already full and is
    // dropped.
    const Case cases[] = {
        {"RLE8 runs, absolute run with padding, end of line, end of bitmap",
         8,
         {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 6, 9, 0, 0, 2, 4, 2, 5, 0, 0, 0, 1},
         {4, 4, 5, 5, 0, 0, /**/ 9, 9, 9, 9, 9, 9, /**/ 7, 7, 7, 1, 2, 3}},
        {"RLE8 delta skips pixels, which keep index 0",
         8,
         {2, 6, 0, 2, 2, 1, 1, 8, 0, 1},
         {0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 8, 0, /**/ 6, 6, 0, 0, 0, 0}},
        {"RLE4 runs alternate their two nibbles, absolute nibbles are padded to words",
         4,
         {5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 0, 6, 0xFF, 0, 1},
         {15, 15, 15, 15, 15, 15, /**/ 10, 11, 12, 0, 0, 0, /**/ 1, 2, 1, 2, 1, 0}},
        {"a run past the end of the row is clipped, and so is the next one before its end of line",
         8,
         {9, 3, 0, 0, 6, 1, 6, 2, 0, 1},
         {0, 0, 0, 0, 0, 0, /**/ 1, 1, 1, 1, 1, 1, /**/ 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        // Compression 1 is the 8-bit run-length code and 2 the 4-bit one. The palette has 16
        // entries at both depths, which covers the largest index used, 15.
        const ByteBuffer bmp =
            handMadeBmp(6, 3, c.bits, c.bits == 8 ? 1 : 2, greyRamp(16), c.stream);
        const auto picture = decodeBmp(bmp);
        ASSERT_TRUE(picture.has_value()) << c.name;
        // Compares indices rather than colours, so a wrong index is reported as such and the
        // palette is checked on its own in the next line.
        EXPECT_EQ(picture->indices, c.indices) << c.name;
        EXPECT_EQ(picture->palette[15], (Rgb{255, 255, 255})) << c.name;
        // ImageMagick reads them alike (it has no RLE4 writer, but a reader), except that it
        // carries runs past a row's end over into the next row, where Windows clips them.
        if (std::string(c.name).starts_with("a run past")) {
            continue;
        }
        TempFolder folder;
        const Text path = folder.file("hand.bmp");
        testing::writeBytes(path, bmp);
        // It reports a delta code as an unexpected end of file, after decoding it well.
        EXPECT_EQ(testing::rgbBytesOf(*picture),
                  testing::decodeWithImageMagick(path, folder, /*complaintsAllowed=*/true))
            << c.name;
    }
}

TEST(BmpReader, RefusesWhatItCannotReadCleanly) {
    // Each row holds two indices and two padding bytes, so the file is 54 + 16 + 8 = 78 bytes
    // long. The cases below rely on the last 8 being the pixels.
    const ByteBuffer good = handMadeBmp(2, 2, 8, 0, greyRamp(4), {0, 1, 0, 0, 2, 3, 0, 0});
    // Without this, the refusals below would prove nothing, since a base file that is itself
    // refused would satisfy them all.
    ASSERT_TRUE(decodeBmp(good).has_value());
    struct Case {
        const char* name;
        void (*spoil)(ByteBuffer&);
    };
    const Case cases[] = {
        {"no signature", [](ByteBuffer& b) { b[0] = 'b'; }},
        {"unknown header size", [](ByteBuffer& b) { putU32(b, 14, 44); }},
        {"zero width", [](ByteBuffer& b) { putU32(b, 18, 0); }},
        {"negative width", [](ByteBuffer& b) { putU32(b, 18, 0xFFFFFFFE); }},
        {"wider than the limit", [](ByteBuffer& b) { putU32(b, 18, 16385); }},
        {"too many pixels",
         [](ByteBuffer& b) {
             // Neither side is above the width of 16384, one less than in the case before, but
             // their product is 268,435,456 pixels.
             putU32(b, 18, 16384);
             putU32(b, 22, 16384);
         }},
        {"rows missing", [](ByteBuffer& b) { b.resize(b.size() - 1); }},
        {"bit count 2", [](ByteBuffer& b) { putU16(b, 28, 2); }},
        {"JPEG compression", [](ByteBuffer& b) { putU32(b, 30, 4); }},
        {"RLE4 at 8 bits", [](ByteBuffer& b) { putU32(b, 30, 2); }},
        {"pixels inside the header", [](ByteBuffer& b) { putU32(b, 10, 20); }},
        {"pixels beyond the end", [](ByteBuffer& b) { putU32(b, 10, 4000); }},
        {"run-length stream that stops early",
         [](ByteBuffer& b) {
             // Replaces the 8 pixel bytes with a single run of two pixels, so the stream ends
             // without an end-of-bitmap code.
             putU32(b, 30, 1);
             b.resize(b.size() - 8);
             b.push_back(2);
             b.push_back(3);
         }},
        {"run-length stream cut inside an absolute run",
         [](ByteBuffer& b) {
             putU32(b, 30, 1);
             b.resize(b.size() - 8);
             // Announces an absolute run of five indices but supplies three.
             for (const std::uint8_t byte : {0, 5, 1, 2, 3}) {
                 b.push_back(byte);
             }
         }},
        {"run-length stream cut inside a delta",
         [](ByteBuffer& b) {
             putU32(b, 30, 1);
             b.resize(b.size() - 8);
             // A delta code needs a column and a row step; only the first of them is there.
             b.push_back(0);
             b.push_back(2);
             b.push_back(1);
         }},
        {"run-length top-down",
         [](ByteBuffer& b) {
             // The pixel bytes stay in place and begin with 0, 1, which as run-length codes is an
             // end of bitmap. The stream is therefore complete, and the negative height is what
             // remains to be refused.
             putU32(b, 30, 1);
             putU32(b, 22, static_cast<std::uint32_t>(-2));
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that only one thing is wrong at a time.
        ByteBuffer spoilt = good;
        c.spoil(spoilt);
        EXPECT_FALSE(decodeBmp(spoilt).has_value()) << c.name;
    }
}

TEST(BmpReader, ClassicFormsOnlyRefusesCompressionAndNewerHeaders) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> output;
        bool classic;
    };
    // The two refused rows fail for different reasons: the first has a 40-byte header but
    // run-length data, the second is uncompressed behind a 124-byte header.
    const Case cases[] = {
        {{"-type", "TrueColor", "-compress", "none", "BMP3:"}, true},
        {{"-colors", "16", "-compress", "none", "BMP3:"}, true},
        {{"-type", "TrueColor", "BMP2:"}, true},
        {{"-colors", "120", "-compress", "RLE", "BMP3:"}, false},
        {{"-type", "TrueColor", "BMP:"}, false},
    };
    for (const Case& c : cases) {
        const Text path = folder.file("made.bmp");
        testing::drawWithImageMagick(testing::plasmaSource(16, 8), c.output, path);
        const ByteBuffer bytes = testing::readBytes(path);
        // Shows that the file itself is readable, so a refusal in the next check comes from the
        // restriction to classic forms.
        EXPECT_TRUE(decodeBmp(bytes, BmpForms::all).has_value()) << c.output.back();
        EXPECT_EQ(decodeBmp(bytes, BmpForms::uncompressedClassic).has_value(), c.classic)
            << c.output.back();
    }
}

// The values depend only on the position, so a failure repeats exactly. The makers' results are
// dereferenced unchecked, so size and depth must be ones they accept.
Picture patternedPicture(int width, int height, int bits) {
    Picture picture = bits <= 8 ? *makeIndexedPicture(width, height, bits)
                                : *makeTrueColourPicture(width, height, bits);
    for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        // The products wrap at 256, but 255 - i differs for each entry of a palette of up to 256,
        // so no two entries are equal and a wrong index shows as a wrong colour.
        picture.palette[i] = {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
                              static_cast<std::uint8_t>(i * 11 + 5)};
    }
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        if (bits <= 8) {
            // The remainder keeps each index inside the palette, and i / 5 breaks the regular step
            // so that rows do not simply repeat.
            picture.indices[i] =
                static_cast<std::uint8_t>((i * 7 + i / 5) % picture.palette.size());
        } else {
            Rgb c{static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i * 5 + 1),
                  static_cast<std::uint8_t>(255 - i)};
            // A 16-bit pixel keeps five bits per component. Rounding beforehand means the writer
            // has nothing left to lose, so the exact comparison with our reader can hold at this
            // depth too.
            picture.colours[i] = bits == 16 ? roundTripThrough555(c) : c;
        }
    }
    return picture;
}

TEST(BmpWriter, EveryDepthRoundTripsThroughOurReaderImageMagickAndNetpbm) {
    TempFolder folder;
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        // The widths give rows with and without padding: at 1 bit, 64 pixels fill exactly 8 bytes,
        // while 7 or 13 end inside a byte.
        for (const int width : {1, 7, 13, 64}) {
            const Picture picture = patternedPicture(width, 5, bits);
            const ByteBuffer bmp = encodeBmp(picture);
            // Four bytes for each of the 2^bits entries, so 1024 at 8 bits. With width 7, whose
            // rows are padded to 8 bytes, the file comes to 54 + 1024 + 40 = 1118 bytes.
            const std::size_t table = bits <= 8 ? 4u << bits : 0;
            ASSERT_EQ(bmp.size(), 54 + table + bmpRowLength(width, bits) * 5) << bits;
            expectForm(bmp, 40, bits, 0);

            // Reading with the narrower set of forms also checks that the writer never needs the
            // newer headers or compression.
            const auto back = decodeBmp(bmp, BmpForms::uncompressedClassic);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->bitDepth, bits);
            const ByteBuffer ours = testing::rgbBytesOf(picture);
            EXPECT_EQ(testing::rgbBytesOf(*back), ours) << bits << " bits, width " << width;

            const Text path = folder.file("ours.bmp");
            testing::writeBytes(path, bmp);
            EXPECT_EQ(testing::decodeWithImageMagick(path, folder), ours) << bits << " " << width;
            // netpbm scales 5-bit components by rounding down, not by repeating the bits.
            const int tolerance = bits == 16 ? 1 : 0;
            EXPECT_LE(testing::largestDifference(
                          testing::decodeWithNetpbm("bmptopnm", path, folder), ours),
                      tolerance)
                << bits << " bits, width " << width;
        }
    }
}

// A picture without pixels gives an empty buffer, not a file that consists of headers alone.
TEST(BmpWriter, EmptyPictureWritesNothing) {
    EXPECT_TRUE(encodeBmp(Picture{}).empty());
}

}  // namespace
}  // namespace vantor::imaging
