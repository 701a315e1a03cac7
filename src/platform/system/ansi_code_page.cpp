#include "platform/system/ansi_code_page.h"

#include <iconv.h>

#include <array>
#include <cstdint>

namespace vantor {
namespace {

constexpr std::string_view kNotInCodePage = "\x81\x81";

// Length of the well-formed UTF-8 sequence at the start of text; 0 when it is not one.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

class Converter {
  public:
    Converter() : handle_(::iconv_open("CP936", "UTF-8")) {}
    ~Converter() {
        if (valid()) {
            ::iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // One character; false when the code page has no bytes for it.
    bool convert(std::string_view character, Text& out) {
        std::array<char, 8> buffer{};
        char* in = const_cast<char*>(character.data());
        std::size_t inLeft = character.size();
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
        if (::iconv(handle_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0) {
            return false;
        }
        out.append(buffer.data(), outPtr);
        return true;
    }

  private:
    iconv_t handle_;
};

}  // namespace

Text convertToAnsiCodePage(std::string_view utf8) {
    Converter converter;
    Text out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = sequenceLength(utf8.substr(i));
        if (length == 0) {
            out += utf8[i++];
            continue;
        }
        const std::string_view character = utf8.substr(i, length);
        i += length;
        if (length == 1) {
            out += character;
        } else if (!converter.valid() || !converter.convert(character, out)) {
            out += kNotInCodePage;
        }
    }
    return out;
}

}  // namespace vantor
