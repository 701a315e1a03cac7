// Writes the template ROM to the file named by its one argument.
#include <cstdio>

#include "template_rom.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantor_make_template OUTPUT\n");
        return 2;
    }
    const vantor::ByteBuffer rom = vantor::templaterom::buildTemplateRom();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(rom.data(), 1, rom.size(), out) == rom.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
