#include "template_rom.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/byte_reader.h"
#include "default_pictures.h"
#include "payloads/moduleutil/module_operations.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/compressed_body.h"
#include "replace/rom/module_checksum.h"
#include "replace/rom/module_store.h"

namespace vantor::templaterom {

namespace {

struct Module {
    Module(std::uint8_t type, bool packed, ByteBuffer holds)
        : typeId(type), compressed(packed), content(std::move(holds)) {}

    std::uint8_t typeId;
    bool compressed;
    ByteBuffer content;  // what the module holds, before packing
    std::size_t headerOffset = 0;
    // The data as it lies in the image, padding included; empty until store has run.
    ByteBuffer stored;
};

ByteBuffer microcodePlaceholder() {
    // No processor update: a recognisable text followed by zeros.
    ByteBuffer data(1024, 0);
    const char text[] = "Vantor template ROM: no processor microcode.";
    std::memcpy(data.data(), text, sizeof text - 1);
    return data;
}

ByteBuffer imageInformation() {
    ByteBuffer data(64, 0);
    const char text[] = "Vantor template ROM, AMIBIOS8 core 0800, 1024 KiB";
    std::memcpy(data.data(), text, sizeof text - 1);
    // The text takes 49 bytes, so the date at 52 to 59 neither overlaps it nor passes the 64-byte
    // end.
    std::memcpy(data.data() + 52, kBiosDate, 8);
    return data;
}

void store(ByteBuffer& image, Module& m, std::uint32_t link) {
    if (m.compressed) {
        std::optional<ByteBuffer> body = moduleutil::packModuleBody(m.content);
        if (!body) {
            throw std::logic_error("template module too large");
        }
        m.stored = std::move(*body);
        m.stored.resize(roundUpToDword(m.stored.size()), 0xFF);
    } else {
        m.stored = m.content;
    }
    ModuleHeader header;
    header.dataSize = static_cast<std::uint32_t>(m.stored.size());
    header.nextPointer = link;
    header.sizeHint = static_cast<std::uint16_t>(std::min<std::uint32_t>(header.dataSize, 0xFFFF));
    header.typeId = m.typeId;
    header.flags = m.compressed ? 0x00 : kStoredUncompressedFlag;
    // Real images keep 0 here for the logo and picture modules; an unpacked length would go stale
    // with the first replace.
    header.reserved = 0;
    if (m.headerOffset + kModuleHeaderSize + m.stored.size() > image.size() ||
        !writeModuleHeader(image, m.headerOffset, header)) {
        throw std::logic_error("template module outside the image");
    }
    std::copy(m.stored.begin(), m.stored.end(),
              image.begin() + static_cast<std::ptrdiff_t>(m.headerOffset + kModuleHeaderSize));
}

std::uint32_t linkTo(std::size_t headerOffset) {
    const std::optional<std::uint32_t> link =
        encodeLink(LinkLayout::farPointer, computeRealModeBase(kTemplateSize), headerOffset);
    if (!link) {
        throw std::logic_error("template module out of far-pointer reach");
    }
    return *link;
}

}  // namespace

ByteBuffer buildTemplateRom() {
    ByteBuffer image(kTemplateSize, 0xFF);

    // Chain order: 11, 0E, 1A, 80. The logo sits low in the file with free room above it.
    Module micro{0x11, false, microcodePlaceholder()};
    Module logo{0x0E, true, drawDefaultLogoBmp()};
    Module small{0x1A, true, drawSmallLogoGrfx()};
    Module info{0x80, false, imageInformation()};
    logo.headerOffset = kLogoHeaderOffset;
    micro.headerOffset = kUpperModulesOffset;
    // The next free dword boundary behind m, meaningful only once store has filled m.stored. With
    // a 20-byte header and 1024 data bytes, micro at 0x90000 puts small at 0x90414.
    const auto after = [](const Module& m) {
        return static_cast<std::size_t>(
            roundUpToDword(m.headerOffset + kModuleHeaderSize + m.stored.size()));
    };
    constexpr std::uint32_t kEnd = 0xFFFFFFFF;
    // Headers need the next module's place, so the upper modules go down first, the last first.
    store(image, micro, 0);
    small.headerOffset = after(micro);
    store(image, small, 0);
    info.headerOffset = after(small);
    store(image, info, kEnd);
    // Places are now known, so these three get their real links; info already carries the end
    // mark.
    store(image, small, linkTo(info.headerOffset));
    store(image, logo, linkTo(small.headerOffset));
    store(image, micro, linkTo(logo.headerOffset));
    if (after(info) > kCoreEnd - kCoreHeaderSize - kLayoutBytesBefore) {
        throw std::logic_error("template modules run into the core header");
    }

    // Core header: layout bytes for far pointers, signature, area, first link.
    const std::size_t s = kCoreEnd - kCoreHeaderSize;
    image[s - 5] = 0x00;
    image[s - 4] = 0x00;
    const char signature[] = "AMIBIOSC0800";
    std::memcpy(image.data() + s, signature, sizeof signature - 1);
    const std::size_t areaBegin = kUpperModulesOffset;
    // Counted in 8-byte units: 0x68000 bytes give 0xD000, which fits 16 bits. The logo lies below
    // this area.
    putU16(image, s + kAreaUnitsOffset, static_cast<std::uint16_t>((kCoreEnd - areaBegin) / 8));
    putU32(image, s + kAreaChecksumOffset, 0);
    putU32(image, s + kFirstLinkOffset, linkTo(micro.headerOffset));
    std::memcpy(image.data() + kTemplateSize - 11, kBiosDate, 8);

    // Modules before the area: three of them lie inside it, and sealing one later would change
    // bytes the area checksum covers.
    for (const Module* m : {&micro, &logo, &small, &info}) {
        sealModuleChecksum(image, m->headerOffset);
    }
    // Reads back the header just written, so one that the reader does not recognise ends in the
    // exception below.
    const std::optional<CoreHeader> core = readCoreHeader(image);
    const std::optional<ChecksumArea> area = core ? findChecksumArea(image, *core) : std::nullopt;
    if (!area) {
        throw std::logic_error("template area checksum not found");
    }
    sealAreaChecksum(image, *area);
    return image;
}

}  // namespace vantor::templaterom
