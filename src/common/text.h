// Byte strings and byte buffers as the handlers use them: positions count bytes from 1, a search
// that finds nothing answers -1, and a read past the end yields zero bytes for the missing part.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Bytes in this platform's code page (UTF-8); lengths and positions count bytes.
using Text = std::string;
using ByteBuffer = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;

inline Bytes asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
ByteBuffer toByteBuffer(std::string_view text);

// 1-based position of the first occurrence of needle at or after start, -1 when absent.
std::int64_t findBytes(Bytes haystack, Bytes needle, std::int64_t start = 1);
std::int64_t findText(std::string_view haystack, std::string_view needle, std::int64_t start = 1,
                      bool ignoreCase = false);
// 1-based position of the last occurrence, -1 when absent.
std::int64_t findTextFromEnd(std::string_view haystack, std::string_view needle);

// Counts larger than the text give the whole text; counts below one give the empty text.
Text takeLeftOfText(std::string_view text, std::int64_t count);
Text takeRightOfText(std::string_view text, std::int64_t count);
// The bytes from the 1-based position start, cut at the end of the buffer.
ByteBuffer takeMiddleOfBytes(Bytes data, std::int64_t start, std::int64_t count);

// The bytes up to the first zero byte, as text.
Text convertToText(Bytes data);

// Upper-case hexadecimal digits without prefix and without leading zeros ("0" for zero).
Text formatHex(std::uint32_t value);
// Upper-case hexadecimal, filled on the left with "0" to at least the given width.
Text formatHexPadded(std::uint64_t value, int width);

// The value of a hexadecimal digit of either case (a byte or a UTF-16 unit); -1 for any other.
constexpr int hexDigitValue(std::uint32_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

}  // namespace vantor
