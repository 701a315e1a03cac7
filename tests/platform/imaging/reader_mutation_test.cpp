// Every reader meets cut and corrupted copies of real files: it may refuse them or decode
// something, but it never reads outside its buffer (the sanitizer build checks that), never
// crashes, and whatever it returns is a well-formed picture.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/imaging/bitmap_facility.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/gdiplus.h"
#include "platform/imaging/image_object.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_reader.h"
#include "platform/imaging/picture_decoding.h"
#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// The invariants that code using a Picture may rely on. It returns void because the ASSERT macros
// leave the function with a plain return; they end this check only, and the calling test carries
// on with its next input.
void expectWellFormed(const Picture& picture, const std::string& what) {
    ASSERT_TRUE(isPictureSizeAllowed(picture.width, picture.height)) << what;
    if (picture.indexed()) {
        // The palette is full for its depth, for example 16 entries at 4 bits, even when the file
        // supplied fewer colours.
        ASSERT_EQ(picture.palette.size(), std::size_t{1} << picture.bitDepth) << what;
        ASSERT_EQ(picture.indices.size(), picture.pixelCount()) << what;
        // This matters for the shallow depths: at 8 bits each possible byte has an entry, but at 1
        // bit an index of 2 would read past the palette.
        for (const std::uint8_t index : picture.indices) {
            ASSERT_LT(index, picture.palette.size()) << what;
        }
    } else {
        ASSERT_TRUE(picture.bitDepth == 16 || picture.bitDepth == 24 || picture.bitDepth == 32)
            << what;
        ASSERT_EQ(picture.colours.size(), picture.pixelCount()) << what;
    }
}

using Reader = std::function<std::optional<Picture>(Bytes)>;

// A reader under test and the ImageMagick options that make a file it must accept. The reader is a
// std::function, so plain decoders and the longer routes below run through the same test.
struct Subject {
    const char* name;
    std::vector<std::string> output;  // how ImageMagick makes the original
    Reader read;
};

void PrintTo(const Subject& value, std::ostream* out) {
    *out << value.name;
}

// Takes the bytes through the flat GDI+ calls: stream, image, and a save as JPEG. A refusal by
// GDI+ comes back as no picture. It needs the session started by the test environment at the end.
std::optional<Picture> throughGdiplus(Bytes data) {
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, true, &stream);
    stream->Write(data.data(), static_cast<std::uint32_t>(data.size()), nullptr);
    // Writing leaves the position at the end of the stream, so without this the image would be
    // created from no data.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    GpBitmap* image = nullptr;
    const int status = GdipCreateBitmapFromStream(stream, &image);
    std::optional<Picture> picture;
    if (status == GpStatus::Ok) {
        // What the stand-in decoded is what our decoders make of the same bytes.
        picture = decodePicture(data);
        IStream* out = nullptr;
        CreateStreamOnHGlobal(nullptr, true, &out);
        const CLSID jpeg{
            0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        // Encoding walks over the whole decoded image, so a malformed one has a chance to show
        // itself to the sanitizer here.
        EXPECT_EQ(GdipSaveImageToStream(image, out, &jpeg, nullptr), GpStatus::Ok);
        out->Release();
        // The image goes before its source stream, since GDI+ may read from the stream for as long
        // as the image lives.
        GdipDisposeImage(image);
    }
    stream->Release();
    return picture;
}

// Runs a load, three depth conversions and three saves on each input. Whether the load worked is
// read from the bitmap being empty, so the empty bitmap takes the same route as a decoded one.
std::optional<Picture> throughBitmapFacility(Bytes data) {
    Bitmap bitmap;
    loadBitmapFromBytes(bitmap, data);
    // Conversions and saving of whatever came out must hold up as well.
    for (const int depth : {4, 8, 24}) {
        const Bitmap converted = convertBitmapDepth(bitmap, depth);
        // Both directions count: a loaded bitmap must give bytes at each depth, and an empty one
        // must give none.
        EXPECT_EQ(saveBitmapToBytes(converted).empty(), bitmap.empty());
    }
    return bitmap.empty() ? std::nullopt : std::optional<Picture>(bitmap.picture);
}

std::optional<Picture> throughImageObject(Bytes data) {
    CxImage image;
    // The format is left to the content, so a damaged signature may send the bytes to a different
    // decoder or to none.
    if (!decodeImageFromBytes(image, data, kImageFormatFromContent)) {
        return std::nullopt;
    }
    ByteBuffer out;
    // Whatever was decoded must also be encodable, even when corrupted headers gave it an unusual
    // size or depth.
    EXPECT_TRUE(encodeImageToBytes(image, out, kImageFormatPcx));
    return image.picture();
}

class MutatedFiles : public ::testing::TestWithParam<Subject> {};

// Three rounds for each reader: the intact file, which must decode, then cut copies and corrupted
// copies, for which a refusal is as good as a well-formed picture.
TEST_P(MutatedFiles, AreRefusedOrDecodedSafely) {
    const Subject& subject = GetParam();
    TempFolder folder;
    const Text path = folder.file("original");
    // The picture is small because each subject is read well over a thousand times.
    testing::drawWithImageMagick(testing::plasmaSource(29, 17), subject.output, path);
    const ByteBuffer original = testing::readBytes(path);
    const auto whole = subject.read(original);
    ASSERT_TRUE(whole.has_value()) << "the unchanged file is read";
    expectWellFormed(*whole, "original");

    // Every cut up to the first few hundred bytes, then cuts spread over the rest.
    std::vector<std::size_t> cuts;
    // Starts at 0, so the empty buffer is among the cuts, and single steps hit every boundary
    // inside the headers.
    for (std::size_t n = 0; n < std::min<std::size_t>(original.size(), 400); ++n) {
        cuts.push_back(n);
    }
    // A file of 1550 bytes, for example, steps by 1550 / 97 = 15 and adds 77 cuts from 400 on, so
    // long files do not cost more reads than short ones.
    for (std::size_t n = 400; n < original.size();
         n += std::max<std::size_t>(1, original.size() / 97)) {
        cuts.push_back(n);
    }
    for (const std::size_t n : cuts) {
        // A copy of exactly n bytes puts the end of the allocation at the cut. A mere view into
        // the original would hide a read past it from the sanitizer.
        const ByteBuffer cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n));
        if (const auto picture = subject.read(cut)) {
            expectWellFormed(*picture, "cut at " + std::to_string(n));
        }
    }

    // Bytes changed at random, mostly in the headers where the reader decides what to trust.
    std::mt19937 random(20240611);
    for (int round = 0; round < 1500; ++round) {
        ByteBuffer mutated = original;
        // One to four changes, going round in turn: round 6 makes 1 + 6 % 4 = 3.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            // Every third round may hit any byte; the others stay within the first 140, which
            // takes in the 128-byte PCX header and the 54 bytes that open a common BMP.
            const std::size_t span =
                round % 3 == 0 ? mutated.size() : std::min<std::size_t>(mutated.size(), 140);
            const std::size_t at = random() % span;
            // Every fifth round flips single bits, which gives values close to the real ones, such
            // as a width off by a power of two. The other rounds put in whole random bytes. A
            // position can be hit twice or receive its old value, so a copy may turn out
            // unchanged.
            mutated[at] = round % 5 == 0
                              ? static_cast<std::uint8_t>(mutated[at] ^ (1u << (random() % 8)))
                              : static_cast<std::uint8_t>(random());
        }
        if (const auto picture = subject.read(mutated)) {
            expectWellFormed(*picture, "round " + std::to_string(round));
        }
    }
}

// The first twelve subjects call one decoder directly; the last four send similar files through
// the facilities built around them. The names contain letters and digits only, so they serve as
// test names without any replacement.
INSTANTIATE_TEST_SUITE_P(
    Readers, MutatedFiles,
    ::testing::Values(
        Subject{"Bmp24",
                {"-type", "TrueColor", "-compress", "none", "BMP3:"},
                [](Bytes d) { return decodeBmp(d); }},
        Subject{"Bmp8Rle",
                {"-colors", "60", "-compress", "RLE", "BMP3:"},
                [](Bytes d) { return decodeBmp(d); }},
        Subject{"Bmp4",
                {"-colors", "16", "-compress", "none", "BMP3:"},
                [](Bytes d) { return decodeBmp(d); }},
        Subject{"Bmp1",
                {"-monochrome", "-compress", "none", "BMP3:"},
                [](Bytes d) { return decodeBmp(d); }},
        Subject{"BmpV5BitFields", {"-alpha", "set", "BMP:"}, [](Bytes d) { return decodeBmp(d); }},
        Subject{"Bmp565",
                {"-define", "bmp:subtype=RGB565", "BMP:"},
                [](Bytes d) { return decodeBmp(d); }},
        Subject{"BmpOs2", {"-colors", "30", "BMP2:"}, [](Bytes d) { return decodeBmp(d); }},
        Subject{"Pcx8", {"-colors", "100", "PCX:"}, [](Bytes d) { return decodePcx(d); }},
        Subject{"Pcx24", {"-type", "TrueColor", "PCX:"}, [](Bytes d) { return decodePcx(d); }},
        Subject{"JpegBaseline", {"JPEG:"}, [](Bytes d) { return decodeJpeg(d); }},
        Subject{"JpegProgressive",
                {"-interlace", "Plane", "JPEG:"},
                [](Bytes d) { return decodeJpeg(d); }},
        Subject{
            "JpegGrey", {"-colorspace", "Gray", "JPEG:"}, [](Bytes d) { return decodeJpeg(d); }},
        Subject{"BitmapFacility",
                {"-colors", "16", "-compress", "none", "BMP3:"},
                throughBitmapFacility},
        Subject{"ImageObjectPcx", {"-colors", "100", "PCX:"}, throughImageObject},
        Subject{"GdiplusBmp", {"-type", "TrueColor", "-compress", "none", "BMP3:"}, throughGdiplus},
        Subject{"GdiplusJpeg", {"JPEG:"}, throughGdiplus}),
    [](const auto& info) { return std::string(info.param.name); });

// A GDI+ session for the stand-in's subjects above.
class GdiplusForTheseTests : public ::testing::Environment {
  public:
    // GoogleTest calls this once before the first test, ahead of any GDI+ call made by the
    // subjects.
    void SetUp() override {
        const GdiplusStartupInput input{};
        GdiplusStartup(&token_, &input, nullptr);
    }
    void TearDown() override { GdiplusShutdown(token_); }

  private:
    // Filled in by the startup and handed back at shutdown to end that same session.
    std::uintptr_t token_ = 0;
};
// Initialising this constant registers the environment before main runs the tests. GoogleTest
// takes ownership and deletes the object, so nothing here may free it.
const auto* const kGdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusForTheseTests);

}  // namespace
}  // namespace vantor::imaging
