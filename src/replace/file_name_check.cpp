#include "replace/file_name_check.h"

#include <boost/regex.hpp>

#include "platform/system/ansi_code_page.h"

namespace vantor {

namespace {

// The pattern, byte for byte: "([^" 0x01 "-" 0x80 " ]{2})+". Its bracket expression is the
// complement of 0x01-0x80 and the blank, which leaves exactly the bytes 0x81-0xFF.
const std::string& doubleBytePattern() {
    static const std::string pattern = [] {
        std::string p = "([^";
        p += '\x01';
        p += '-';
        p += '\x80';
        p += " ]{2})+";
        return p;
    }();
    return pattern;
}

}  // namespace

int matchDoubleBytePattern(std::string_view ansiBytes) {
    // Perl syntax, case-sensitive, no locale collation: ranges compare the bytes as unsigned
    // values.
    static const boost::regex expression(doubleBytePattern(), boost::regex_constants::perl);
    return boost::regex_search(ansiBytes.begin(), ansiBytes.end(), expression) ? 1 : 0;
}

int containsDoubleByteChars(const Text& name) {
    // Names arrive as UTF-8, whose second bytes may be 0x80; the rule is about the bytes that
    // code page 936 gives the name.
    return matchDoubleBytePattern(convertToAnsiCodePage(name));
}

}  // namespace vantor
