#include <lhasa.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "lh5/lh5.h"

namespace vantor::lh5 {
namespace {

struct StreamSource {
    Bytes stream;
    std::size_t position = 0;
};

// Hands liblhasa one byte of the stream per call (none once it has ended), so that it never
// holds more than the byte it is reading from: the position then tells where its data ended.
size_t readFromStream(void* buffer, size_t length, void* userData) {
    auto* source = static_cast<StreamSource*>(userData);
    if (length == 0 || source->position >= source->stream.size()) {
        return 0;
    }
    *static_cast<std::uint8_t*>(buffer) = source->stream[source->position++];
    return 1;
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
    std::unique_ptr<LHADecoder, DecoderDeleter> decoder(
        lha_decoder_new(type, readFromStream, &source, expectedLength + 1));
    if (!decoder) {
        return std::nullopt;
    }
    // Grown as data arrives rather than trusting the expected length with one allocation.
    constexpr std::size_t kChunk = std::size_t{1} << 18;
    ByteBuffer output;
    std::size_t filled = 0;
    auto decodeUpTo = [&](std::size_t count) {
        while (filled < count) {
            const std::size_t want = std::min(kChunk, count - filled);
            output.resize(filled + want);
            const std::size_t got = lha_decoder_read(decoder.get(), output.data() + filled, want);
            filled += got;
            if (got == 0) {
                return false;  // ended early, or damaged so that it ends early
            }
        }
        return true;
    };
    // liblhasa decodes the next symbol as soon as it has handed out the last one's bytes. So once
    // all but the last byte are out, it has read the symbol holding the last byte and no other.
    if (!decodeUpTo(expectedLength > 1 ? expectedLength - 1 : 0)) {
        return std::nullopt;
    }
    const std::size_t dataEnd = source.position;
    if (!decodeUpTo(expectedLength)) {
        return std::nullopt;
    }
    // Bytes the decoder did not need are not part of the data: zero bytes may pad a stream,
    // others mean it was damaged or holds something else. (A one-byte length cannot be told
    // apart from the look-ahead, so there the look-ahead counts as read.)
    const Bytes unread = stream.subspan(expectedLength == 1 ? source.position : dataEnd);
    if (std::any_of(unread.begin(), unread.end(), [](std::uint8_t b) { return b != 0; })) {
        return std::nullopt;
    }
    std::uint8_t extra = 0;
    if (lha_decoder_read(decoder.get(), &extra, 1) != 0) {
        return std::nullopt;  // more data than expected
    }
    return output;
}

}  // namespace vantor::lh5
