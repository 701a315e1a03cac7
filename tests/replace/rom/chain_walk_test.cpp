// The chain walk over images shaped like real ones: sizes, layouts, directions, end markers, and
// the links that must end it (outside the image, loops).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "replace/rom/amibios_image.h"
#include "support/rom_builder.h"

namespace vantor {
namespace {

using fixture::Direction;
using fixture::KiB;
using fixture::Layout;
using fixture::MiB;
using fixture::ModuleSpec;
using fixture::RomBuilder;

// Header offsets in the order of the walk, so that a single comparison checks count, order and
// places.
std::vector<std::size_t> headerOffsets(const ModuleChain& chain) {
    std::vector<std::size_t> out;
    for (const ChainModule& m : chain.modules) {
        out.push_back(m.headerOffset);
    }
    return out;
}

// The two bytes five and four places in front of the signature, and the link layout they stand
// for.
struct LayoutBytesCase {
    std::uint8_t fiveBefore;
    std::uint8_t fourBefore;
    LinkLayout expected;
};

// "01_02_far": the bytes five and four before the end of the image, and the layout they give.
std::string layoutBytesName(const LayoutBytesCase& c) {
    char name[16];
    std::snprintf(name, sizeof name, "%02X_%02X_%s", c.fiveBefore, c.fourBefore,
                  c.expected == LinkLayout::farPointer ? "far" : "flat");
    return name;
}

void PrintTo(const LayoutBytesCase& c, std::ostream* out) {
    *out << layoutBytesName(c);
}

class LayoutBytes : public ::testing::TestWithParam<LayoutBytesCase> {};

// The decision is checked twice: on the bare bytes, and through an image whose chain the walk has
// to follow to its end.
TEST_P(LayoutBytes, DecideTheLayoutAndTheWalkFollowsIt) {
    const LayoutBytesCase c = GetParam();
    EXPECT_EQ(decideLinkLayout(c.fiveBefore, c.fourBefore), c.expected);

    RomBuilder rom;
    rom.layoutBytes(c.fiveBefore, c.fourBefore);
    rom.addModule({.type = 0x11, .data = fixture::patternBytes(100, 1)});
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(333, 2)});
    const ByteBuffer image = rom.build();
    const ModuleChain chain = walkModuleChain(image);
    ASSERT_TRUE(chain.core);
    EXPECT_EQ(chain.core->layout, c.expected);
    EXPECT_EQ(chain.end, ChainEnd::endMarker);
    EXPECT_EQ(headerOffsets(chain),
              (std::vector<std::size_t>{rom.headerOffset(0), rom.headerOffset(1)}));
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutBytes,
                         ::testing::Values(LayoutBytesCase{0x01, 0x02, LinkLayout::farPointer},
                                           LayoutBytesCase{0x00, 0x03, LinkLayout::farPointer},
                                           LayoutBytesCase{0x01, 0x03, LinkLayout::flatPointer},
                                           LayoutBytesCase{0xFF, 0xFF, LinkLayout::flatPointer},
                                           LayoutBytesCase{0x80, 0x80, LinkLayout::farPointer}),
                         [](const auto& info) { return layoutBytesName(info.param); });

using SizeLayoutDirection = std::tuple<std::size_t, Layout, Direction>;
class ImageShapes : public ::testing::TestWithParam<SizeLayoutDirection> {};

TEST_P(ImageShapes, WalkFindsEveryModuleInChainOrder) {
    const auto [size, layout, direction] = GetParam();
    RomBuilder rom(size);
    rom.layout(layout).direction(direction);
    rom.addModule({.type = 0x11, .data = fixture::patternBytes(2048, 3)});
    rom.addModule({.type = 0x0E, .flags = 0x00, .data = fixture::noiseBytes(5001, 4)});
    rom.addModule({.type = 0x1A, .data = fixture::patternBytes(7, 5)});
    rom.addModule({.type = 0x80, .data = fixture::patternBytes(64, 6)});
    const ByteBuffer image = rom.build();

    const ModuleChain chain = walkModuleChain(image);
    EXPECT_EQ(chain.romBase, 1048576 - static_cast<std::int64_t>(size));
    ASSERT_TRUE(chain.core);
    EXPECT_EQ(chain.core->offset, rom.coreOffset());
    EXPECT_EQ(readCoreVersion(image), "0800");
    EXPECT_EQ(chain.end, ChainEnd::endMarker);
    EXPECT_FALSE(chain.broken());
    ASSERT_EQ(chain.modules.size(), 4u);
    const std::uint8_t types[] = {0x11, 0x0E, 0x1A, 0x80};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chain.modules[i].headerOffset, rom.headerOffset(i));
        EXPECT_EQ(chain.modules[i].header.typeId, types[i]);
        EXPECT_EQ(chain.modules[i].header.dataSize, rom.storedDataSize(i));
    }
    EXPECT_EQ(chain.modules[1].header.flags, 0x00);
    EXPECT_FALSE(chain.modules[1].header.storedUncompressed());
    EXPECT_TRUE(chain.modules[0].header.storedUncompressed());
    const bool upward = rom.headerOffset(3) > rom.headerOffset(0);
    EXPECT_EQ(upward, direction == Direction::upward);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageShapes,
    ::testing::Combine(::testing::Values(256 * KiB, 512 * KiB, 1 * MiB, 2 * MiB, 4 * MiB),
                       ::testing::Values(Layout::farPointer, Layout::flatPointer),
                       ::testing::Values(Direction::upward, Direction::downward)),
    fixture::ShapeName());

// A far link resolves to segment * 16 + offset - base. For 512 KiB, F000:0000 is 0xF0000 - 0x80000
// = 0x70000. For 4 MiB the base is -0x300000, so 0001:0000 is 0x10 + 0x300000 = 0x300010. A flat
// link is already an offset and ignores the base.
TEST(RealModeBase, MapsFarPointersToTheEndOfTheImage) {
    struct Case {
        std::size_t size;
        std::uint32_t link;  // segment:offset
        std::int64_t offset;
    };
    for (const Case c :
         {Case{1 * MiB, 0xE0000010, 0xE0010}, Case{512 * KiB, 0xF0000000, 0x70000},
          Case{512 * KiB, 0x70000000, -0x10000}, Case{2 * MiB, 0x00000000, 0x100000},
          Case{4 * MiB, 0x00010000, 0x300010}, Case{256 * KiB, 0xC0001234, 0x1234}}) {
        const std::int64_t base = computeRealModeBase(c.size);
        EXPECT_EQ(resolveLink(LinkLayout::farPointer, base, c.link), c.offset) << c.size;
        EXPECT_EQ(resolveLink(LinkLayout::flatPointer, base, c.link), c.link) << c.size;
    }
    EXPECT_EQ(computeRealModeBase(512 * KiB), 524288);
    EXPECT_EQ(computeRealModeBase(2 * MiB), -1048576);
}

TEST(EndMarkers, EitherFarWordEndsTheChainAndTheModuleHoldingItIsListed) {
    struct Case {
        Layout layout;
        std::uint32_t link;
        ChainEnd end;
    };
    for (const Case c : {Case{Layout::farPointer, 0x1234FFFF, ChainEnd::endMarker},
                         Case{Layout::farPointer, 0xFFFF0010, ChainEnd::endMarker},
                         Case{Layout::farPointer, 0xFFFFFFFF, ChainEnd::endMarker},
                         Case{Layout::flatPointer, 0xFFFFFFFF, ChainEnd::endMarker},
                         Case{Layout::flatPointer, 0x1C0EB5, ChainEnd::stopMarker},
                         // Not markers in the flat layout: links far past the image.
                         Case{Layout::flatPointer, 0x1234FFFF, ChainEnd::linkOutsideImage},
                         Case{Layout::flatPointer, 0xFFFF0010, ChainEnd::linkOutsideImage}}) {
        RomBuilder rom;
        rom.layout(c.layout);
        rom.addModule({.type = 0x11, .data = fixture::patternBytes(40, 1)});
        rom.addModule({.type = 0x0E, .data = fixture::patternBytes(40, 2)});
        rom.addModule({.type = 0x80, .data = fixture::patternBytes(40, 3)});
        rom.rawLink(1, c.link);
        const ModuleChain chain = walkModuleChain(rom.build());
        EXPECT_EQ(chain.end, c.end) << std::hex << c.link;
        EXPECT_EQ(chain.modules.back().header.nextPointer, c.link) << "the link that ended it";
        ASSERT_EQ(chain.modules.size(), 2u) << std::hex << c.link;
        EXPECT_EQ(chain.modules[1].header.typeId, 0x0E);
    }
}

TEST(EndMarkers, FarValue1C0EB5IsAnOrdinaryLink) {
    // 001C:0EB5 is linear 0x1075, the link field of a header at 0x106D.
    RomBuilder rom;
    rom.layout(Layout::farPointer);
    rom.addModule({.type = 0x11, .data = fixture::patternBytes(40, 1)});
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(40, 2), .at = 0x106D});
    rom.rawLink(0, 0x001C0EB5);
    const ModuleChain chain = walkModuleChain(rom.build());
    EXPECT_EQ(chain.end, ChainEnd::endMarker);
    EXPECT_EQ(headerOffsets(chain), (std::vector<std::size_t>{rom.headerOffset(0), 0x106D}));
}

// Markers count in the link of a module, not in the first link. In the far layout FFFF:FFFF is
// linear 0x10FFEF and lies past the end of a 1 MiB image, so the walk ends outside the image with
// no module listed.
TEST(EndMarkers, TheFirstLinkIsFollowedEvenWhenItLooksLikeAMarker) {
    for (const Layout layout : {Layout::farPointer, Layout::flatPointer}) {
        RomBuilder rom;
        rom.layout(layout).firstRawLink(0xFFFFFFFF);
        rom.addModule({.type = 0x0E, .data = fixture::patternBytes(40, 2)});
        const ModuleChain chain = walkModuleChain(rom.build());
        EXPECT_EQ(chain.end, ChainEnd::linkOutsideImage);
        EXPECT_TRUE(chain.modules.empty());
    }
    // A flat first link of 0x1C0EB5 inside a 2 MiB image addresses a module there.
    RomBuilder rom(2 * MiB);
    rom.layout(Layout::flatPointer).firstRawLink(0x1C0EB5);
    // A link points at the link field of the next header, 8 bytes in, so the header lies at the
    // link value minus 8.
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(40, 2), .at = 0x1C0EB5 - 8});
    const ModuleChain chain = walkModuleChain(rom.build());
    EXPECT_EQ(chain.end, ChainEnd::endMarker);
    EXPECT_EQ(headerOffsets(chain), (std::vector<std::size_t>{0x1C0EB5 - 8}));
}

// The whole 20-byte header must lie inside the image: in 1 MiB it may begin at 1 MiB - 20 but not
// at 1 MiB - 19.
TEST(BrokenChains, LinksWhoseHeaderLeavesTheImageEndTheWalk) {
    struct Case {
        std::size_t size;
        Layout layout;
        std::int64_t headerOffset;  // where the bad link's header would begin
        bool fits;
    };
    for (const Case c : {
             Case{1 * MiB, Layout::flatPointer, -4, false},
             Case{1 * MiB, Layout::flatPointer, -8, false},
             Case{1 * MiB, Layout::flatPointer, 1 * MiB - 19, false},
             Case{1 * MiB, Layout::flatPointer, 1 * MiB - 20, true},
             Case{1 * MiB, Layout::farPointer, -4, false},
             Case{1 * MiB, Layout::farPointer, 1 * MiB - 19, false},
             Case{1 * MiB, Layout::farPointer, 1 * MiB - 20, true},
             Case{1 * MiB, Layout::farPointer, 0, true},
             Case{512 * KiB, Layout::farPointer, -0x10000, false},  // linear below the base
             Case{512 * KiB, Layout::farPointer, 0, true},
             Case{256 * KiB, Layout::farPointer, 256 * KiB - 12, false},
             Case{2 * MiB, Layout::farPointer, 1 * MiB, true},
             Case{2 * MiB, Layout::flatPointer, 0x40, true},
         }) {
        RomBuilder rom(c.size);
        rom.layout(c.layout);
        rom.addModule({.type = 0x11, .data = fixture::patternBytes(40, 1)});
        if (c.fits) {
            // Empty, so that a header in the last 20 bytes of the image still fits.
            rom.addModule(
                {.type = 0x0E, .data = {}, .at = static_cast<std::size_t>(c.headerOffset)});
        } else {
            rom.addModule({.type = 0x0E, .data = fixture::patternBytes(40, 2)});
        }
        // The far pointer for an offset in front of the base does not exist; write it by hand.
        const std::int64_t target = c.headerOffset + 8;
        std::uint32_t link;
        if (c.layout == Layout::flatPointer) {
            link = static_cast<std::uint32_t>(target);
        } else {
            const std::int64_t linear = target + rom.romBase();
            // From 0xF0000 up the segment stays at 0xF000. Linear 0xFFFF4, the link field of a
            // header at 1 MiB - 20, becomes F000:FFF4; with linear >> 4 the segment would be
            // 0xFFFF, which is an end marker.
            const std::int64_t segment = linear >= 0xF0000 ? 0xF000 : linear >> 4;
            link = static_cast<std::uint32_t>((segment << 16) | (linear - segment * 16));
        }
        rom.rawLink(0, link);
        const ModuleChain chain = walkModuleChain(rom.build());
        if (c.fits) {
            EXPECT_EQ(chain.end, ChainEnd::endMarker) << c.size << " " << c.headerOffset;
            ASSERT_EQ(chain.modules.size(), 2u);
            EXPECT_EQ(chain.modules[1].headerOffset, static_cast<std::size_t>(c.headerOffset));
        } else {
            EXPECT_EQ(chain.end, ChainEnd::linkOutsideImage) << c.size << " " << c.headerOffset;
            EXPECT_TRUE(chain.broken());
            EXPECT_EQ(chain.modules.size(), 1u);
        }
    }
}

// Without this check the walk would go round for ever. The modules met before the loop closes stay
// listed: a link from module 2 back to 0 gives 3, module 0 pointing at itself gives 1.
TEST(BrokenChains, ALinkBackToAHeaderAlreadyMetEndsTheWalk) {
    struct Case {
        int from;
        int to;
        std::size_t listed;
    };
    for (const Layout layout : {Layout::farPointer, Layout::flatPointer}) {
        for (const Case c : {Case{2, 0, 3}, Case{0, 0, 1}, Case{2, 1, 3}, Case{1, 1, 2}}) {
            RomBuilder rom;
            rom.layout(layout);
            for (int i = 0; i < 3; ++i) {
                rom.addModule(
                    {.type = static_cast<std::uint8_t>(i), .data = fixture::patternBytes(24, 1)});
            }
            rom.linkTo(c.from, c.to);
            const ModuleChain chain = walkModuleChain(rom.build());
            EXPECT_EQ(chain.end, ChainEnd::linkLoop);
            EXPECT_EQ(chain.modules.size(), c.listed);
        }
    }
}

TEST(BrokenChains, ImageWithoutSignatureHasNoChain) {
    RomBuilder rom;
    rom.withoutSignature();
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(24, 1)});
    const ModuleChain chain = walkModuleChain(rom.build());
    EXPECT_FALSE(chain.core);
    EXPECT_EQ(chain.end, ChainEnd::noSignature);
    // Having no chain at all does not count as a broken one.
    EXPECT_FALSE(chain.broken());
    EXPECT_TRUE(chain.modules.empty());
    EXPECT_EQ(walkModuleChain(ByteBuffer{}).end, ChainEnd::noSignature);
}

TEST(ConvertFarPointerToOffset, UsesTheRealModeBase) {
    struct Case {
        std::int64_t base;
        std::int64_t segment;
        std::int64_t offset;
        std::int64_t expected;
    };
    for (const Case c : {Case{0, 0xE000, 0x10, 0xE0010}, Case{524288, 0x8000, 0, 0},
                         Case{524288, 0x7000, 0, -65536}, Case{-1048576, 0, 8, 1048584},
                         Case{-3145728, 0xFFFF, 0xFFFF, 0x10FFEF + 3145728}}) {
        EXPECT_EQ(convertFarPointerToOffset(c.segment, c.offset, c.base), c.expected);
    }
}

TEST(CoreHeader, FirstSignatureCountsAndVersionStopsAtZero) {
    ByteBuffer image(4096, 0xFF);
    const auto put = [&](std::size_t at, std::string_view text) {
        std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(100, "AMIBIOSC08");
    image[110] = 0;
    put(2000, "AMIBIOSC0800");
    const std::optional<CoreHeader> core = readCoreHeader(image);
    ASSERT_TRUE(core);
    EXPECT_EQ(core->offset, 100u);
    EXPECT_EQ(readCoreVersion(image), "08");
    // A signature at the very start: the layout bytes lie in front of the image and read as 0.
    ByteBuffer front(asBytes("AMIBIOSC0800").begin(), asBytes("AMIBIOSC0800").end());
    const std::optional<CoreHeader> atStart = readCoreHeader(front);
    ASSERT_TRUE(atStart);
    EXPECT_EQ(atStart->layout, LinkLayout::farPointer);
    EXPECT_EQ(atStart->firstLink, 0u);
}

// Fields are little-endian: size at 0, checksum at 4, link at 8, size hint at 12, type at 14,
// flags at 15, reserved at 16. The header starts at byte 4 of the image, so a read that ignored
// the offset would fail.
TEST(ModuleHeaderFields, ReadAtTheirOffsets) {
    ByteBuffer image(64, 0);
    const std::uint8_t header[20] = {0x08, 0x00, 0x01, 0x80, 0x44, 0x33, 0x22, 0x11, 0x10, 0x00,
                                     0x00, 0xE0, 0x08, 0x00, 0x0E, 0x7F, 0xAA, 0xBB, 0xCC, 0xDD};
    std::copy(std::begin(header), std::end(header), image.begin() + 4);
    const ModuleHeader h = readModuleHeader(image, 4);
    EXPECT_EQ(h.dataSize, 0x80010008u);
    EXPECT_EQ(h.checksum, 0x11223344u);
    EXPECT_EQ(h.nextOffset(), 0x0010);
    EXPECT_EQ(h.nextSegment(), 0xE000);
    EXPECT_EQ(h.nextPointer, 0xE0000010u);
    EXPECT_EQ(h.sizeHint, 8);
    EXPECT_EQ(h.typeId, 0x0E);
    EXPECT_EQ(h.flags, 0x7F);
    // 0x7F sets all bits but the top one, so none of the lower seven marks a body as stored
    // uncompressed.
    EXPECT_FALSE(h.storedUncompressed());
    EXPECT_EQ(h.reserved, 0xDDCCBBAAu);
    // Past the end the missing bytes read as zero.
    EXPECT_EQ(readModuleHeader(image, 60).dataSize, 0u);
    EXPECT_EQ(readModuleHeader(image, 1000).typeId, 0u);
}

// Type 0E occurs first and last, with 1A between, so a search that stopped at the first match
// would give module 0 instead of 2. A type that is not in the chain gives a null pointer.
TEST(FindLastModuleOfType, LaterOfTwoWins) {
    RomBuilder rom;
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(24, 1)});
    rom.addModule({.type = 0x1A, .data = fixture::patternBytes(24, 2)});
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(24, 3)});
    const ByteBuffer image = rom.build();
    const ModuleChain chain = walkModuleChain(image);
    ASSERT_NE(findLastModuleOfType(chain, 0x0E), nullptr);
    EXPECT_EQ(findLastModuleOfType(chain, 0x0E)->headerOffset, rom.headerOffset(2));
    EXPECT_EQ(findLastModuleOfType(chain, 0x1A)->headerOffset, rom.headerOffset(1));
    EXPECT_EQ(findLastModuleOfType(chain, 0x16), nullptr);
}

}  // namespace
}  // namespace vantor
