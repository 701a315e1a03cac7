// The double-byte check looks at bytes: any two adjacent bytes of 0x81 or more.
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

TEST(ContainsDoubleByteChars, EveryPairOfHighBytesCountsAndNoPairWithALowByte) {
    for (int a = 1; a < 256; a += 3) {
        for (int b = 1; b < 256; b += 5) {
            const std::string name = {'x', static_cast<char>(a), static_cast<char>(b), 'y'};
            EXPECT_EQ(containsDoubleByteChars(name), (a >= 0x81 && b >= 0x81) ? 1 : 0)
                << std::hex << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace vantor
