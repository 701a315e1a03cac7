#include "replace/rom/module_types.h"

#include <array>
#include <cstdint>

namespace vantor {

namespace {

// Both bounds are inclusive; a single type has first equal to last. The names view string
// literals, which live as long as the program.
struct TypeRange {
    int first;
    int last;
    std::string_view name;
};

constexpr std::string_view kReserved = "Reserved";
constexpr std::string_view kUserDefined = "User Defined or Reserved";

// Between 0x00 and 0xFF only 0x16 has no entry, so it gets the blank name. The array's size
// follows from its entries.
constexpr std::array kModuleTypeTable{
    TypeRange{0x00, 0x00, "POST"},
    TypeRange{0x01, 0x01, "Setup Server"},
    TypeRange{0x02, 0x02, "Runtime"},
    TypeRange{0x03, 0x03, "DIM"},
    TypeRange{0x04, 0x04, "Setup Client"},
    TypeRange{0x05, 0x05, "Remote"},
    TypeRange{0x06, 0x06, "DMI Data"},
    TypeRange{0x07, 0x07, "Green PC"},
    TypeRange{0x08, 0x08, "Bootblock - Runtime interface"},
    TypeRange{0x09, 0x09, "MP"},
    TypeRange{0x0A, 0x0A, "Notebook"},
    TypeRange{0x0B, 0x0B, "INT 10"},
    TypeRange{0x0C, 0x0C, "ROMID"},
    TypeRange{0x0D, 0x0D, "INT 13"},
    TypeRange{0x0E, 0x0E, "OEM Logo"},
    TypeRange{0x0F, 0x0F, "ACPI Table Generator"},
    TypeRange{0x10, 0x10, "ACPI AML"},
    TypeRange{0x11, 0x11, "P6 Micro Code"},
    TypeRange{0x12, 0x14, kReserved},
    TypeRange{0x15, 0x15, "Memory Sizing"},
    TypeRange{0x17, 0x17, "BIOS Debug"},
    TypeRange{0x18, 0x18, "Display Manager"},
    TypeRange{0x19, 0x19, "Font Module"},
    TypeRange{0x1A, 0x1A, "Small Logo(s)"},
    TypeRange{0x1B, 0x1B, "Single Link Arch BIOS"},
    TypeRange{0x1C, 0x1C, "BCP data area"},
    TypeRange{0x1D, 0x1F, kReserved},
    TypeRange{0x20, 0x20, "PCI Option ROM"},
    TypeRange{0x21, 0x21, "Multi Language"},
    TypeRange{0x22, 0x7F, kUserDefined},
    TypeRange{0x80, 0x80, "Image Information"},
    TypeRange{0x81, 0xFF, kUserDefined},
};

}  // namespace

Text formatModuleId(std::uint8_t typeId) {
    return formatHexPadded(typeId, 2);
}

int sumHexDigits(std::string_view text) {
    // Unsigned so that an over-long text wraps instead of overflowing.
    std::uint32_t sum = 0;
    for (const char c : text) {
        // A character that is no digit counts as 0 in its place.
        const int digit = hexDigitValue(static_cast<unsigned char>(c));
        sum = sum * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    return static_cast<int>(sum);
}

Text lookupModuleTypeName(std::string_view id) {
    const int value = sumHexDigits(id);
    // Values above 0xFF match no range, nor do those with the top bit set, which arrive negative:
    // "FFFFFFFF" is -1.
    for (const TypeRange& range : kModuleTypeTable) {
        if (value >= range.first && value <= range.last) {
            return Text(range.name);
        }
    }
    return " ";
}

}  // namespace vantor
