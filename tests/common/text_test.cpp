// The byte-string helpers the handlers count on: 1-based positions, -1 for nothing found, reads
// past the end yielding zero bytes, and the hexadecimal forms shown to the user.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "common/text.h"

namespace vantor {
namespace {

TEST(FindBytes, AnswersOneBasedPositionsOrMinusOne) {
    const ByteBuffer data = toByteBuffer("xxAMIBIOSC0800AMIBIOSC0");
    struct Case {
        const char* needle;
        std::int64_t start;
        std::int64_t expected;
    };
    for (const Case c :
         {Case{"AMIBIOSC0", 1, 3}, Case{"AMIBIOSC0", 4, 15}, Case{"AMIBIOSC0", 16, -1},
          Case{"x", 1, 1}, Case{"0", 23, 23}, Case{"0", 24, -1}, Case{"", 1, -1},
          Case{"xxAMIBIOSC0800AMIBIOSC0!", 1, -1}, Case{"x", 0, 1}}) {
        EXPECT_EQ(findBytes(data, asBytes(c.needle), c.start), c.expected)
            << c.needle << " from " << c.start;
    }
}

TEST(FindText, IgnoresLetterCaseOnlyWhenAsked) {
    const Text output = "AMIMMWIN\r\n0 warning, 0 error OCCURRED.\r\n";
    EXPECT_EQ(findText(output, "0 Warning, 0 Error occurred."), -1);
    // The first line takes 10 bytes with its line break, so the match begins at 11.
    EXPECT_EQ(findText(output, "0 Warning, 0 Error occurred.", 1, true), 11);
    EXPECT_EQ(findText("", "a", 1, true), -1);
    // The position still counts from the front, although the search runs from the end.
    EXPECT_EQ(findTextFromEnd("/a/b/c.rom", "/"), 5);
    EXPECT_EQ(findTextFromEnd("c.rom", "/"), -1);
}

TEST(TakeParts, CountsBeyondTheTextGiveWhatThereIs) {
    // Two bytes recover the id from an item text of the form that formatModuleChoice builds.
    EXPECT_EQ(takeLeftOfText("0E 模块", 2), "0E");
    EXPECT_EQ(takeLeftOfText("A", 2), "A");
    EXPECT_EQ(takeLeftOfText("", 2), "");
    EXPECT_EQ(takeRightOfText("abc.rom", 3), "rom");
    EXPECT_EQ(takeRightOfText("abc", 10), "abc");
    EXPECT_EQ(takeRightOfText("abc", -1), "");
    const ByteBuffer data = toByteBuffer("AMIBIOSC08");
    // Position 9 of 10 leaves two bytes, so a count of 4 is cut short.
    EXPECT_EQ(takeMiddleOfBytes(data, 9, 4), toByteBuffer("08"));
    EXPECT_EQ(takeMiddleOfBytes(data, 11, 4), ByteBuffer{});
    // Position 0 yields nothing here, whereas findBytes accepts it as a start.
    EXPECT_EQ(takeMiddleOfBytes(data, 0, 4), ByteBuffer{});
}

TEST(ConvertToText, StopsAtTheFirstZeroByte) {
    // The character after the zero byte must not reach the text.
    const ByteBuffer withZero = {'0', '8', 0, '0'};
    EXPECT_EQ(convertToText(withZero), "08");
    EXPECT_EQ(convertToText(ByteBuffer{}), "");
    EXPECT_EQ(convertToText(toByteBuffer("0800")), "0800");
}

TEST(FormatHex, UpperCaseWithoutLeadingZerosAndUnsignedAboveTwoToThe31) {
    struct Case {
        std::uint32_t value;
        const char* text;
    };
    // The last two values have the top bit set and would turn negative if handled as signed.
    for (const Case c : {Case{0, "0"}, Case{1, "1"}, Case{0xABCDEF, "ABCDEF"},
                         Case{0x80000000u, "80000000"}, Case{0xFFFFFFFFu, "FFFFFFFF"}}) {
        EXPECT_EQ(formatHex(c.value), c.text);
    }
    EXPECT_EQ(formatHexPadded(0x44, 8), "00000044");
    EXPECT_EQ(formatHexPadded(8, 5), "00008");
    // The width is a minimum: six digits stay whole in a field of five.
    EXPECT_EQ(formatHexPadded(0x123456, 5), "123456");
}

TEST(HexDigitValue, DigitsOfEitherCaseAndNothingElse) {
    struct Case {
        std::uint32_t c;
        int value;
    };
    for (const Case c :
         {Case{'0', 0}, Case{'9', 9}, Case{'a', 10}, Case{'F', 15}, Case{'g', -1}, Case{'/', -1},
          Case{':', -1}, Case{'@', -1}, Case{'G', -1}, Case{0xFF10, -1}, Case{0x130, -1}}) {
        EXPECT_EQ(hexDigitValue(c.c), c.value) << c.c;
    }
}

TEST(ReadValues, BytesPastTheEndCountAsZero) {
    const ByteBuffer data = {0x11, 0x22, 0x33, 0x44, 0x55};
    const ByteReader reader(data);
    EXPECT_EQ(reader.u32(0), 0x44332211u);
    EXPECT_EQ(reader.u32(3), 0x5544u);
    EXPECT_EQ(reader.u32(5), 0u);
    EXPECT_EQ(reader.u32(2), 0x554433u);
    EXPECT_EQ(reader.u16(4), 0x55u);
    EXPECT_EQ(reader.u8(5), 0u);
    EXPECT_EQ(reader.u32(~std::uint64_t{0} - 1), 0u) << "no overflow near the top of the range";
    EXPECT_TRUE(reader.contains(1, 4));
    EXPECT_FALSE(reader.contains(2, 4));
    EXPECT_FALSE(reader.contains(6, 0));
    EXPECT_FALSE(reader.contains(1, ~std::uint64_t{0}));
}

}  // namespace
}  // namespace vantor
