// The double-byte check looks at a name's bytes in code page 936: any two adjacent bytes of 0x81
// or more. Bytes that are not UTF-8 reach the rule as they are.
#include <gtest/gtest.h>

#include "replace/file_name_check.h"

namespace vantor {
namespace {

TEST(ContainsDoubleByteChars, FollowsTheByteRule) {
    struct Case {
        std::string name;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {"BIOS.ROM", 0},
        {"\xD0\xC2"
         "bios.rom",
         1},  // one GB2312 character
        {"\xA1\xA1\xA1", 1},
        {"A\xE9"
         "B",
         0},  // a lone high byte
        {"a\x81\x40"
         "b",
         0},              // second byte below 0x81
        {"\x80\xFF", 0},  // 0x80 never counts
        {"\xFF\x80", 0},
        {"\x81\x81", 1},
        {"\xA1 \xA1", 0},  // the blank breaks the run
        {"x\xFE\xFFy", 1},
        {"\xE4\xB8\xBB.rom", 1},  // UTF-8 of a CJK character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsDoubleByteChars(c.name), c.expected) << ::testing::PrintToString(c.name);
    }
}

TEST(MatchDoubleBytePattern, EveryPairOfHighBytesCountsAndNoPairWithALowByte) {
    for (int a = 1; a < 256; a += 3) {
        for (int b = 1; b < 256; b += 5) {
            const std::string name = {'x', static_cast<char>(a), static_cast<char>(b), 'y'};
            EXPECT_EQ(matchDoubleBytePattern(name), (a >= 0x81 && b >= 0x81) ? 1 : 0)
                << std::hex << a << " " << b;
        }
    }
}

// UTF-8 names as the dialogs give them: every CJK character is refused alike, also those whose
// second UTF-8 byte is 0x80, which the bytes of UTF-8 alone would let through.
TEST(ContainsDoubleByteChars, JudgesUtf8NamesByTheirCodePage936Bytes) {
    struct Case {
        const char* what;
        std::string name;
        int expected;
    };
    const Case cases[] = {
        {"ASCII", "BIOS_V2 (1).ROM", 0},
        {"U+9000, UTF-8 E9 80 80", "\u9000.ROM", 1},
        {"U+6000, UTF-8 E6 80 80", "\u6000.BMP", 1},
        {"two characters", "\u82AF\u7247.ROM", 1},
        {"one character between ASCII", "a\u65B0b.rom", 1},
        {"Latin letter the code page holds as two bytes", "caf\u00E9.bmp", 1},
        {"character the code page cannot hold", "\uD55C.bmp", 1},
        {"C2 80 is U+0080, not in the code page", "x\xC2\x80y", 1},
        {"euro sign, one byte 0x80 there", "\u20AC\u20AC.bmp", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsDoubleByteChars(c.name), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace vantor
