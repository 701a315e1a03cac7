/*
 * Builds a complete LZH archive in memory from a finished -lh5- stream and the bytes it should
 * decode to. The header fields are collected first, because their length and byte sum must be
 * known before the two leading bytes can be filled in. The CRC covers the original bytes, not the
 * stream, so an unpacker can check what it decoded.
 */
#include "lzh_archive.h"

#include <algorithm>
#include <stdexcept>

namespace vantor::lh5::testing {
namespace {

void putLittleEndian(ByteBuffer& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::uint16_t lzhCrc16(Bytes data) {
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // One step per bit, lowest bit first. The single byte 0x01 ends as 0xC0C1.
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

ByteBuffer wrapInLzhArchive(Bytes stream, Bytes original, const std::string& memberName) {
    // The header length is stored in one byte: 22 fixed bytes plus a name of 200 make 222, which
    // still fits.
    if (memberName.size() > 200 || stream.size() > 0xFFFFFFFFu || original.size() > 0xFFFFFFFFu) {
        throw std::invalid_argument("member does not fit a level-0 header");
    }
    // Everything after the size and checksum bytes, up to the data.
    ByteBuffer fields;
    for (const char c : std::string("-lh5-")) {
        fields.push_back(static_cast<std::uint8_t>(c));
    }
    putLittleEndian(fields, static_cast<std::uint32_t>(stream.size()), 4);
    putLittleEndian(fields, static_cast<std::uint32_t>(original.size()), 4);
    putLittleEndian(fields, 0x5A210000u, 4);  // 2025-01-01 00:00:00, DOS time then date
    fields.push_back(0x20);                   // archive attribute
    fields.push_back(0);                      // header level
    fields.push_back(static_cast<std::uint8_t>(memberName.size()));
    for (const char c : memberName) {
        fields.push_back(static_cast<std::uint8_t>(c));
    }
    putLittleEndian(fields, lzhCrc16(original), 2);

    std::uint8_t checksum = 0;
    for (const std::uint8_t b : fields) {
        checksum = static_cast<std::uint8_t>(checksum + b);
    }
    ByteBuffer archive(2 + fields.size());
    // Counts neither itself nor the checksum byte: the name LOGO.BMP gives 22 + 8 = 30, so the
    // stream starts at offset 32.
    archive[0] = static_cast<std::uint8_t>(fields.size());
    archive[1] = checksum;
    std::copy(fields.begin(), fields.end(), archive.begin() + 2);
    archive.insert(archive.end(), stream.begin(), stream.end());
    archive.push_back(0);
    return archive;
}

}  // namespace vantor::lh5::testing
