// The text conversions that lead to an encoder's class identifier.
#include <cstring>
#include <vector>

#include "common/byte_reader.h"
#include "platform/imaging/gdiplus.h"

namespace vantor {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[at]; false for a malformed one (overlong forms, surrogates
// and values above U+10FFFF included), which then counts as one byte.
bool decodeUtf8(const unsigned char* text, std::size_t size, std::size_t& at, char32_t& out) {
    const unsigned char lead = text[at];
    int extra = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; a result below it is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    char32_t least = 0;
    if (lead < 0x80) {
        out = lead;
        ++at;
        return true;
    }
    // The lead byte's high bits tell how many bytes follow, and its low bits start the value: E2
    // is 1110 0010, so two bytes follow and the value starts at 2.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07u;
        least = 0x10000;
    } else {
        // A continuation byte without a lead (80 to BF), or F8 and above.
        ++at;
        return false;
    }
    // Keeps the loop below inside the text. With two bytes left, a lead that needs two more fails,
    // since 2 <= 2.
    if (size - at <= static_cast<std::size_t>(extra)) {
        ++at;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = text[at + static_cast<std::size_t>(i)];
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh
            // on the next call.
            ++at;
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return false;
    }
    at += static_cast<std::size_t>(extra) + 1;
    out = value;
    return true;
}

}  // namespace

// Converts the whole text into a temporary list first, then returns the count, refuses, or copies.
// An output that is too small is therefore left unwritten.
int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int length,
                        std::uint8_t* wideText, int wideUnits) {
    if ((codePage != CP_ACP && codePage != CP_UTF8) || (flags & ~MB_ERR_INVALID_CHARS) != 0 ||
        text == nullptr || length == 0 || length < -1 || wideUnits < 0 ||
        (wideUnits > 0 && wideText == nullptr)) {
        return 0;
    }
    // With -1 the terminating zero is converted too, so "ab" gives 3 units. With a positive length
    // no zero is added.
    const std::size_t size =
        length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::vector<std::uint16_t> units;
    for (std::size_t at = 0; at < size;) {
        char32_t value = 0;
        if (!decodeUtf8(bytes, size, at, value)) {
            if ((flags & MB_ERR_INVALID_CHARS) != 0) {
                return 0;
            }
            // The decoder has moved on by one byte, so each malformed byte yields its own
            // replacement.
            value = kReplacement;
        }
        // Values beyond 16 bits become a surrogate pair of ten bits each: U+1F600 less 0x10000 is
        // 0xF600, giving D83D and DE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (value >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(value));
        }
    }
    const auto needed = static_cast<int>(units.size());
    if (wideUnits == 0) {
        return needed;
    }
    if (wideUnits < needed) {
        return 0;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first whatever the machine's byte order: 0x20AC is stored as AC 20.
        wideText[2 * i] = static_cast<std::uint8_t>(units[i]);
        wideText[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return needed;
}

HRESULT CLSIDFromString(Bytes utf16Text, CLSID* clsid) {
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    *clsid = CLSID{};
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i + 1 < utf16Text.size(); i += 2) {
        const std::uint16_t unit = loadU16(utf16Text.data() + i);
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    // {8-4-4-4-12}: 38 units, the braces and dashes in their places, hexadecimal digits between.
    constexpr std::size_t kLength = 38;
    if (units.size() != kLength || units.front() != '{' || units.back() != '}' || units[9] != '-' ||
        units[14] != '-' || units[19] != '-' || units[24] != '-') {
        return CO_E_CLASSSTRING;
    }
    std::vector<std::uint8_t> digits;
    for (std::size_t i = 1; i + 1 < kLength; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            continue;
        }
        const int value = hexDigitValue(units[i]);
        if (value < 0) {
            return CO_E_CLASSSTRING;
        }
        digits.push_back(static_cast<std::uint8_t>(value));
    }
    auto number = [&](std::size_t first, std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            value = (value << 4) | digits[i];
        }
        return value;
    };
    CLSID parsed;
    parsed.Data1 = number(0, 8);
    parsed.Data2 = static_cast<std::uint16_t>(number(8, 4));
    parsed.Data3 = static_cast<std::uint16_t>(number(12, 4));
    for (std::size_t i = 0; i < 8; ++i) {
        parsed.Data4[i] = static_cast<std::uint8_t>(number(16 + 2 * i, 2));
    }
    *clsid = parsed;
    return S_OK;
}

}  // namespace vantor
