/*
 * Reads the whole file and compares its start with a table of signatures; the extension plays no
 * part, and nothing after the signature is checked.
 */
#include "picture/picture_kind.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/system/files.h"

namespace vantor {

namespace {

struct Magic {
    std::string_view kind;
    std::string_view bytes;
};

// Tried in this order; the first that matches decides.
constexpr std::array<Magic, 4> kMagics = {{
    {"BMP", "BM"},
    {"JPG", "\xFF\xD8"},
    {"PCX", "\x0A"},
    {"GRFX", "GRFX"},
}};

}  // namespace

PictureKind detectPictureKind(const Text& path) {
    const ByteBuffer file = readFile(path);
    for (const Magic& magic : kMagics) {
        const Bytes expected = asBytes(magic.bytes);
        // The length test comes first because equal reads as many file bytes as the signature has.
        // An empty file therefore matches nothing.
        if (file.size() >= expected.size() &&
            std::equal(expected.begin(), expected.end(), file.begin())) {
            return Text(magic.kind);
        }
    }
    return "ERROR";
}

}  // namespace vantor
