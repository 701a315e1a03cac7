#include "replace/rom/hex_text.h"

namespace vantor {

namespace {

int digitValue(char c, unsigned base) {
    const int v = hexDigitValue(static_cast<unsigned char>(c));
    return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

}  // namespace

bool StrToInt64ExA(const char* text, int flags, std::int64_t* result) {
    if (result != nullptr) {
        *result = 0;
    }
    if (text == nullptr) {
        return false;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    unsigned base = 10;
    // The prefix counts only when a hexadecimal digit follows it: "0xg" stays decimal, reads the 0
    // and stops at the x. The tests run left to right, so p[2] is not read past the terminator.
    if ((flags & STIF_SUPPORT_HEX) != 0 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        digitValue(p[2], 16) >= 0) {
        base = 16;
        p += 2;
    }
    std::uint64_t value = 0;
    bool anyDigit = false;
    for (int d = digitValue(*p, base); d >= 0; d = digitValue(*++p, base)) {
        value = value * base + static_cast<std::uint64_t>(d);
        anyDigit = true;
    }
    if (negative) {
        // Unsigned negation wraps, so no signed overflow can occur.
        value = 0 - value;
    }
    if (result != nullptr) {
        *result = static_cast<std::int64_t>(value);
    }
    return anyDigit;
}

int parseHexText(const Text& text) {
    std::int64_t value = 0;
    // The routine's own verdict does not matter: no digits leave the value at 0.
    StrToInt64ExA(("0x" + text).c_str(), STIF_SUPPORT_HEX, &value);
    // "FFFFFFFF" is read as 4294967295 and comes back as -1.
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

}  // namespace vantor
