// A second -lh5- decoder for the tests, written apart from the encoder: it reads a stream bit by
// bit and checks what AMIBIOS8 firmware decoders need beyond the format itself.
// - No block writes its literal/length table in the single-symbol form (the firmware's decoder
//   fills its lookup table over its own variables and hangs).
// - The firmware copies its output out in chunks of 8 KiB (the last one ends at the unpacked
//   length). When a block header is read while a chunk is made, and every bit used after the last
//   such header up to the chunk's last byte lies in the byte holding the header's last bit, the
//   chunk lands in the wrong place.
// - The stream ends with the last code's byte padded with zero bits and one 0x00 byte after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"

namespace vantor::testing {

inline constexpr std::size_t kFirmwareChunkSize = 8192;

struct Lh5BlockSeen {
    std::size_t firstByte = 0;      // output position where its first symbol starts
    std::uint64_t headerBegin = 0;  // bit position of its symbol count
    std::uint64_t headerEnd = 0;    // bit position just after its distance table
    bool singleLiteral = false;     // single-symbol forms of its three tables
    bool singleCodeLength = false;
    bool singleDistance = false;
};

struct Lh5RulesReport {
    std::string failure;  // why the stream does not decode to the length; empty when it does
    ByteBuffer output;
    std::vector<Lh5BlockSeen> blocks;
    std::vector<std::size_t> singleLiteralBlocks;    // blocks breaking the literal table rule
    std::vector<std::size_t> otherSingleFormBlocks;  // single code-length or distance tables
    std::vector<std::size_t> misplacedChunks;        // chunks the firmware puts in the wrong place
    std::uint64_t lastCodeEnd = 0;  // bit position just after the code making the last byte
    std::string tailProblem;        // empty when the tail is as the firmware's own streams end

    bool decoded() const { return failure.empty(); }
    // Decoded, none of the three faults, and full trees in every table.
    bool followsFirmwareRules() const;
    std::string describe() const;
};

Lh5RulesReport checkLh5Stream(Bytes stream, std::size_t unpackedLength);

// A compressed module body (dword total length with these 8 bytes, dword unpacked length, the
// stream): the stream is the part the first dword covers, and its tail is judged there.
Lh5RulesReport checkLh5Body(Bytes body);

}  // namespace vantor::testing
