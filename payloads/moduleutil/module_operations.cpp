#include "payloads/moduleutil/module_operations.h"

#include <algorithm>

#include "common/byte_reader.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "replace/rom/amibios_image.h"
#include "replace/rom/compressed_body.h"
#include "replace/rom/module_checksum.h"
#include "replace/rom/module_store.h"
#include "replace/rom/module_types.h"

namespace vantor::moduleutil {

namespace {

Text moduleName(std::uint8_t typeId) {
    return "module " + formatModuleId(typeId);
}

Text decimal(std::uint64_t n) {
    return std::to_string(n);
}

// Result of a lookup. A null module means failure and error then says why; the chain is kept
// because replacement needs it again to compute the room.
struct FoundModule {
    ModuleChain chain;
    const ChainModule* module = nullptr;
    Text error;
};

FoundModule findModule(Bytes image, std::uint8_t typeId,
                       std::optional<std::size_t> headerOffset = std::nullopt) {
    FoundModule found{walkModuleChain(image), nullptr, {}};
    if (!found.chain.core) {
        found.error = "The ROM image is not an AMIBIOS8 image (no \"AMIBIOSC0\" core signature).";
        return found;
    }
    if (headerOffset) {
        for (const ChainModule& m : found.chain.modules) {
            if (m.headerOffset == *headerOffset && m.header.typeId == typeId) {
                found.module = &m;
            }
        }
    } else {
        found.module = findLastModuleOfType(found.chain, typeId);
    }
    if (found.module == nullptr) {
        found.error =
            "The image holds no " + moduleName(typeId) +
            (headerOffset ? " with its header at " + formatHexPadded(*headerOffset, 8) : Text()) +
            ".";
        if (found.chain.broken()) {
            found.error += " Its module chain is broken, so modules after the break are not seen.";
        }
    }
    return found;
}

}  // namespace

std::optional<ByteBuffer> packModuleBody(Bytes content, std::uint64_t maxBytes) {
    // Whole dwords, and no more than the 32-bit length fields hold once rounded up.
    const std::uint64_t limit = std::min<std::uint64_t>(maxBytes, 0xFFFFFFFFu) / 4 * 4;
    if (content.size() > 0xFFFFFFFFu || limit < kCompressedBodyHeadSize) {
        return std::nullopt;
    }
    const std::optional<ByteBuffer> stream =
        lh5::compressLh5(content, static_cast<std::size_t>(limit - kCompressedBodyHeadSize));
    if (!stream) {
        return std::nullopt;
    }
    return makeCompressedBody(content.size(), *stream);
}

Outcome extractModule(Bytes image, std::uint8_t typeId, bool unpack,
                      std::optional<std::size_t> headerOffset) {
    const FoundModule found = findModule(image, typeId, headerOffset);
    if (found.module == nullptr) {
        return Outcome::failure(found.error);
    }
    const ChainModule& m = *found.module;
    const Bytes after = Bytes(image).subspan(m.dataOffset());
    const std::uint32_t dataSize = m.header.dataSize;

    if (m.header.storedUncompressed()) {
        if (dataSize > after.size()) {
            return Outcome::failure("The data of " + moduleName(typeId) + " (" + decimal(dataSize) +
                                    " bytes) run past the end of the image.");
        }
        const Bytes data = after.first(dataSize);
        return Outcome::success(ByteBuffer(data.begin(), data.end()));
    }

    const Bytes stored = after.first(std::min<std::size_t>(after.size(), dataSize));
    const std::optional<CompressedBodyHead> head = readCompressedBodyHead(stored);
    if (!head || head->totalLength < kCompressedBodyHeadSize || head->totalLength > stored.size()) {
        return Outcome::failure("The compressed body of " + moduleName(typeId) +
                                " is damaged: its length field does not fit the module's " +
                                decimal(stored.size()) + " stored bytes.");
    }
    const Bytes body = stored.first(head->totalLength);
    if (!unpack) {
        return Outcome::success(ByteBuffer(body.begin(), body.end()));
    }
    if (head->uncompressedLength > kMaxUnpackedLength) {
        return Outcome::failure("The compressed body of " + moduleName(typeId) + " claims " +
                                decimal(head->uncompressedLength) +
                                " unpacked bytes, more than this utility unpacks.");
    }
    std::optional<ByteBuffer> unpacked =
        lh5::decompressLh5(body.subspan(kCompressedBodyHeadSize), head->uncompressedLength);
    if (!unpacked) {
        return Outcome::failure("The compressed body of " + moduleName(typeId) +
                                " does not decode to the " + decimal(head->uncompressedLength) +
                                " bytes it claims.");
    }
    return Outcome::success(std::move(*unpacked));
}

Outcome replaceModule(Bytes image, std::uint8_t typeId, Bytes content) {
    const FoundModule found = findModule(image, typeId);
    if (found.module == nullptr) {
        return Outcome::failure(found.error);
    }
    if (found.chain.broken()) {
        // Modules after the break are unknown, so the room of any module is unknown too.
        return Outcome::failure("The module chain of the image is broken; " + moduleName(typeId) +
                                " is not replaced.");
    }
    const ChainModule& m = *found.module;

    const std::size_t room = computeModuleRoom(found.chain, m, image.size());
    ByteBuffer data;
    if (m.header.storedUncompressed()) {
        if (roundUpToDword(content.size()) > room || content.size() > 0xFFFFFFFFu) {
            return Outcome::failure("The new data of " + moduleName(typeId) + " (" +
                                    decimal(content.size()) + " bytes) do not fit the " +
                                    decimal(room) + " bytes the module can take.");
        }
        data.assign(content.begin(), content.end());
    } else {
        std::optional<ByteBuffer> body = packModuleBody(content, room);
        if (!body) {
            return Outcome::failure("The new data of " + moduleName(typeId) +
                                    ", compressed, do not fit the " + decimal(room) +
                                    " bytes the module can take.");
        }
        data = std::move(*body);
        data.resize(roundUpToDword(data.size()), 0xFF);
    }
    const std::uint64_t taken = roundUpToDword(data.size());

    // A sound area checksum is kept sound; one that was not sound is not the image's to keep.
    std::optional<ChecksumArea> area = findChecksumArea(image, *found.chain.core);
    if (area && !isAreaChecksumSound(image, *area)) {
        area.reset();
    }

    ByteBuffer out(image.begin(), image.end());
    const std::size_t start = m.dataOffset();
    const std::size_t oldSpan =
        static_cast<std::size_t>(std::min<std::uint64_t>(roundUpToDword(m.header.dataSize), room));
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(start),
                std::max<std::size_t>(oldSpan, taken), 0xFF);
    std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(start));

    ModuleHeader header = m.header;
    header.dataSize = static_cast<std::uint32_t>(data.size());
    header.sizeHint = static_cast<std::uint16_t>(std::min<std::uint32_t>(header.dataSize, 0xFFFF));
    header.checksum = 0;
    writeModuleHeader(out, m.headerOffset, header);
    sealModuleChecksum(out, m.headerOffset);
    if (area) {
        sealAreaChecksum(out, *area);
    }
    return Outcome::success(std::move(out));
}

}  // namespace vantor::moduleutil
