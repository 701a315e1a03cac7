// Pasting a new body over the start of a module's data in a copy of the ROM image, and the names of
// what Execute writes.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text.h"
#include "replace/rom/amibios_image.h"

namespace vantor {

// What the new body's tests decide: paste newLength bytes of it, or stop.
enum class BodyVerdict {
    paste,
    stopSilently,      // an empty uncompressed body: nothing further is shown
    compressionFault,  // a compressed body shorter than 4 bytes, or not as long as it says
    tooLarge,          // more data than the module's size field allows
};
struct BodyCheck {
    BodyVerdict verdict;
    std::int32_t newLength;  // the first dword of a compressed body, the length of another
};

// The body's tests in their order. dataSize is the module's size field, taken as signed, so that
// a field of 2^31 or more makes every body too large.
BodyCheck checkNewBody(Bytes body, bool compressed, std::int32_t dataSize);

// The copy of the image with the module's checksum field (header offsets 4-7) set to 0 and its
// first body.size() data bytes replaced by the body; everything else keeps its bytes. The caller
// has made sure that the header and the body lie inside the image.
ByteBuffer spliceModuleBody(Bytes image, std::int64_t headerPos, Bytes body);

// True when the module's header and the dataSize bytes it claims lie wholly inside the image.
bool moduleLiesInsideImage(Bytes image, std::int64_t headerPos);

// The output file's name: the ROM file's name without its last 4 bytes, then "_LOGO.ROM".
Text outputRomName(const Text& biosName);

// The log: every line followed by CR LF, nothing before, between or after.
ByteBuffer formatLogText(const std::vector<Text>& lines);

}  // namespace vantor
