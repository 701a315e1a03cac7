#include <lhasa.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "lh5/lh5.h"

namespace vantor::lh5 {
namespace {

struct StreamSource {
    Bytes stream;
    std::size_t position = 0;
};

// Hands liblhasa at most what is left of the stream; zero bytes tells it the stream has ended.
size_t readFromStream(void* buffer, size_t length, void* userData) {
    auto* source = static_cast<StreamSource*>(userData);
    const std::size_t count = std::min(source->stream.size() - source->position, length);
    if (count != 0) {
        std::memcpy(buffer, source->stream.data() + source->position, count);
        source->position += count;
    }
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
    char methodName[] = "-lh5-";
    LHADecoderType* type = lha_decoder_for_name(methodName);
    if (type == nullptr) {
        return std::nullopt;
    }
    StreamSource source{stream};
    // One byte more than expected is asked for, so that a stream holding more data is caught.
    const std::size_t limit = expectedLength + 1;
    std::unique_ptr<LHADecoder, DecoderDeleter> decoder(
        lha_decoder_new(type, readFromStream, &source, limit));
    if (!decoder) {
        return std::nullopt;
    }
    // Grown as data arrives rather than trusting the expected length with one allocation.
    constexpr std::size_t kChunk = std::size_t{1} << 18;
    ByteBuffer output;
    std::size_t filled = 0;
    while (filled < limit) {
        const std::size_t want = std::min(kChunk, limit - filled);
        output.resize(filled + want);
        const std::size_t got = lha_decoder_read(decoder.get(), output.data() + filled, want);
        filled += got;
        if (got == 0) {
            break;
        }
    }
    if (filled != expectedLength) {
        return std::nullopt;
    }
    output.resize(filled);
    return output;
}

}  // namespace vantor::lh5
