// Truncated and damaged fixture images: the format code must end every walk, never read outside
// the image (the sanitizer build checks that), and keep its answers inside the image.
#include <gtest/gtest.h>

#include <set>

#include "replace/rom/amibios_image.h"
#include "replace/rom/compressed_body.h"
#include "replace/rom/module_checksum.h"
#include "replace/rom/module_store.h"
#include "support/rom_builder.h"

namespace vantor {
namespace {

using fixture::Layout;
using fixture::RomBuilder;

// The checks each damaged image has to pass, whatever the damage did. A failing ASSERT leaves only
// this function, so the calling loop goes on with its next image.
void exercise(const ByteBuffer& image) {
    const ModuleChain chain = walkModuleChain(image);
    std::set<std::size_t> seen;
    for (const ChainModule& m : chain.modules) {
        // The whole header must lie in the image, because the lines below read its fields and take
        // a span that starts at its data.
        ASSERT_LE(m.headerOffset + kModuleHeaderSize, image.size());
        // A header offset seen twice means that the walk came back to a module it had already
        // listed.
        ASSERT_TRUE(seen.insert(m.headerOffset).second);
        // The checksum functions take a position that counts from one, so the header at offset 0
        // is position 1.
        const auto pos = static_cast<std::int64_t>(m.headerOffset) + 1;
        // The residue is zero minus the dword sum, stored checksum included, so it equals the
        // sound value minus the stored one, modulo 2^32. A stored value one below the sound one
        // gives 1. This must hold even where a damaged size carries the span past the image end.
        const std::uint32_t sound = computeSoundModuleChecksum(image, pos);
        EXPECT_EQ(computeModuleChecksum(image, pos), sound - m.header.checksum);
        const std::size_t room = computeModuleRoom(chain, m, image.size());
        EXPECT_LE(m.dataOffset() + room, image.size());
        // A damaged dataSize can be larger than what is left of the image, so the head reader gets
        // the smaller of the two.
        const Bytes data = Bytes(image).subspan(m.dataOffset());
        (void)readCompressedBodyHead(
            data.first(std::min<std::size_t>(data.size(), m.header.dataSize)));
    }
    if (chain.core) {
        EXPECT_LT(chain.core->offset, image.size());
        if (const auto area = findChecksumArea(image, *chain.core)) {
            // The end is exclusive and may equal the image size, while the core offset above must
            // stay below it.
            EXPECT_LE(area->end, image.size());
            (void)isAreaChecksumSound(image, *area);
        }
    } else {
        EXPECT_TRUE(chain.modules.empty());
    }
}

struct Sample {
    ByteBuffer image;
    std::vector<std::size_t> hotSpots;  // header and core offsets: where damage matters most
};

// Four modules of mixed size, one of them compressed. The lengths 301 and 7 are no multiples of
// four, so the last dword summed reaches past the data.
Sample makeSample(std::size_t size, Layout layout, fixture::Direction direction) {
    RomBuilder rom(size);
    rom.layout(layout).direction(direction);
    rom.addModule({.type = 0x11, .data = fixture::noiseBytes(301, 1)});
    rom.addModule({.type = 0x0E, .compressedFrom = fixture::patternBytes(5000, 2)});
    rom.addModule({.type = 0x1A, .data = fixture::noiseBytes(7, 3)});
    rom.addModule({.type = 0x80, .data = fixture::noiseBytes(64, 4)});
    // Braced initialisers run from left to right, so the image is built before its core offset is
    // asked for.
    Sample s{rom.build(), {rom.coreOffset()}};
    for (int i = 0; i < 4; ++i) {
        s.hotSpots.push_back(rom.headerOffset(i));
    }
    return s;
}

std::vector<Sample> samples() {
    std::vector<Sample> out;
    out.push_back(makeSample(256 * fixture::KiB, Layout::farPointer, fixture::Direction::upward));
    out.push_back(makeSample(1 * fixture::MiB, Layout::flatPointer, fixture::Direction::downward));
    out.push_back(makeSample(2 * fixture::MiB, Layout::farPointer, fixture::Direction::downward));
    return out;
}

TEST(MalformedImages, TruncatedAnywhereNearTheStructures) {
    for (const Sample& s : samples()) {
        // The fixed cuts cover an empty image, a few bytes, half the image and all but the last
        // byte.
        std::vector<std::size_t> cuts = {0, 1, 7, 8, s.image.size() - 1, s.image.size() / 2};
        for (const std::size_t spot : s.hotSpots) {
            // Cuts from 0 to 24 bytes past a header start split it at each byte. A cut of 20 keeps
            // the header without data, and 24 keeps four data bytes.
            for (std::size_t d = 0; d <= 24; ++d) {
                cuts.push_back(spot + d);
            }
            cuts.push_back(spot - 5);
            cuts.push_back(spot + 400);
        }
        for (const std::size_t cut : cuts) {
            // A cut beyond the end, such as a late header plus 400, is clamped and gives the whole
            // image.
            const ByteBuffer image(
                s.image.begin(),
                s.image.begin() + static_cast<std::ptrdiff_t>(std::min(cut, s.image.size())));
            exercise(image);
        }
    }
}

TEST(MalformedImages, FlippedBytesInHeadersLinksAndData) {
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated. It must not
    // be zero, since this shift and xor generator would then yield only zeros.
    std::uint32_t x = 0x9E3779B9u;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (const Sample& s : samples()) {
        for (int round = 0; round < 300; ++round) {
            ByteBuffer image = s.image;
            const int flips = 1 + static_cast<int>(next() % 6);
            for (int f = 0; f < flips; ++f) {
                // Three times in four the damage falls between 5 bytes before the spot and 24
                // after it. The remainder keeps the index inside the image.
                const std::size_t spot = s.hotSpots[next() % s.hotSpots.size()];
                // Mostly inside a header or the core header, sometimes anywhere.
                const std::size_t at = (next() % 4 == 0) ? next() % image.size()
                                                         : (spot - 5 + next() % 30) % image.size();
                image[at] ^= static_cast<std::uint8_t>(1u << (next() % 8));
                if (next() % 8 == 0) {
                    image[at] = static_cast<std::uint8_t>(next());
                }
            }
            exercise(image);
            // Rounds 0, 50, 100 and so on lose a further 1 to 4096 bytes from the end.
            if (round % 50 == 0) {
                // And the same damage in an image cut short.
                image.resize(image.size() - 1 - next() % 4096);
                exercise(image);
            }
        }
    }
}

TEST(MalformedImages, ExtremeLinkValuesEndTheWalk) {
    for (const Layout layout : {Layout::farPointer, Layout::flatPointer}) {
        // The values include both sides of the sign bit: 0x7FFFFFFF is the largest positive 32-bit
        // number and 0x80000000 the most negative one when read as signed.
        for (const std::uint32_t link :
             {0u, 1u, 7u, 0x7FFFFFFFu, 0x80000000u, 0xFFFEFFFEu, 0x0000FFFEu, 0xFFFE0000u}) {
            RomBuilder rom(256 * fixture::KiB);
            rom.layout(layout).firstRawLink(link);
            rom.addModule({.type = 0x0E, .data = fixture::noiseBytes(40, 1)});
            exercise(rom.build());
        }
    }
}

}  // namespace
}  // namespace vantor
