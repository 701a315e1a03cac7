// Hexadecimal texts as the handlers turn them back into numbers.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace vantor {

inline constexpr int STIF_DEFAULT = 0;
inline constexpr int STIF_SUPPORT_HEX = 1;

// Our stand-in for the Windows routine of that name: optional blanks, an optional "-" or "+",
// then decimal digits, or with STIF_SUPPORT_HEX a "0x"/"0X" prefix and hexadecimal digits, read
// up to the first other character. Digits beyond 64 bits wrap. *result receives the value (0
// when no digit was read); true when at least one digit was read. A "0x" without hexadecimal
// digits reads as the decimal "0".
bool StrToInt64ExA(const char* text, int flags, std::int64_t* result);

// The hexadecimal digits at the start of the text (either case) as a number, through "0x" +
// text; the low 32 bits as a signed int. A text that does not begin with a digit gives 0.
int parseHexText(const Text& text);

}  // namespace vantor
