#include "replace/rom/compressed_body.h"

#include "common/byte_reader.h"

namespace vantor {

std::optional<CompressedBodyHead> readCompressedBodyHead(Bytes data) {
    const ByteReader reader(data);
    if (!reader.contains(0, kCompressedBodyHeadSize)) {
        return std::nullopt;
    }
    return CompressedBodyHead{reader.u32(0), reader.u32(4)};
}

std::optional<ByteBuffer> makeCompressedBody(std::uint64_t uncompressedLength, Bytes stream) {
    const std::uint64_t total = kCompressedBodyHeadSize + stream.size();
    // The stored data size is rounded up to a dword, so that must fit 32 bits as well.
    if (roundUpToDword(total) > 0xFFFFFFFFu || uncompressedLength > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    ByteBuffer body(kCompressedBodyHeadSize);
    putU32(body, 0, static_cast<std::uint32_t>(total));
    putU32(body, 4, static_cast<std::uint32_t>(uncompressedLength));
    body.insert(body.end(), stream.begin(), stream.end());
    return body;
}

}  // namespace vantor
