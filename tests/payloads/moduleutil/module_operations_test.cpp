// Extract and replace on fixture images, in process.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "common/byte_reader.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "payloads/moduleutil/module_operations.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/compressed_body.h"
#include "replace/rom/module_checksum.h"
#include "support/lh5_firmware_rules.h"
#include "support/rom_builder.h"

namespace vantor::moduleutil {
namespace {

using fixture::Direction;
using fixture::KiB;
using fixture::Layout;
using fixture::MiB;
using fixture::RomBuilder;

std::uint32_t u32(Bytes b, std::size_t at) {
    return ByteReader(b).u32(at);
}

using Shape = std::tuple<std::size_t, Layout, Direction>;
// Runs once for each combination of image size, pointer layout and chain direction: 3 * 2 * 2 = 12
// images.
class ExtractShapes : public ::testing::TestWithParam<Shape> {};

// Builds one image with a compressed and a raw module, then extracts each with and without
// unpacking. A compressed body comes back either with its 8-byte head and stream as stored, or as
// the original data; a raw module gives the same bytes both ways.
TEST_P(ExtractShapes, StoredAndUnpackedDataOfEveryKindOfModule) {
    const auto [size, layout, direction] = GetParam();
    const ByteBuffer logo = fixture::patternBytes(30011, 5);
    const ByteBuffer raw = fixture::noiseBytes(1234, 6);
    RomBuilder rom(size);
    rom.layout(layout).direction(direction);
    rom.addModule({.type = 0x11, .data = fixture::noiseBytes(999, 7)});
    const int packed = rom.addModule({.type = 0x0E, .compressedFrom = logo});
    const int plain = rom.addModule({.type = 0x1A, .data = raw});
    const ByteBuffer image = rom.build();

    const Outcome body = extractModule(image, 0x0E, false);
    ASSERT_TRUE(body.ok()) << body.error;
    // The head's first dword counts the whole body including the 8 head bytes; the second holds
    // the unpacked length. The stream follows at offset 8, which is why the decoder gets
    // subspan(8).
    const std::uint32_t total = u32(image, rom.dataOffset(packed));
    EXPECT_EQ(body.bytes->size(), total);  // the first dword, not the rounded dataSize
    EXPECT_EQ(u32(*body.bytes, 0), total);
    EXPECT_EQ(u32(*body.bytes, 4), logo.size());
    EXPECT_EQ(lh5::decompressLh5(Bytes(*body.bytes).subspan(8), logo.size()), logo);

    const Outcome unpacked = extractModule(image, 0x0E, true);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error;
    EXPECT_EQ(*unpacked.bytes, logo);

    // There is nothing to unpack in a raw module, so the flag must make no difference.
    for (const bool unpack : {false, true}) {
        const Outcome asStored = extractModule(image, 0x1A, unpack);
        ASSERT_TRUE(asStored.ok()) << asStored.error;
        EXPECT_EQ(*asStored.bytes, raw);
    }
    // 1234 is not a multiple of 4, so this shows that a raw module's size is recorded without
    // rounding.
    EXPECT_EQ(rom.storedDataSize(plain), raw.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtractShapes,
    ::testing::Combine(::testing::Values(256 * KiB, 1 * MiB, 4 * MiB),
                       ::testing::Values(Layout::farPointer, Layout::flatPointer),
                       ::testing::Values(Direction::upward, Direction::downward)),
    fixture::ShapeName());

// With two modules of type 0x0E the second one, 200 bytes long, must win. The bad link follows the
// last module, so the modules reached before it must still be found.
TEST(Extract, TheLastOfTwoModulesOfATypeAndModulesBeforeABreak) {
    RomBuilder rom;
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(100, 1)});
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(200, 2)});
    const int last = rom.addModule({.type = 0x1A, .data = fixture::patternBytes(300, 3)});
    rom.rawLink(last, 0xF000FFF8);  // the chain then leaves the image
    const ByteBuffer image = rom.build();
    const Outcome out = extractModule(image, 0x0E, false);
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(*out.bytes, fixture::patternBytes(200, 2));
    EXPECT_TRUE(extractModule(image, 0x1A, true).ok());
}

TEST(Extract, FailuresSayWhatIsWrong) {
    // One refusal: shape adds to the builder, and says is a fragment the error must contain. A
    // null says marks the case whose image is altered after it is built.
    struct Case {
        const char* name;
        std::function<void(RomBuilder&)> shape;
        std::uint8_t type;
        bool unpack;
        const char* says;
    };
    const ByteBuffer logo = fixture::patternBytes(5000, 1);
    const Case cases[] = {
        {"no signature", [](RomBuilder& r) { r.withoutSignature(); }, 0x0E, false,
         "not an AMIBIOS8 image"},
        {"no module", [](RomBuilder&) {}, 0x1A, false, "no module 1A"},
        {"raw data past the end",
         [](RomBuilder& r) {
             // The header takes 20 bytes, so the data starts at MiB - 44. The 40 real bytes end at
             // MiB - 4, but the claimed 100 would end at MiB + 56.
             r.addModule({.type = 0x1A,
                          .data = fixture::patternBytes(40, 1),
                          .at = MiB - 64,
                          .dataSize = 100});
         },
         0x1A, false, "past the end of the image"},
        {"body longer than its module",
         [&](RomBuilder& r) {
             // Flags 0x00 mark the body as compressed, so its first dword is read as the body
             // length. Here that dword is just pattern bytes.
             r.addModule({.type = 0x1A, .flags = 0x00, .data = fixture::patternBytes(40, 1)});
         },
         0x1A, false, "is damaged"},
        {"body shorter than its head",
         [&](RomBuilder& r) {
             // The length dword says 4, less than the 8 bytes of the head itself.
             r.addModule({.type = 0x1A, .flags = 0x00, .data = {4, 0, 0, 0, 0, 0, 0, 0}});
         },
         0x1A, false, "is damaged"},
        {"head only",
         [&](RomBuilder& r) {
             // The length dword says 256, but the data stops after it and has no second dword.
             r.addModule({.type = 0x1A, .flags = 0x00, .data = {0, 1, 0, 0}});
         },
         0x1A, false, "is damaged"},
        {"claims a longer unpacked length",
         [&](RomBuilder& r) { r.addModule({.type = 0x0E, .compressedFrom = logo, .reserved = 0}); },
         0x0E, true, nullptr},
        {"claims far too much",
         [&](RomBuilder& r) {
             // The length dword matches the 16 bytes present, so the unpacked length alone must
             // cause the refusal, before such a buffer is needed.
             ByteBuffer data(16, 0);
             data[0] = 16;
             data[7] = 0x40;  // 1 GiB
             r.addModule({.type = 0x0E, .flags = 0x00, .data = data});
         },
         0x0E, true, "more than this utility unpacks"},
    };
    for (const Case& c : cases) {
        RomBuilder rom;
        // This module takes index 0, so the one a shape adds is index 1, which the branch for a
        // null says relies on.
        rom.addModule({.type = 0x11, .data = fixture::patternBytes(64, 9)});
        c.shape(rom);
        ByteBuffer image = rom.build();
        if (c.says == nullptr) {
            // Raise the unpacked length by one: the stream ends a byte early.
            const std::size_t d = rom.dataOffset(1);
            putU32(image, d + 4, u32(image, d + 4) + 1);
            const Outcome out = extractModule(image, c.type, c.unpack);
            ASSERT_FALSE(out.ok()) << c.name;
            EXPECT_NE(out.error.find("does not decode"), Text::npos) << out.error;
            // Without /U the body is handed out as stored.
            EXPECT_TRUE(extractModule(image, c.type, false).ok());
            continue;
        }
        const Outcome out = extractModule(image, c.type, c.unpack);
        ASSERT_FALSE(out.ok()) << c.name;
        EXPECT_NE(out.error.find(c.says), Text::npos) << c.name << ": " << out.error;
    }
}

// The unpacked length still asks for 20000 bytes while the stream is cut short, so decoding must
// fail rather than return partial data.
TEST(Extract, DamagedStreamIsRefusedWithUnpack) {
    RomBuilder rom;
    const int m = rom.addModule({.type = 0x0E, .compressedFrom = fixture::noiseBytes(20000, 4)});
    ByteBuffer image = rom.build();
    const std::size_t d = rom.dataOffset(m);
    // Cut the stream in half through its length dword.
    putU32(image, d, (u32(image, d) - 8) / 2 + 8);
    const Outcome out = extractModule(image, 0x0E, true);
    ASSERT_FALSE(out.ok());
    EXPECT_NE(out.error.find("does not decode"), Text::npos);
}

// One image to replace a module in. Bit 0x80 of flags selects a raw target module; without it the
// target is compressed.
struct ReplaceCase {
    const char* name;
    Layout layout;
    Direction direction;
    std::size_t size;
    std::uint8_t flags;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.name;
}

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, StoresTheFileAndKeepsTheImageSound) {
    const ReplaceCase c = GetParam();
    RomBuilder rom(c.size);
    rom.layout(c.layout).direction(c.direction);
    rom.addModule({.type = 0x11, .data = fixture::noiseBytes(333, 1)});
    const int target =
        c.flags & 0x80
            ? rom.addModule({.type = 0x0E, .data = fixture::noiseBytes(70001, 2)})
            : rom.addModule({.type = 0x0E, .compressedFrom = fixture::noiseBytes(70001, 2)});
    const int after = rom.addModule({.type = 0x1A, .data = fixture::noiseBytes(77, 3)});
    const ByteBuffer image = rom.build();

    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, std::size_t{4001}, std::size_t{65537}}) {
        const ByteBuffer file = fixture::patternBytes(length, static_cast<std::uint8_t>(length));
        const Outcome out = replaceModule(image, 0x0E, file);
        ASSERT_TRUE(out.ok()) << out.error;
        const ByteBuffer& next = *out.bytes;
        ASSERT_EQ(next.size(), image.size());
        const Outcome back = extractModule(next, 0x0E, true);
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(*back.bytes, file);
        if (!(c.flags & 0x80)) {
            const testing::Lh5RulesReport rules =
                testing::checkLh5Body(*extractModule(next, 0x0E, false).bytes);
            EXPECT_TRUE(rules.followsFirmwareRules()) << rules.describe();
        }

        const std::size_t h = rom.headerOffset(target);
        const std::uint32_t dataSize = u32(next, h);
        if (c.flags & 0x80) {
            EXPECT_EQ(dataSize, length);
        } else {
            EXPECT_EQ(dataSize % 4, 0u);
            EXPECT_EQ(dataSize, (u32(next, h + 20) + 3) / 4 * 4);
        }
        EXPECT_EQ(next[h + 12] | (next[h + 13] << 8), std::min<std::uint32_t>(dataSize, 0xFFFF));
        EXPECT_EQ(next[h + 14], 0x0E);
        EXPECT_EQ(next[h + 15], image[h + 15]);            // flags kept
        EXPECT_EQ(u32(next, h + 8), u32(image, h + 8));    // link kept
        EXPECT_EQ(u32(next, h + 16), u32(image, h + 16));  // bytes 16-19 kept
        EXPECT_EQ(computeModuleChecksum(next, static_cast<std::int64_t>(h) + 1), 0u);
        EXPECT_EQ(fixture::moduleSpanSum(next, rom.headerOffset(after)), 0u);
        EXPECT_EQ(fixture::areaSum(next, rom.coreOffset()), 0u);
        // Past the new data up to the old data's end: 0xFF.
        const std::size_t oldEnd = h + 20 + (rom.storedDataSize(target) + 3) / 4 * 4;
        for (std::size_t i = h + 20 + dataSize;
             i < std::max<std::size_t>(oldEnd, h + 20 + dataSize); ++i) {
            ASSERT_EQ(next[i], 0xFF) << i;
        }
        // Nothing outside the module changed but the area checksum.
        for (std::size_t i = 0; i < next.size(); ++i) {
            const bool inModule = i >= h && i < std::max(oldEnd, h + 20 + ((dataSize + 3) / 4 * 4));
            const bool inAreaSum = i >= rom.coreOffset() + 14 && i < rom.coreOffset() + 18;
            if (!inModule && !inAreaSum && next[i] != image[i]) {
                FAIL() << "byte " << i << " changed";
            }
        }
    }
}

// Four rows have a compressed target and two a raw one. The names become part of the test names,
// where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Replace,
    ::testing::Values(
        ReplaceCase{"far_up_1M", Layout::farPointer, Direction::upward, MiB, 0x00},
        ReplaceCase{"flat_down_1M", Layout::flatPointer, Direction::downward, MiB, 0x00},
        ReplaceCase{"far_down_4M", Layout::farPointer, Direction::downward, 4 * MiB, 0x00},
        ReplaceCase{"flat_up_256K", Layout::flatPointer, Direction::upward, 256 * KiB, 0x00},
        ReplaceCase{"raw_far_up_1M", Layout::farPointer, Direction::upward, MiB, 0x80},
        ReplaceCase{"raw_flat_down_2M", Layout::flatPointer, Direction::downward, 2 * MiB, 0x80}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceRoom, UpToTheNextModuleOrTheCoreHeaderAndNoFurther) {
    // The module grows upward into the 0xFF gap before the next header, which lies `gap` bytes on.
    const std::size_t gap = 4096;
    for (const bool nextIsCore : {false, true}) {
        RomBuilder rom;
        rom.coreEnd(0x80000).areaUnits(0);
        // Either way the room for data is exactly gap bytes. Before the core header it ends at
        // 0x80000 - 27; otherwise the next module's header sits at 0x10000 + 20 + 4096 = 0x11014.
        const std::size_t h = nextIsCore ? 0x80000 - 22 - 5 - gap - 20 : 0x10000;
        rom.addModule({.type = 0x0E, .data = fixture::patternBytes(16, 1), .at = h});
        if (!nextIsCore) {
            rom.addModule({.type = 0x11, .data = fixture::patternBytes(16, 2), .at = h + 20 + gap});
        }
        const ByteBuffer image = rom.build();
        // Uncompressed here, so the stored size is the file's size.
        for (const std::size_t length : {gap - 3, gap, gap + 1}) {
            // 4093 bytes stop three short of the limit, 4096 end right at it, and 4097 would need
            // one byte beyond it.
            const Outcome out = replaceModule(image, 0x0E, fixture::noiseBytes(length, 1));
            if (length <= gap) {
                ASSERT_TRUE(out.ok()) << out.error;
                // Reaching the end marker shows that filling the gap did not damage the chain.
                EXPECT_TRUE(walkModuleChain(*out.bytes).end == ChainEnd::endMarker);
            } else {
                ASSERT_FALSE(out.ok());
                EXPECT_NE(out.error.find("do not fit"), Text::npos) << out.error;
            }
        }
    }
}

// A compressed module takes the body if it fits the room once rounded up to a dword, and the
// compression is given the room as its limit: the verdict is the same as a full compression's.
TEST(ReplaceRoom, ACompressedBodyFitsExactlyAsFarAsTheRoom) {
    const std::size_t gap = 4096;
    RomBuilder rom;
    rom.addModule({.type = 0x0E, .compressedFrom = fixture::patternBytes(16, 1), .at = 0x10000});
    rom.addModule({.type = 0x11, .data = fixture::patternBytes(16, 2), .at = 0x10000 + 20 + gap});
    const ByteBuffer image = rom.build();
    std::size_t fitted = 0;
    std::size_t refused = 0;
    for (std::size_t length = gap - 300; length <= gap; length += 2) {
        const ByteBuffer content = fixture::noiseBytes(length, 5);
        const std::size_t whole = roundUpToDword(packModuleBody(content)->size());
        const Outcome out = replaceModule(image, 0x0E, content);
        EXPECT_EQ(out.ok(), whole <= gap) << length << ": " << out.error;
        if (!out.ok()) {
            EXPECT_NE(out.error.find("do not fit the 4096 bytes"), Text::npos) << out.error;
        }
        (out.ok() ? fitted : refused) += 1;
    }
    EXPECT_GT(fitted, 0u);
    EXPECT_GT(refused, 0u);
    EXPECT_FALSE(packModuleBody(fixture::noiseBytes(100, 1), 100).has_value());
    EXPECT_FALSE(packModuleBody({}, 4).has_value());
    EXPECT_TRUE(packModuleBody({}, 8).has_value());
}

// A sound area checksum is recomputed so that the area sums to zero again. One that was already
// wrong must keep its exact value, so a replacement does not hide earlier damage.
TEST(ReplaceAreaChecksum, KeptSoundWhenSoundAndLeftAloneOtherwise) {
    for (const bool broken : {false, true}) {
        RomBuilder rom;
        rom.areaUnits(0x8000);
        rom.addModule({.type = 0x0E, .compressedFrom = fixture::patternBytes(9000, 1)});
        if (broken) {
            rom.keepAreaChecksumBroken();
        }
        const ByteBuffer image = rom.build();
        // Outside the area the new bytes would not affect its sum, and the test would prove
        // nothing.
        ASSERT_GE(rom.headerOffset(0), rom.areaBegin());  // the module lies inside the area
        const Outcome out = replaceModule(image, 0x0E, fixture::noiseBytes(5000, 2));
        ASSERT_TRUE(out.ok()) << out.error;
        const std::size_t field = rom.coreOffset() + 14;
        if (broken) {
            EXPECT_EQ(u32(*out.bytes, field), u32(image, field));
        } else {
            EXPECT_NE(u32(*out.bytes, field), u32(image, field));
            EXPECT_EQ(fixture::areaSum(*out.bytes, rom.coreOffset()), 0u);
        }
    }
}

TEST(ReplaceFailures, NoImageNoModuleBrokenChain) {
    RomBuilder plain;
    plain.withoutSignature();
    EXPECT_NE(replaceModule(plain.build(), 0x0E, {}).error.find("not an AMIBIOS8"), Text::npos);

    RomBuilder none;
    none.addModule({.type = 0x11, .data = fixture::patternBytes(16, 2)});
    EXPECT_NE(replaceModule(none.build(), 0x0E, {}).error.find("no module 0E"), Text::npos);

    RomBuilder loop;
    loop.addModule({.type = 0x0E, .data = fixture::patternBytes(16, 2)});
    loop.addModule({.type = 0x11, .data = fixture::patternBytes(16, 2)});
    // The second module links back to the first, so the chain is a cycle. The target is the first
    // module and easy to find, yet the replacement must still be refused.
    loop.linkTo(1, 0);
    EXPECT_NE(replaceModule(loop.build(), 0x0E, {}).error.find("broken"), Text::npos);
}

// Runs both operations on 400 damaged copies of a good image. Extraction results are dropped,
// since damage may leave a module readable or not; what counts is that the calls return. A
// replacement that succeeds must keep the image size.
TEST(DamagedImages, NeverCrashAndNeverReadOutside) {
    RomBuilder rom(256 * KiB);
    rom.addModule({.type = 0x11, .data = fixture::noiseBytes(301, 1)});
    rom.addModule({.type = 0x0E, .compressedFrom = fixture::patternBytes(20000, 2)});
    rom.addModule({.type = 0x1A, .data = fixture::noiseBytes(7, 3)});
    const ByteBuffer good = rom.build();
    // The damage is aimed at the headers, the compressed body's head and the core header, where
    // the lengths and links are read from.
    const std::size_t spots[] = {rom.headerOffset(0), rom.headerOffset(1), rom.dataOffset(1),
                                 rom.headerOffset(2), rom.coreOffset()};
    // A fixed start value lets the same build repeat a failing round. The shift drops the low
    // bits, which are the weakest in this kind of generator.
    std::uint32_t x = 12345;
    const auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    const ByteBuffer file = fixture::patternBytes(300, 4);
    for (int round = 0; round < 400; ++round) {
        ByteBuffer image = good;
        for (int f = 0; f < 3; ++f) {
            // Up to 39 bytes past a spot covers a whole 20-byte header and the start of its data;
            // the modulo keeps the write inside the image.
            const std::size_t at = (spots[next() % 5] + next() % 40) % image.size();
            image[at] = static_cast<std::uint8_t>(next());
        }
        // Every seventh round, starting with round 0, also cuts the image to a random length,
        // which may be zero.
        if (round % 7 == 0) {
            image.resize(next() % image.size());
        }
        for (const std::uint8_t type : {0x0E, 0x11, 0x1A}) {
            (void)extractModule(image, type, true);
            (void)extractModule(image, type, false);
            const Outcome out = replaceModule(image, type, file);
            if (out.ok()) {
                EXPECT_EQ(out.bytes->size(), image.size());
            }
        }
    }
}

}  // namespace
}  // namespace vantor::moduleutil
