// Module type names, hexadecimal digit sums and the hexadecimal text parse.
#include <gtest/gtest.h>

#include "replace/rom/hex_text.h"
#include "replace/rom/module_texts.h"
#include "replace/rom/module_types.h"

namespace vantor {
namespace {

// The rows fix the edges of the lookup: 0E and 0e give the same name, an empty id gives the name
// of 00, and 100, one past the largest byte value, gives a single blank.
TEST(ModuleTypeNames, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"00", "POST"},
        {"08", "Bootblock - Runtime interface"},
        {"0E", "OEM Logo"},
        {"0e", "OEM Logo"},
        {"11", "P6 Micro Code"},
        {"12", "Reserved"},
        {"14", "Reserved"},
        {"15", "Memory Sizing"},
        {"16", " "},
        {"17", "BIOS Debug"},
        {"1A", "Small Logo(s)"},
        {"1c", "BCP data area"},
        {"1D", "Reserved"},
        {"1F", "Reserved"},
        {"20", "PCI Option ROM"},
        {"21", "Multi Language"},
        {"22", "User Defined or Reserved"},
        {"7F", "User Defined or Reserved"},
        {"80", "Image Information"},
        {"81", "User Defined or Reserved"},
        {"FF", "User Defined or Reserved"},
        {"100", " "},
        {"", "POST"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(lookupModuleTypeName(id), name) << id;
    }
}

// Each byte value goes through formatModuleId first, so the formatter and the lookup are checked
// as a pair.
TEST(ModuleTypeNames, EveryTypeByteHasANameAndOnly16IsBlank) {
    for (int v = 0; v < 256; ++v) {
        const Text name = lookupModuleTypeName(formatModuleId(static_cast<std::uint8_t>(v)));
        EXPECT_FALSE(name.empty());
        // Two booleans are compared, so the test fails both when 16 gains a name and when another
        // type turns blank.
        EXPECT_EQ(name == " ", v == 0x16) << v;
    }
}

// A character that is no digit adds nothing but does not end the sum: G1 gives 1, while
// parseHexText stops at once on g1 and gives 0. The sum is not cut to a byte, so 100 gives 256.
TEST(SumHexDigits, Table) {
    const std::pair<const char*, int> cases[] = {
        {"1A", 26}, {"1a", 26},  {"ff", 255}, {"FF", 255},  {"", 0},
        {"0E", 14}, {"80", 128}, {"7", 7},    {"100", 256}, {"G1", 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(sumHexDigits(text), value) << text;
    }
}

TEST(ParseHexText, LeadingDigitsUpToTheFirstOtherCharacter) {
    // A leading blank or sign already ends the parse and leaves 0. Nine digits keep their low 32
    // bits, so 123456789 gives 0x23456789. The last row passes its length, 5, to keep the embedded
    // NUL, and its literal is split because \034 would be read as one octal escape.
    const std::pair<Text, int> cases[] = {
        {"1A", 26},
        {"1a", 26},
        {"", 0},
        {"00000044", 0x44},
        {"000E0010", 0xE0010},
        {"44xyz", 0x44},
        {" 44", 0},
        {"-44", 0},
        {"+44", 0},
        {"x", 0},
        {"g1", 0},
        {"FFFFFFFF", -1},
        {"80000000", INT32_MIN},
        {"123456789", 0x23456789},
        {Text("12\0"
              "34",
              5),
         0x12},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseHexText(text), value) << text;
    }
}

TEST(StrToInt64ExA, DecimalHexSignsAndBlanks) {
    struct Case {
        const char* text;
        int flags;
        bool ok;
        std::int64_t value;
    };
    // Without STIF_SUPPORT_HEX, 0x1F reads as the number 0 ended by the x, which still counts as
    // success. The 17-digit row loses its top digit beyond 64 bits and leaves 1.
    for (const Case c :
         {Case{"0x1F", STIF_SUPPORT_HEX, true, 31}, Case{"0X1f", STIF_SUPPORT_HEX, true, 31},
          Case{"0x1F", STIF_DEFAULT, true, 0}, Case{"123", STIF_DEFAULT, true, 123},
          Case{"  -12", STIF_DEFAULT, true, -12}, Case{"-0x10", STIF_SUPPORT_HEX, true, -16},
          Case{"0x", STIF_SUPPORT_HEX, true, 0}, Case{"0xg", STIF_SUPPORT_HEX, true, 0},
          Case{"", STIF_SUPPORT_HEX, false, 0}, Case{"abc", STIF_DEFAULT, false, 0},
          Case{"0x10000000000000001", STIF_SUPPORT_HEX, true, 1}}) {
        // Starting from 77 shows that a failed conversion also stores 0.
        std::int64_t value = 77;
        EXPECT_EQ(StrToInt64ExA(c.text, c.flags, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_FALSE(StrToInt64ExA(nullptr, STIF_SUPPORT_HEX, nullptr));
}

TEST(RowTexts, IdsPositionsSizesAndChoices) {
    EXPECT_EQ(formatModuleId(0x0E), "0E");
    EXPECT_EQ(formatModuleId(0x1A), "1A");
    EXPECT_EQ(formatModuleId(0x80), "80");
    EXPECT_EQ(formatModuleId(0x00), "00");
    EXPECT_EQ(formatRomPosition(0x44), "00000044");
    EXPECT_EQ(formatRomPosition(0x3FFFEC), "003FFFEC");
    // Sizes are padded to five digits but never cut, so 0x100000 takes six.
    EXPECT_EQ(formatModuleSize(8), "00008");
    EXPECT_EQ(formatModuleSize(0xFFFFF), "FFFFF");
    EXPECT_EQ(formatModuleSize(0x100000), "100000");
    EXPECT_EQ(formatModuleSize(0xABCDEF), "ABCDEF");
    EXPECT_EQ(formatModuleSize(0x80000000u), "80000000");
    EXPECT_EQ(formatModuleChoice("0E", "OEM Logo"), "0E 模块  名称:OEM Logo");
    EXPECT_EQ(formatModuleChoice("16", " "), "16 模块  名称: ");
}

}  // namespace
}  // namespace vantor
