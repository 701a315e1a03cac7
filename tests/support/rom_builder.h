// Makes AMIBIOS8 images for tests, shaped like real ones: any size from 256 KiB to 4 MiB, either
// link layout, modules placed dword-aligned with 0xFF between them (the chain running upward or
// downward through the file) or at given offsets, the core header ending on a 2 KiB boundary,
// the BIOS date 11 bytes before the end, sound or broken module checksums and an area checksum.
// Links can be bent into loops or out of the image. It writes every byte itself, so that it does
// not share a fault with the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"

// Modules are described with designated initializers that leave out what keeps its default;
// GCC 12 reports each left-out member even then, so that report is off where this is included.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace vantor::fixture {

inline constexpr std::size_t KiB = 1024;
inline constexpr std::size_t MiB = 1024 * 1024;

enum class Layout { farPointer, flatPointer };
enum class Direction { upward, downward };

// Shapes in test names and messages: "far" or "flat", "upward" or "downward", and the three
// together as in "1MiB_far_upward".
void PrintTo(Layout layout, std::ostream* out);
void PrintTo(Direction direction, std::ostream* out);
std::string shapeName(std::size_t size, Layout layout, Direction direction);

// Names the cases of a suite over std::tuple<std::size_t, Layout, Direction>.
struct ShapeName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        const auto& [size, layout, direction] = info.param;
        return shapeName(size, layout, direction);
    }
};

struct ModuleSpec {
    std::uint8_t type = 0;
    std::uint8_t flags = 0x80;  // bit 7 set: stored uncompressed
    ByteBuffer data;            // stored as it is
    // When set, the data become a compressed body of these bytes (and flags bit 7 is cleared).
    std::optional<ByteBuffer> compressedFrom;
    std::optional<std::size_t> at;          // the header's file offset; automatic if absent
    std::optional<std::uint32_t> dataSize;  // the size field; else the stored length
    std::optional<std::uint16_t> sizeHint;  // header bytes 12-13; else min(dataSize, 0xFFFF)
    std::optional<std::uint32_t> reserved;  // header bytes 16-19; else the unpacked length
};

class RomBuilder {
  public:
    explicit RomBuilder(std::size_t size = 1 * MiB);

    RomBuilder& layout(Layout value);  // also sets typical layout bytes
    RomBuilder& layoutBytes(std::uint8_t fiveBefore, std::uint8_t fourBefore);
    RomBuilder& coreVersion(const std::string& version);  // 4 characters
    RomBuilder& withoutSignature();                       // "AMIBIOSX" instead
    RomBuilder& direction(Direction value);
    RomBuilder& placementStart(std::size_t headerOffset);  // first automatic header
    RomBuilder& coreEnd(std::size_t offset);               // a multiple of 2 KiB
    RomBuilder& areaUnits(std::uint16_t units);            // 0: no area checksum
    RomBuilder& biosDate(const std::string& date);         // "MM/DD/YY"

    // Modules form the chain in the order they are added; returns the module's index.
    int addModule(ModuleSpec spec);
    RomBuilder& breakChecksum(int module);  // stores the sound checksum minus 1
    RomBuilder& linkTo(int module, int target);
    RomBuilder& rawLink(int module, std::uint32_t link);  // the header's link field as given
    RomBuilder& firstRawLink(std::uint32_t link);         // the link after the signature
    RomBuilder& keepAreaChecksumBroken();

    ByteBuffer build();

    // Valid after build().
    std::size_t headerOffset(int module) const;
    std::size_t dataOffset(int module) const { return headerOffset(module) + 20; }
    std::uint32_t storedDataSize(int module) const;
    std::size_t coreOffset() const;  // offset of "AMIBIOSC"
    std::size_t coreEndOffset() const { return coreOffset() + 22; }
    std::size_t areaBegin() const;
    std::int64_t romBase() const { return 1048576 - static_cast<std::int64_t>(size_); }

    // A link value that addresses the header at that offset in this image's layout.
    std::uint32_t linkToHeader(std::int64_t headerOffset) const;

  private:
    struct Module {
        ModuleSpec spec;
        ByteBuffer stored;
        std::uint32_t dataSize = 0;
        std::uint32_t reserved = 0;
        std::size_t headerOffset = 0;
        std::optional<int> linkTarget;
        std::optional<std::uint32_t> rawLink;
        bool brokenChecksum = false;
    };

    void prepare(Module& m) const;
    void place();

    std::size_t size_;
    Layout layout_ = Layout::farPointer;
    std::uint8_t fiveBefore_ = 0x00;
    std::uint8_t fourBefore_ = 0x02;
    std::string version_ = "0800";
    bool signature_ = true;
    Direction direction_ = Direction::upward;
    std::optional<std::size_t> placementStart_;
    std::size_t coreEnd_;
    std::optional<std::uint16_t> areaUnits_;
    std::string date_ = "07/15/08";
    std::optional<std::uint32_t> firstRawLink_;
    bool areaBroken_ = false;
    std::vector<Module> modules_;
    bool built_ = false;
};

// Deterministic bytes for module data: incompressible noise, or a repetitive run.
ByteBuffer noiseBytes(std::size_t count, std::uint32_t seed);
ByteBuffer patternBytes(std::size_t count, std::uint8_t seed);

// Independent checks for tests: the dword sum of a module's checksum span, and of the area.
std::uint32_t moduleSpanSum(const ByteBuffer& image, std::size_t headerOffset);
std::uint32_t areaSum(const ByteBuffer& image, std::size_t coreOffset);

}  // namespace vantor::fixture
