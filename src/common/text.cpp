#include "common/text.h"

#include <algorithm>
#include <cctype>

namespace vantor {

ByteBuffer toByteBuffer(std::string_view text) {
    return ByteBuffer(text.begin(), text.end());
}

std::int64_t findBytes(Bytes haystack, Bytes needle, std::int64_t start) {
    if (start < 1) {
        start = 1;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    // The order matters: sizes are unsigned, so the subtraction is only valid once from is known
    // not to exceed the size. An empty needle counts as absent.
    if (needle.empty() || from > haystack.size() || needle.size() > haystack.size() - from) {
        return -1;
    }
    const auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from),
                                haystack.end(), needle.begin(), needle.end());
    if (it == haystack.end()) {
        return -1;
    }
    // Searching "ABCAB" for "AB" from start 2 gives from = 1, a match at index 3 and the answer 4.
    return static_cast<std::int64_t>(it - haystack.begin()) + 1;
}

namespace {
// Folds A to Z only; bytes of multi-byte UTF-8 characters pass unchanged, so lengths and positions
// stay the same.
unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

std::int64_t findText(std::string_view haystack, std::string_view needle, std::int64_t start,
                      bool ignoreCase) {
    if (!ignoreCase) {
        return findBytes(asBytes(haystack), asBytes(needle), start);
    }
    if (start < 1) {
        start = 1;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    if (needle.empty() || from > haystack.size() || needle.size() > haystack.size() - from) {
        return -1;
    }
    const auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from),
                                haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
                                    return foldAscii(static_cast<unsigned char>(a)) ==
                                           foldAscii(static_cast<unsigned char>(b));
                                });
    if (it == haystack.end()) {
        return -1;
    }
    return static_cast<std::int64_t>(it - haystack.begin()) + 1;
}

std::int64_t findTextFromEnd(std::string_view haystack, std::string_view needle) {
    // rfind would report an empty needle as found at the end, so it is ruled out first, as in the
    // other searches.
    if (needle.empty()) {
        return -1;
    }
    const auto at = haystack.rfind(needle);
    return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at) + 1;
}

Text takeLeftOfText(std::string_view text, std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    return Text(text.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(
                                   count, static_cast<std::int64_t>(text.size())))));
}

Text takeRightOfText(std::string_view text, std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(text.size())));
    return Text(text.substr(text.size() - n));
}

ByteBuffer takeMiddleOfBytes(Bytes data, std::int64_t start, std::int64_t count) {
    if (start < 1 || count <= 0 || static_cast<std::uint64_t>(start - 1) >= data.size()) {
        return {};
    }
    const auto from = static_cast<std::size_t>(start - 1);
    // Limiting the count to what remains, before adding it to from, keeps a huge count from
    // overflowing. With 10 bytes, start 8 and count 5, from is 7 and n is 3.
    const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), data.size() - from);
    return ByteBuffer(data.begin() + static_cast<std::ptrdiff_t>(from),
                      data.begin() + static_cast<std::ptrdiff_t>(from + n));
}

Text convertToText(Bytes data) {
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return Text(data.begin(), end);
}

Text formatHex(std::uint32_t value) {
    return formatHexPadded(value, 1);
}

Text formatHexPadded(std::uint64_t value, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Text digits;
    // The body runs once even for zero, which gives "0". Digits come out lowest first and are put
    // in front: 0x2F gives "F", then "2F", and width 4 makes it "002F".
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

}  // namespace vantor
