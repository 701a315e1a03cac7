#include <lhasa.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "payloads/moduleutil/lh5/lh5.h"
#include "payloads/moduleutil/lh5/stream_check.h"

namespace vantor::lh5 {
namespace {

struct StreamSource {
    Bytes stream;
    std::size_t position = 0;
};

size_t readFromStream(void* buffer, size_t length, void* userData) {
    auto* source = static_cast<StreamSource*>(userData);
    const std::size_t count = std::min(length, source->stream.size() - source->position);
    std::copy_n(source->stream.begin() + static_cast<std::ptrdiff_t>(source->position), count,
                static_cast<std::uint8_t*>(buffer));
    source->position += count;
    return count;
}

struct DecoderDeleter {
    void operator()(LHADecoder* decoder) const { lha_decoder_free(decoder); }
};

}  // namespace

std::optional<ByteBuffer> decompressLh5(Bytes stream, std::size_t expectedLength) {
    if (expectedLength >= std::numeric_limits<std::size_t>::max() / 2) {
        return std::nullopt;
    }
    // liblhasa takes any table and fills a match from before the start with spaces, so the
    // stream's structure is checked first; it then makes the bytes.
    if (!canDecodeLength(stream, expectedLength)) {
        return std::nullopt;
    }
    if (expectedLength == 0) {
        return ByteBuffer{};
    }
    char methodName[] = "-lh5-";
    LHADecoderType* type = lha_decoder_for_name(methodName);
    if (type == nullptr) {
        return std::nullopt;
    }
    StreamSource source{stream};
    std::unique_ptr<LHADecoder, DecoderDeleter> decoder(
        lha_decoder_new(type, readFromStream, &source, expectedLength));
    if (!decoder) {
        return std::nullopt;
    }
    // Grown as data arrives rather than trusting the expected length with one allocation.
    constexpr std::size_t kChunk = std::size_t{1} << 18;
    ByteBuffer output;
    while (output.size() < expectedLength) {
        const std::size_t filled = output.size();
        const std::size_t want = std::min(kChunk, expectedLength - filled);
        output.resize(filled + want);
        const std::size_t got = lha_decoder_read(decoder.get(), output.data() + filled, want);
        output.resize(filled + got);
        if (got == 0) {
            return std::nullopt;
        }
    }
    return output;
}

}  // namespace vantor::lh5
