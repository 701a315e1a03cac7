#include "replace/file_name_check.h"

#include <boost/regex.hpp>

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

int containsDoubleByteChars(const Text& name) {
    // Perl syntax, case-sensitive, no locale collation: ranges compare the bytes as unsigned
    // values.
    static const boost::regex expression(doubleBytePattern(), boost::regex_constants::perl);
    return boost::regex_search(name, expression) ? 1 : 0;
}

}  // namespace vantor
