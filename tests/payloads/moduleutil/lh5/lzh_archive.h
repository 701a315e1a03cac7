// A one-member LZH archive (level-0 header) around a raw -lh5- stream, for the lhasa command.
#pragma once

#include <cstdint>
#include <string>

#include "common/text.h"

namespace vantor::lh5::testing {

// CRC-16 as LZH headers carry it (reflected polynomial 0xA001, starting at zero).
std::uint16_t lzhCrc16(Bytes data);

// Level-0 header ("-lh5-", both sizes, a fixed DOS time, the name, CRC-16 of the original),
// the stream, and the archive's closing zero byte.
ByteBuffer wrapInLzhArchive(Bytes stream, Bytes original, const std::string& memberName);

}  // namespace vantor::lh5::testing
