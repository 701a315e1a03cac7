#include "payloads/moduleutil/command_line.h"

namespace vantor::moduleutil {

const std::string_view kUsageText =
    "Usage: amimmwin ROM /R ID FILE       replace module ID of ROM with the bytes of FILE\n"
    "       amimmwin ROM /E ID OUT [/U] [/P:POS]\n"
    "                                     write the data of module ID of ROM to OUT\n"
    "                                     (/U: uncompressed; /P: the module whose header\n"
    "                                     is at file offset POS, else the last of that ID)\n"
    "ID is the module type as two hexadecimal digits, for example 0E or 1A;\n"
    "POS is hexadecimal, for example 000B0000.\n";

namespace {

// The letter must be given in upper case; the lower case form is worked out from it, as 'R' - 'A'
// + 'a' is 'r'.
bool isSwitch(std::string_view arg, char letter) {
    return arg.size() == 2 && arg[0] == '/' &&
           (arg[1] == letter || arg[1] == static_cast<char>(letter - 'A' + 'a'));
}

// Hexadecimal digits only, at most maxDigits of them.
std::optional<std::uint64_t> parseHexDigits(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::optional<std::uint8_t> parseModuleId(std::string_view text) {
    if (text.size() != 2) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> value = parseHexDigits(text, 2);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

// "/P:" and the header's offset, in any letter case.
std::optional<std::size_t> parsePositionSwitch(std::string_view arg) {
    if (arg.size() < 4 || arg[0] != '/' || (arg[1] != 'P' && arg[1] != 'p') || arg[2] != ':') {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> value = parseHexDigits(arg.substr(3), 8);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*value);
}

}  // namespace

ParsedCommand parseCommandLine(std::span<const std::string_view> args) {
    if (args.size() < 4 || args.size() > 6) {
        return {std::nullopt, "Bad arguments: expected ROM, a command, a module ID and a file."};
    }
    Command command;
    command.romPath = Text(args[0]);
    if (isSwitch(args[1], 'R')) {
        command.action = Action::replace;
    } else if (isSwitch(args[1], 'E')) {
        command.action = Action::extract;
    } else {
        return {std::nullopt, "Bad arguments: the command is neither /R nor /E."};
    }
    const std::optional<std::uint8_t> id = parseModuleId(args[2]);
    if (!id) {
        return {std::nullopt, "Bad arguments: the module ID is not two hexadecimal digits."};
    }
    command.typeId = *id;
    command.filePath = Text(args[3]);
    if (command.romPath.empty() || command.filePath.empty()) {
        return {std::nullopt, "Bad arguments: an empty file name."};
    }
    for (const std::string_view extra : args.subspan(4)) {
        if (command.action != Action::extract) {
            return {std::nullopt, "Bad arguments: /R takes nothing after the file name."};
        }
        if (isSwitch(extra, 'U') && !command.unpack) {
            command.unpack = true;
        } else if (const auto offset = parsePositionSwitch(extra);
                   offset && !command.headerOffset) {
            command.headerOffset = offset;
        } else {
            return {std::nullopt,
                    "Bad arguments: after the output file only /U and /P:POS, "
                    "each once, may follow."};
        }
    }
    return {command, {}};
}

}  // namespace vantor::moduleutil
