#include "support/rom_builder.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "payloads/moduleutil/lh5/lh5.h"

namespace vantor::fixture {

namespace {

// A header holds the data size at 0, the checksum at 4, the link at 8, the size hint at 12, type
// at 14, flags at 15 and the reserved dword at 16.
constexpr std::size_t kHeaderSize = 20;
// Signature 8, version 4, area units 2, area checksum 4 and first link 4 bytes make 22.
constexpr std::size_t kCoreHeaderSize = 22;

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12.
void put16(ByteBuffer& out, std::size_t at, std::uint32_t value) {
    if (at + 2 > out.size()) {
        throw std::logic_error("fixture write outside the image");
    }
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(ByteBuffer& out, std::size_t at, std::uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

// Bytes outside the image count as 0, which lets a sum run over either edge.
std::uint32_t get32(const ByteBuffer& in, std::int64_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t p = at + i;
        if (p >= 0 && static_cast<std::uint64_t>(p) < in.size()) {
            value |= static_cast<std::uint32_t>(in[static_cast<std::size_t>(p)]) << (8 * i);
        }
    }
    return value;
}

// The last dword is read whole even if end falls inside it. A module with 9 data bytes spans 29
// bytes, so eight dwords are summed and the 3 bytes after the data count too.
std::uint32_t sumDwords(const ByteBuffer& image, std::int64_t begin, std::int64_t end) {
    std::uint32_t sum = 0;
    const std::int64_t stop = std::min<std::int64_t>(end, static_cast<std::int64_t>(image.size()));
    for (std::int64_t at = begin; at < stop; at += 4) {
        sum += get32(image, at);
    }
    return sum;
}

std::size_t roundUp4(std::size_t n) {
    return (n + 3) / 4 * 4;
}

}  // namespace

RomBuilder::RomBuilder(std::size_t size) : size_(size) {
    if (size < 128 * KiB || size % (2 * KiB) != 0) {
        throw std::invalid_argument("fixture images are multiples of 2 KiB from 128 KiB");
    }
    // The default core end lies 64 KiB before the image end, or a quarter of the size if that is
    // less: 0xF0000 for 1 MiB, 0x18000 for 128 KiB.
    coreEnd_ = size - std::min<std::size_t>(64 * KiB, size / 4);
}

RomBuilder& RomBuilder::layout(Layout value) {
    layout_ = value;
    if (value == Layout::farPointer) {
        layoutBytes(0x00, 0x02);
    } else {
        layoutBytes(0x01, 0x01);
    }
    return *this;
}

// Flat needs a nonzero first byte and an odd second one: 01 and 01 give flat, 00 and 02 give far.
// layout() passes through here as well, so the two bytes and layout_ cannot disagree.
RomBuilder& RomBuilder::layoutBytes(std::uint8_t fiveBefore, std::uint8_t fourBefore) {
    fiveBefore_ = fiveBefore;
    fourBefore_ = fourBefore;
    // The bytes decide the layout the reader will use; links are written to match.
    layout_ = (fiveBefore != 0 && (fourBefore & 1) != 0) ? Layout::flatPointer : Layout::farPointer;
    return *this;
}

RomBuilder& RomBuilder::coreVersion(const std::string& version) {
    version_ = version;
    return *this;
}

RomBuilder& RomBuilder::withoutSignature() {
    signature_ = false;
    return *this;
}

RomBuilder& RomBuilder::direction(Direction value) {
    direction_ = value;
    return *this;
}

RomBuilder& RomBuilder::placementStart(std::size_t headerOffset) {
    placementStart_ = headerOffset;
    return *this;
}

RomBuilder& RomBuilder::coreEnd(std::size_t offset) {
    // The last 11 bytes of the image stay free for the date.
    if (offset % (2 * KiB) != 0 || offset < 64 || offset + 11 > size_) {
        throw std::invalid_argument("the core header ends on a 2 KiB boundary inside the image");
    }
    coreEnd_ = offset;
    return *this;
}

RomBuilder& RomBuilder::areaUnits(std::uint16_t units) {
    areaUnits_ = units;
    return *this;
}

RomBuilder& RomBuilder::biosDate(const std::string& date) {
    date_ = date;
    return *this;
}

int RomBuilder::addModule(ModuleSpec spec) {
    Module m;
    m.spec = std::move(spec);
    prepare(m);
    modules_.push_back(std::move(m));
    return static_cast<int>(modules_.size()) - 1;
}

// A compressed body is the total length, the unpacked length and the stream, padded with 0xFF to a
// dword. The inner total leaves the padding out while the header's size field counts it: a 5-byte
// stream gives 13 and 16. Uncompressed data get no padding here.
void RomBuilder::prepare(Module& m) const {
    if (m.spec.compressedFrom) {
        const ByteBuffer& source = *m.spec.compressedFrom;
        const ByteBuffer stream = lh5::compressLh5(source);
        m.stored.resize(8);
        put32(m.stored, 0, static_cast<std::uint32_t>(8 + stream.size()));
        put32(m.stored, 4, static_cast<std::uint32_t>(source.size()));
        m.stored.insert(m.stored.end(), stream.begin(), stream.end());
        m.stored.resize(roundUp4(m.stored.size()), 0xFF);
        m.spec.flags &= 0x7F;
        m.reserved = m.spec.reserved.value_or(static_cast<std::uint32_t>(source.size()));
    } else {
        m.stored = m.spec.data;
        m.reserved = m.spec.reserved.value_or(static_cast<std::uint32_t>(m.stored.size()));
    }
    m.dataSize = m.spec.dataSize.value_or(static_cast<std::uint32_t>(m.stored.size()));
}

RomBuilder& RomBuilder::breakChecksum(int module) {
    modules_.at(static_cast<std::size_t>(module)).brokenChecksum = true;
    return *this;
}

RomBuilder& RomBuilder::linkTo(int module, int target) {
    // This call only checks the index: at() throws for a target that has not been added yet.
    modules_.at(static_cast<std::size_t>(target));
    modules_.at(static_cast<std::size_t>(module)).linkTarget = target;
    return *this;
}

RomBuilder& RomBuilder::rawLink(int module, std::uint32_t link) {
    modules_.at(static_cast<std::size_t>(module)).rawLink = link;
    return *this;
}

RomBuilder& RomBuilder::firstRawLink(std::uint32_t link) {
    firstRawLink_ = link;
    return *this;
}

RomBuilder& RomBuilder::keepAreaChecksumBroken() {
    areaBroken_ = true;
    return *this;
}

void RomBuilder::place() {
    const std::size_t floor = size_ > MiB ? size_ - MiB : 0;
    // For 1 MiB the default start is 0xF0000 - 0x40000 = 0xB0000. For 256 KiB the core ends at
    // 0x30000, so the lower limit 0x40 is used. Above 1 MiB the limit moves up to the last 1 MiB,
    // which far links can reach.
    std::size_t cursor = placementStart_.value_or(
        std::max(floor + 0x40, coreEnd_ > 0x40000 ? coreEnd_ - 0x40000 : std::size_t{0}));
    // The five bytes before the signature belong to the core too, since the layout bytes are
    // written there.
    const std::size_t coreStart = coreEnd_ - kCoreHeaderSize - 5;
    std::vector<std::size_t> order(modules_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Going downward, the last module is placed first and gets the lowest offset, so the chain
        // runs from high to low.
        order[i] = direction_ == Direction::upward ? i : order.size() - 1 - i;
    }
    for (const std::size_t i : order) {
        Module& m = modules_[i];
        // A given offset leaves the cursor alone and is checked only for room for the header. The
        // caller has to keep it clear of other modules and the core.
        if (m.spec.at) {
            m.headerOffset = *m.spec.at;
            if (m.headerOffset + kHeaderSize > size_) {
                throw std::logic_error("a module header placed outside the image");
            }
            continue;
        }
        cursor = roundUp4(cursor);
        const std::size_t end = cursor + kHeaderSize + m.stored.size();
        // A module that starts at or beyond the core end is allowed.
        if (cursor < coreEnd_ && end > coreStart) {
            throw std::logic_error("automatic placement ran into the core header");
        }
        if (end > size_) {
            throw std::logic_error("automatic placement ran past the image end");
        }
        m.headerOffset = cursor;
        cursor = end;
    }
}

// A link addresses the link field, 8 bytes into the target header. In the far layout, romBase()
// maps the image end to 1 MiB: in a 1 MiB image, header 0xB0000 gives address 0xB0008 and the link
// 0xB0000008.
std::uint32_t RomBuilder::linkToHeader(std::int64_t headerOffset) const {
    const std::int64_t target = headerOffset + 8;
    if (layout_ == Layout::flatPointer) {
        if (target < 0 || target > 0xFFFFFFFFLL) {
            throw std::invalid_argument("no flat link for that offset");
        }
        return static_cast<std::uint32_t>(target);
    }
    const std::int64_t linear = target + romBase();
    // Normalised pointers (offset 0-15) below 0xF0000, segment 0xF000 above: the reader must
    // take any segment:offset pair.
    std::int64_t segment = std::min<std::int64_t>(linear >> 4, 0xF000);
    // Only a too large offset raises the segment, and by as little as possible: address 0xFFFFF
    // gives segment 0xF001 and offset 0xFFEF.
    if (linear - segment * 16 > 0xFFFE) {
        segment = (linear - 0xFFFE + 15) / 16;
    }
    const std::int64_t offset = linear - segment * 16;
    // Refusing 0xFFFF in either half keeps a real link from equalling the end mark 0xFFFFFFFF.
    if (linear < 0 || segment >= 0xFFFF || offset < 0 || offset >= 0xFFFF) {
        throw std::invalid_argument("no far link for that offset");
    }
    return static_cast<std::uint32_t>(offset | (segment << 16));
}

ByteBuffer RomBuilder::build() {
    place();
    built_ = true;
    // What is not written later stays 0xFF, including the gaps between modules.
    ByteBuffer image(size_, 0xFF);

    const std::size_t s = coreOffset();
    image[s - 5] = fiveBefore_;
    image[s - 4] = fourBefore_;
    const std::string signature = signature_ ? "AMIBIOSC" : "AMIBIOSX";
    std::copy(signature.begin(), signature.end(), image.begin() + static_cast<std::ptrdiff_t>(s));
    for (std::size_t i = 0; i < 4; ++i) {
        // A short version is filled up with zero bytes and a long one is cut to four.
        image[s + 8 + i] = i < version_.size() ? static_cast<std::uint8_t>(version_[i]) : 0;
    }
    const std::size_t floor = std::min(coreEnd_, areaBegin());
    // The area is counted in units of 8 bytes back from the core end: 0x40000 bytes make 0x8000
    // units.
    const std::uint16_t units =
        areaUnits_.value_or(static_cast<std::uint16_t>((coreEnd_ - floor) / 8));
    put16(image, s + 12, units);
    put32(image, s + 14, 0);
    const std::uint32_t endLink = 0xFFFFFFFF;
    put32(image, s + 18,
          firstRawLink_.value_or(modules_.empty() ? endLink
                                                  : linkToHeader(static_cast<std::int64_t>(
                                                        modules_.front().headerOffset))));
    std::copy(date_.begin(), date_.end(), image.begin() + static_cast<std::ptrdiff_t>(size_ - 11));

    for (std::size_t i = 0; i < modules_.size(); ++i) {
        const Module& m = modules_[i];
        // A raw link wins over linkTo, which wins over the next module added; the last module
        // otherwise gets the end mark.
        std::uint32_t link = endLink;
        if (m.rawLink) {
            link = *m.rawLink;
        } else if (m.linkTarget) {
            link = linkToHeader(static_cast<std::int64_t>(
                modules_[static_cast<std::size_t>(*m.linkTarget)].headerOffset));
        } else if (i + 1 < modules_.size()) {
            link = linkToHeader(static_cast<std::int64_t>(modules_[i + 1].headerOffset));
        }
        const std::size_t h = m.headerOffset;
        put32(image, h, m.dataSize);
        put32(image, h + 4, 0);
        put32(image, h + 8, link);
        put16(image, h + 12,
              m.spec.sizeHint.value_or(
                  static_cast<std::uint16_t>(std::min<std::uint32_t>(m.dataSize, 0xFFFF))));
        image[h + 14] = m.spec.type;
        image[h + 15] = m.spec.flags;
        put32(image, h + 16, m.reserved);
        // Data that would pass the image end are cut, while the size field keeps its full value.
        const std::size_t room = std::min(m.stored.size(), size_ - (h + kHeaderSize));
        std::copy_n(m.stored.begin(), room,
                    image.begin() + static_cast<std::ptrdiff_t>(h + kHeaderSize));
    }
    for (const Module& m : modules_) {
        // The checksum field is still 0 here, so storing the negated sum brings the span to 0; one
        // less brings it to 0xFFFFFFFF.
        const std::uint32_t sound = 0u - moduleSpanSum(image, m.headerOffset);
        put32(image, m.headerOffset + 4, m.brokenChecksum ? sound - 1 : sound);
    }
    // With 0 units, or an area reaching below the image start, the checksum stays 0. A broken one
    // makes the area sum to 1.
    if (!areaBroken_ && units != 0 && units * 8u <= coreEnd_) {
        put32(image, s + 14, 0u - areaSum(image, s));
    } else if (areaBroken_) {
        put32(image, s + 14, 1u - areaSum(image, s));
    }
    return image;
}

std::size_t RomBuilder::headerOffset(int module) const {
    if (!built_) {
        throw std::logic_error("build() first");
    }
    return modules_.at(static_cast<std::size_t>(module)).headerOffset;
}

std::uint32_t RomBuilder::storedDataSize(int module) const {
    return modules_.at(static_cast<std::size_t>(module)).dataSize;
}

std::size_t RomBuilder::coreOffset() const {
    return coreEnd_ - kCoreHeaderSize;
}

std::size_t RomBuilder::areaBegin() const {
    if (areaUnits_) {
        return coreEnd_ >= *areaUnits_ * 8u ? coreEnd_ - *areaUnits_ * 8u : 0;
    }
    // By default the area reaches down to the lowest automatic placement.
    const std::size_t floor = size_ > MiB ? size_ - MiB : 0;
    // This repeats the start used by place(), and the two must change together or the area would
    // no longer begin at the lowest automatic module.
    const std::size_t start = placementStart_.value_or(
        std::max(floor + 0x40, coreEnd_ > 0x40000 ? coreEnd_ - 0x40000 : std::size_t{0}));
    // The count must fit 16 bits, so the area is at most 0xFFFF units long; a start above the core
    // end gives an empty area.
    const std::size_t span =
        std::min<std::size_t>((coreEnd_ - std::min(start, coreEnd_)) / 8, 0xFFFF);
    return coreEnd_ - span * 8;
}

ByteBuffer noiseBytes(std::size_t count, std::uint32_t seed) {
    ByteBuffer out(count);
    // The xorshift steps can never leave a zero state; adding 1 makes seed 0 start at 1.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

ByteBuffer patternBytes(std::size_t count, std::uint8_t seed) {
    ByteBuffer out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The base value steps every 64 bytes through seven values, and each fifth byte is 0x40
        // higher: with seed 1, byte 0 is 0x41, byte 1 is 0x01 and byte 64 is 0x02.
        out[i] = static_cast<std::uint8_t>(seed + (i / 64) % 7 + ((i % 5) == 0 ? 0x40 : 0));
    }
    return out;
}

// The length comes from the image's own size field, so a bent size changes the span. A sound
// module gives 0.
std::uint32_t moduleSpanSum(const ByteBuffer& image, std::size_t headerOffset) {
    const auto h = static_cast<std::int64_t>(headerOffset);
    const std::int64_t dataSize = get32(image, h);
    return sumDwords(image, h, h + 20 + dataSize);
}

std::uint32_t areaSum(const ByteBuffer& image, std::size_t coreOffset) {
    // The mask drops the low half of the area checksum, which follows the 16-bit count.
    const std::int64_t units = get32(image, static_cast<std::int64_t>(coreOffset) + 12) & 0xFFFF;
    const std::int64_t end = static_cast<std::int64_t>(coreOffset) + 22;
    return sumDwords(image, end - units * 8, end);
}

void PrintTo(Layout layout, std::ostream* out) {
    *out << (layout == Layout::farPointer ? "far" : "flat");
}

void PrintTo(Direction direction, std::ostream* out) {
    *out << (direction == Direction::upward ? "upward" : "downward");
}

std::string shapeName(std::size_t size, Layout layout, Direction direction) {
    std::ostringstream name;
    if (size % MiB == 0) {
        name << size / MiB << "MiB";
    } else if (size % KiB == 0) {
        name << size / KiB << "KiB";
    } else {
        name << size << "B";
    }
    name << '_';
    PrintTo(layout, &name);
    name << '_';
    PrintTo(direction, &name);
    return name.str();
}

}  // namespace vantor::fixture
