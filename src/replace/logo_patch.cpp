#include "replace/logo_patch.h"

#include <algorithm>

#include "common/byte_reader.h"

namespace vantor {

BodyCheck checkNewBody(Bytes body, bool compressed, std::int32_t dataSize) {
    const std::int32_t newLength =
        compressed ? ByteReader(body).s32(0) : static_cast<std::int32_t>(body.size());
    if (!compressed && body.empty()) {
        return {BodyVerdict::stopSilently, newLength};
    }
    if (compressed && (body.size() < 4 || static_cast<std::int64_t>(newLength) !=
                                              static_cast<std::int64_t>(body.size()))) {
        return {BodyVerdict::compressionFault, newLength};
    }
    if (newLength > dataSize) {
        return {BodyVerdict::tooLarge, newLength};
    }
    return {BodyVerdict::paste, newLength};
}

ByteBuffer spliceModuleBody(Bytes image, std::int64_t headerPos, Bytes body) {
    ByteBuffer patched(image.begin(), image.end());
    const auto header = static_cast<std::size_t>(headerPos - 1);
    putU32(patched, header + 4, 0);
    std::copy(body.begin(), body.end(),
              patched.begin() + static_cast<std::ptrdiff_t>(header + kModuleHeaderSize));
    return patched;
}

bool moduleLiesInsideImage(Bytes image, std::int64_t headerPos) {
    if (headerPos < 1) {
        return false;
    }
    const ByteReader reader(image);
    const auto header = static_cast<std::uint64_t>(headerPos - 1);
    // The header must be known to fit before its first field, the data size, is read for the
    // second test.
    if (!reader.contains(header, kModuleHeaderSize)) {
        return false;
    }
    return reader.contains(header + kModuleHeaderSize, reader.u32(header));
}

Text outputRomName(const Text& biosName) {
    // "BOARD.ROM" keeps 5 characters and gives "BOARD_LOGO.ROM"; a name of 4 characters or fewer
    // keeps none and gives "_LOGO.ROM".
    const std::size_t keep = biosName.size() > 4 ? biosName.size() - 4 : 0;
    return biosName.substr(0, keep) + "_LOGO.ROM";
}

ByteBuffer formatLogText(const std::vector<Text>& lines) {
    ByteBuffer log;
    for (const Text& line : lines) {
        log.insert(log.end(), line.begin(), line.end());
        log.push_back('\r');
        log.push_back('\n');
    }
    return log;
}

}  // namespace vantor
