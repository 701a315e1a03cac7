// The GDI+ stand-in: start and shutdown, memory blocks and streams, and re-encoding a BMP held in
// memory as JPEG the way the picture conversion does it, call by call.
#include "platform/imaging/gdiplus.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/byte_reader.h"
#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/jpeg_codec.h"
#include "tool_fixtures.h"

namespace vantor {
namespace {

using imaging::testing::TempFolder;
namespace tools = imaging::testing;

// Exercises the GDI+ calls and the Win32 calls around them, singly and as one chain. The chain is
// reencode: identifier text becomes UTF-16LE bytes and then a CLSID, the source bytes go into a
// global block under a stream, a bitmap is read from that stream and saved to a second one, and
// the result is copied out of the second stream's block. Tests that re-encode hold a
// GdiplusSession first, because bitmaps are refused without one. ImageMagick draws the source
// pictures, and it and netpbm supply the pixels to compare with.
constexpr const char* kJpegEncoderId = "{557CF401-1A04-11D3-9A73-0000F81EF32E}";

// GDI+ running for the length of a test.
class GdiplusSession {
  public:
    // EXPECT_EQ instead of ASSERT_EQ, because gtest's fatal assertions return from the function,
    // which a constructor does not allow. A failed start is recorded and the test runs on.
    GdiplusSession() {
        const GdiplusStartupInput input{};
        EXPECT_EQ(GdiplusStartup(&token_, &input, nullptr), GpStatus::Ok);
    }
    // Being in the destructor, the shutdown also runs when an ASSERT leaves the test early, so the
    // session does not reach into the next test.
    ~GdiplusSession() { GdiplusShutdown(token_); }

  private:
    // Zero until startup fills it, so the destructor has a defined value to pass even if startup
    // failed.
    std::uintptr_t token_ = 0;
};

// The text as UTF-16LE with a terminating zero unit, sized by a first counting call.
ByteBuffer wideTextOf(const Text& text) {
    // A length of -1 makes the call measure up to and including the terminating zero, so a
    // 38-character identifier counts as 39 units.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    // Two bytes for each unit, all zero: 39 units give 78 bytes.
    ByteBuffer wide(2 * static_cast<std::size_t>(units), 0);
    // Here the length is text.size(), so the terminator is not converted; the last unit stays zero
    // from the fill above. The capacity is passed in units, not bytes. For empty text nothing is
    // converted and the two zero bytes are the whole result.
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// Decodes the source in memory and encodes it again with the encoder the identifier text names;
// 1 with the output replaced, 0 with it untouched. Every block is freed through its stream.
int reencode(const ByteBuffer& source, ByteBuffer& output, const Text& encoderId) {
    // The status is not looked at. Text that does not parse clears the identifier, no encoder
    // answers to it, and the failure shows later as an empty output block.
    CLSID encoder{};
    CLSIDFromString(wideTextOf(encoderId), &encoder);

    // The block is exactly as long as the source, so the decoder sees no trailing bytes. An empty
    // source gives a block of size zero, not a null handle.
    HGLOBAL sourceBlock = GlobalAlloc(GMEM_FIXED, source.size());
    IStream* sourceStream = nullptr;
    // Passing true hands the block to the stream, so releasing the stream frees it; a GlobalFree
    // here as well would be a second claim on the same block.
    CreateStreamOnHGlobal(sourceBlock, true, &sourceStream);
    // Locking an empty block gives null, which skips the copy for an empty source. The stream
    // works on this very block, so bytes copied in after its creation are still what it reads.
    if (void* at = GlobalLock(sourceBlock)) {
        std::memcpy(at, source.data(), source.size());
    }
    GlobalUnlock(sourceBlock);

    GpBitmap* image = nullptr;
    // A source that cannot be decoded leaves image null, and the save below then writes nothing,
    // so the status need not be tested here.
    GdipCreateBitmapFromStream(sourceStream, &image);
    IStream* outputStream = nullptr;
    // With no block given, the stream makes its own, which starts empty and grows as the encoder
    // writes.
    CreateStreamOnHGlobal(nullptr, true, &outputStream);
    GdipSaveImageToStream(image, outputStream, &encoder, nullptr);

    HGLOBAL outputBlock = nullptr;
    // The handle is only borrowed: the block still belongs to outputStream and must be read before
    // that stream is released.
    GetHGlobalFromStream(outputStream, &outputBlock);
    int result = 0;
    // This lock is the one test of success for the whole chain. If any earlier step failed,
    // nothing was written, the block is still empty and its address is null.
    const auto* at = static_cast<const std::uint8_t*>(GlobalLock(outputBlock));
    const std::size_t size = GlobalSize(outputBlock);
    if (at != nullptr) {
        // The source was copied into its own block long before this point, so output may be the
        // same buffer as source.
        output.assign(at, at + size);
        result = 1;
    }
    GlobalUnlock(outputBlock);
    // The image goes before the stream it was read from, since GDI+ may still read from that
    // stream while the bitmap exists. Releasing outputStream comes after the copy because it frees
    // the memory that at points into.
    GdipDisposeImage(image);
    sourceStream->Release();
    outputStream->Release();
    return result;
}

TEST(GdiplusStartup, GivesDistinctTokensForVersionOneOnly) {
    const GdiplusStartupInput input{};
    std::uintptr_t first = 0;
    std::uintptr_t second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), GpStatus::Ok);
    // Started while the first session is still open, so the tokens are compared with both in use.
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), GpStatus::Ok);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    GdiplusShutdown(first);
    GdiplusShutdown(second);

    GdiplusStartupInput later;
    // Only the version differs from an acceptable input, so the refusal can have no other cause.
    later.GdiplusVersion = 2;
    std::uintptr_t token = 0;
    EXPECT_EQ(GdiplusStartup(&token, &later, nullptr), GpStatus::UnsupportedGdiplusVersion);
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), GpStatus::InvalidParameter);
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), GpStatus::InvalidParameter);
    // Shutdown returns nothing to compare; these two lines pass if a token that names no open
    // session is simply ignored. Both real tokens are already closed here.
    GdiplusShutdown(0);
    GdiplusShutdown(12345);
}

TEST(GdiplusStartup, ImagesNeedARunningSession) {
    IStream* stream = nullptr;
    // Streams belong to the memory calls, not to GDI+, and can be made with no session open.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, true, &stream), S_OK);
    // A non-null dummy, so the null check below proves that the failing call cleared the pointer.
    GpBitmap* image = reinterpret_cast<GpBitmap*>(1);
    EXPECT_EQ(GdipCreateBitmapFromStream(stream, &image), GpStatus::GdiplusNotInitialized);
    EXPECT_EQ(image, nullptr);
    stream->Release();
}

// A BMP that ImageMagick writes: convert's output options and prefix.
struct BmpForm {
    const char* name;
    std::vector<std::string> output;
};

void PrintTo(const BmpForm& value, std::ostream* out) {
    *out << value.name;
}

class Reencoding : public ::testing::TestWithParam<BmpForm> {};

TEST_P(Reencoding, TurnsABmpInMemoryIntoAJpeg) {
    GdiplusSession session;
    TempFolder folder;
    const Text path = folder.file("logo.bmp");
    tools::drawWithImageMagick(tools::plasmaSource(640, 480), GetParam().output, path);
    const ByteBuffer bmp = tools::readBytes(path);

    ByteBuffer output = {9, 9};
    ASSERT_EQ(reencode(bmp, output, kJpegEncoderId), 1);
    ASSERT_GT(output.size(), 2u);
    EXPECT_EQ(output[0], 0xFF);
    EXPECT_EQ(output[1], 0xD8);
    const Text jpeg = folder.file("logo.jpg");
    tools::writeBytes(jpeg, output);
    const ByteBuffer decoded = tools::decodeWithNetpbm("jpegtopnm", jpeg, folder);
    // The same picture, as far as JPEG keeps it: dithered palette pictures lose the most.
    EXPECT_GT(tools::peakSignalToNoise(decoded, tools::decodeWithImageMagick(path, folder)), 20.0);
    EXPECT_EQ(tools::rgbBytesOf(*imaging::decodeJpeg(output)), decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Bmps, Reencoding,
    ::testing::Values(BmpForm{"TrueColour", {"-type", "TrueColor", "-compress", "none", "BMP3:"}},
                      BmpForm{"Colours256", {"-colors", "256", "-compress", "none", "BMP3:"}},
                      BmpForm{"Colours200Rle", {"-colors", "200", "-compress", "RLE", "BMP3:"}},
                      BmpForm{"Colours16", {"-colors", "16", "-compress", "none", "BMP3:"}},
                      BmpForm{"ImageMagickDefault", {"BMP:"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReencodingInPlace, ReadsTheSourceBeforeWritingTheOutput) {
    GdiplusSession session;
    TempFolder folder;
    const Text path = folder.file("logo.bmp");
    tools::drawWithImageMagick(tools::plasmaSource(64, 48),
                               {"-type", "TrueColor", "-compress", "none", "BMP3:"}, path);
    ByteBuffer picture = tools::readBytes(path);
    // The same buffer is source and output. This works only because reencode copies the source
    // into a block first and assigns the output last.
    ASSERT_EQ(reencode(picture, picture, kJpegEncoderId), 1);
    EXPECT_EQ(picture[0], 0xFF);
    EXPECT_EQ(picture[1], 0xD8);
}

TEST(ReencodingFailures, LeaveAnEmptyStreamAndTheOutputAsItWas) {
    GdiplusSession session;
    TempFolder folder;
    const Text pcx = folder.file("logo.pcx");
    tools::drawWithImageMagick(tools::plasmaSource(32, 16), {"PCX:"}, pcx);
    const Text bmpPath = folder.file("logo.bmp");
    tools::drawWithImageMagick(tools::plasmaSource(32, 16),
                               {"-type", "TrueColor", "-compress", "none", "BMP3:"}, bmpPath);
    const ByteBuffer bmp = tools::readBytes(bmpPath);
    // The first half keeps the headers whole and cuts the pixels: 54 + 32 * 16 * 3 = 1590 bytes
    // become 795, which ends in the eighth of sixteen rows.
    ByteBuffer truncated(bmp.begin(), bmp.begin() + bmp.size() / 2);

    struct Case {
        const char* name;
        ByteBuffer source;
        Text encoder;
    };
    // The first three cases pair a bad source with the JPEG encoder, the last two a good BMP with
    // an unusable identifier, so each case has one cause of failure.
    const Case cases[] = {
        {"a PCX, which GDI+ does not decode", tools::readBytes(pcx), kJpegEncoderId},
        {"a damaged BMP", truncated, kJpegEncoderId},
        {"no bytes at all", {}, kJpegEncoderId},
        {"the PNG encoder, which is not offered", bmp, "{557CF406-1A04-11D3-9A73-0000F81EF32E}"},
        {"an identifier that does not parse", bmp, "557CF401-1A04-11D3-9A73-0000F81EF32E"},
    };
    for (const Case& c : cases) {
        // Made afresh for each case, so any write into the output shows up against the known
        // bytes.
        ByteBuffer output = {1, 2, 3};
        EXPECT_EQ(reencode(c.source, output, c.encoder), 0) << c.name;
        EXPECT_EQ(output, (ByteBuffer{1, 2, 3})) << c.name;
    }
    // The BMP encoder is there too.
    ByteBuffer output;
    // The identifier is in lower case, which must parse as well. Pixels are compared, not files,
    // so the two BMPs may differ in their headers.
    ASSERT_EQ(reencode(bmp, output, "{557cf400-1a04-11d3-9a73-0000f81ef32e}"), 1);
    EXPECT_EQ(tools::rgbBytesOf(*imaging::decodeBmp(output)),
              tools::rgbBytesOf(*imaging::decodeBmp(bmp)));
}

TEST(MemoryBlocks, LockSizeAndFree) {
    // A block of no bytes still gets a handle. reencode depends on the difference between this and
    // a failed allocation when the source is empty.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr) << "an empty block has no address";
    EXPECT_EQ(GlobalSize(empty), 0u);
    // GlobalFree answers null on success and returns the handle itself on failure.
    EXPECT_EQ(GlobalFree(empty), nullptr);

    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 10);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // The last byte of a fresh block reads as zero although no zero-fill flag was passed.
    EXPECT_EQ(bytes[9], 0);
    // A second lock gives the same address and raises the count to two, so two unlocks are needed
    // below.
    EXPECT_EQ(GlobalLock(block), bytes);
    // The result says whether locks remain: two to one gives true, one to zero gives false, and a
    // further call gives false too.
    EXPECT_TRUE(GlobalUnlock(block)) << "one lock is left";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "not locked any more";
    EXPECT_EQ(GlobalFree(block), nullptr);

    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    // One tebibyte is refused with a null handle.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, std::size_t{1} << 40), nullptr);
}

TEST(MemoryStreams, ReadWriteSeekAndGrowTheirBlock) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, true, &stream), S_OK);
    HGLOBAL block = nullptr;
    // The handle is fetched once and used to the end: it stays valid while the block grows,
    // whereas an address from GlobalLock may not.
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), 0u);

    std::uint32_t done = 0;
    ASSERT_EQ(stream->Write("abcdef", 6, &done), S_OK);
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(GlobalSize(block), 6u) << "the block is as long as what was written";
    std::uint64_t position = 0;
    // Writing left the position at 6, so two back is 4.
    ASSERT_EQ(stream->Seek(-2, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, 4u);
    char read[8] = {};
    // Eight bytes are asked for and two are left. Reaching the end is no error: the call succeeds
    // and the count tells how much arrived.
    ASSERT_EQ(stream->Read(read, 8, &done), S_OK);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::string(read, 2), "ef");
    EXPECT_NE(stream->Seek(-1, STREAM_SEEK_SET, nullptr), S_OK);
    // Position 8 lies past the six bytes held. The write then extends the block to nine, and the
    // gap at 6 and 7 reads as zeros.
    ASSERT_EQ(stream->Seek(8, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(stream->Write("z", 1, nullptr), S_OK);
    EXPECT_EQ(GlobalSize(block), 9u);
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // The explicit length of 9 keeps the zeros in the gap from ending the expected string.
    EXPECT_EQ(std::string(bytes, 9), std::string("abcdef\0\0z", 9));
    // The block cannot move while it is locked.
    EXPECT_NE(stream->Write("more", 4, &done), S_OK);
    // done still held 2 from the read, so this proves that a refused write resets it.
    EXPECT_EQ(done, 0u);
    GlobalUnlock(block);
    // Getting the handle back means the block was not freed, so the stream below can still be
    // used.
    EXPECT_EQ(GlobalFree(block), block) << "the stream owns it";

    // A new stream counts one reference, so this makes two and it takes two releases to end it.
    // After the second, neither stream nor block may be touched.
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);  // frees the block as well

    // A stream that does not own its block leaves it to its owner.
    HGLOBAL own = GlobalAlloc(GMEM_FIXED, 4);
    IStream* borrowing = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(own, false, &borrowing), S_OK);
    borrowing->Release();
    // The size can still be read after the stream is gone, which shows that the block outlived it.
    EXPECT_EQ(GlobalSize(own), 4u);
    EXPECT_EQ(GlobalFree(own), nullptr);
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, true, nullptr), E_INVALIDARG);
}

TEST(WideText, CountsAndConvertsAsWin32Does) {
    const std::string id = kJpegEncoderId;
    // Two braces, 32 digits and four dashes make 38 characters; the terminator makes 39.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, id.c_str(), -1, nullptr, 0), 39);
    // With an explicit length no terminator is counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, id.data(), 38, nullptr, 0), 38);
    EXPECT_EQ(wideTextOf(id).size(), 78u);
    // Units are little-endian, so the character is in the even byte and zero in the odd one. Byte
    // 76 begins unit 38, the terminator.
    EXPECT_EQ(wideTextOf(id)[0], '{');
    EXPECT_EQ(wideTextOf(id)[1], 0);
    EXPECT_EQ(wideTextOf(id)[76], 0);

    struct Case {
        std::string text;
        std::vector<std::uint16_t> units;
    };
    // E4 B8 AD carries the bits 4, 38 and 2D, which join to 0x4E2D. F0 9F 98 80 is U+1F600: less
    // 0x10000 that leaves 0xF600, whose upper ten bits give D83D and lower ten DE00. In the
    // malformed rows each bad byte becomes its own U+FFFD, so ED A0 80 gives three.
    const Case cases[] = {
        {"A", {0x41}},
        {"\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587}},
        {"\xC3\xA9", {0xE9}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a\xFFz", {0x61, 0xFFFD, 0x7A}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // an overlong form
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate written in UTF-8
        {"\xE4\xB8", {0xFFFD, 0xFFFD}},              // cut short
    };
    for (const Case& c : cases) {
        const int length = static_cast<int>(c.text.size());
        // The counting call must promise exactly what the converting call below writes, since
        // callers size their buffer by it.
        ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.text.data(), length, nullptr, 0),
                  static_cast<int>(c.units.size()))
            << c.text;
        ByteBuffer wide(2 * c.units.size());
        ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.text.data(), length, wide.data(),
                                      static_cast<int>(c.units.size())),
                  static_cast<int>(c.units.size()));
        for (std::size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_EQ(ByteReader(wide).u16(2 * i), c.units[i]) << c.text << " unit " << i;
        }
    }
    std::uint8_t small[4] = {};
    // Four bytes hold two units and the text needs three; the call fails with 0 instead of
    // returning a shortened text.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0) << "too small";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, small, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(936, 0, "abc", 3, nullptr, 0), 0) << "no other code page";
    // With this flag a malformed byte fails the whole call, where without it the byte would be
    // replaced and the count would be 2.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "ab", 2, nullptr, 0), 2);
}

TEST(ClassIdentifiers, ParseLikeClsidFromString) {
    CLSID id;
    ASSERT_EQ(CLSIDFromString(wideTextOf(kJpegEncoderId), &id), S_OK);
    EXPECT_EQ(id.Data1, 0x557CF401u);
    EXPECT_EQ(id.Data2, 0x1A04);
    EXPECT_EQ(id.Data3, 0x11D3);
    // The last eight bytes keep the order of the text: 9A73 and then 0000F81EF32E.
    const std::uint8_t tail[8] = {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E};
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), std::begin(id.Data4)));
    // As 16 bytes in memory: the first three fields little-endian.
    std::uint8_t raw[16];
    std::memcpy(raw, &id, sizeof raw);
    // The lowest byte of 0x557CF401 comes first in memory and the highest, 0x55, fourth.
    EXPECT_EQ(raw[0], 0x01);
    EXPECT_EQ(raw[3], 0x55);

    CLSID lower;
    ASSERT_EQ(CLSIDFromString(wideTextOf("{557cf401-1a04-11d3-9a73-0000f81ef32e}"), &lower), S_OK);
    EXPECT_TRUE(lower == id);
    // Without the terminating zero unit the end of the bytes ends the text.
    ByteBuffer unterminated = wideTextOf(kJpegEncoderId);
    // 38 units of two bytes are 76, so exactly the terminator is dropped.
    unterminated.resize(76);
    CLSID again;
    EXPECT_EQ(CLSIDFromString(unterminated, &again), S_OK);
    EXPECT_TRUE(again == id);

    // In turn: no braces, text after the closing brace, a plus for a dash, a letter that is no hex
    // digit, nothing, and braces with nothing between.
    for (const Text bad :
         {"557CF401-1A04-11D3-9A73-0000F81EF32E", "{557CF401-1A04-11D3-9A73-0000F81EF32E}x",
          "{557CF401+1A04-11D3-9A73-0000F81EF32E}", "{557CF40G-1A04-11D3-9A73-0000F81EF32E}", "",
          "{}"}) {
        // Starts as a valid identifier, so the comparison with an empty one proves that a failed
        // parse clears its target.
        CLSID parsed = id;
        EXPECT_EQ(CLSIDFromString(wideTextOf(bad), &parsed), CO_E_CLASSSTRING) << bad;
        EXPECT_TRUE(parsed == CLSID{}) << bad;
    }
    // The text is empty as well, but the null target decides which error comes back.
    EXPECT_EQ(CLSIDFromString({}, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace vantor
