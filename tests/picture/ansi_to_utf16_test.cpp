// The UTF-16 text that names the JPEG encoder, made from the ANSI text.
#include <gtest/gtest.h>

#include "picture/gdiplus_reencoding.h"
#include "platform/imaging/gdiplus.h"

namespace vantor {
namespace {

// The text's UTF-16LE code units, low byte first, and the zero unit.
ByteBuffer utf16le(std::u16string_view units) {
    ByteBuffer bytes;
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST(ConvertAnsiToUtf16, GivesTheCodeUnitsAndOneZeroUnit) {
    struct Case {
        const char* what;
        Text text;
        std::u16string_view units;
    };
    const Case cases[] = {
        {"the JPEG encoder's identifier", Text(kJpegEncoderClassId),
         u"{557CF401-1A04-11D3-9A73-0000F81EF32E}"},
        {"the empty text", "", u""},
        {"one character", "x", u"x"},
        {"characters of three bytes", "图片", u"图片"},
        {"a character outside the basic plane", "a\xF0\x9F\x98\x80", u"a\U0001F600"},
        {"a text that a zero byte ends", Text("ab\0cd", 5), u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convertAnsiToUtf16(c.text), utf16le(c.units));
    }
}

TEST(ConvertAnsiToUtf16, TheIdentifierTakesThirtyEightUnitsAndTheZeroUnit) {
    ASSERT_EQ(kJpegEncoderClassId.size(), 38u);
    const ByteBuffer wide = convertAnsiToUtf16(Text(kJpegEncoderClassId));
    ASSERT_EQ(wide.size(), 78u);
    EXPECT_EQ(wide[76], 0);
    EXPECT_EQ(wide[77], 0);
    CLSID parsed{};
    ASSERT_EQ(CLSIDFromString(wide, &parsed), S_OK);
    const CLSID jpeg{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(parsed, jpeg);
}

}  // namespace
}  // namespace vantor
