/*
 * Turns the utility's arguments into a Command, or into a message that says why they were refused.
 * parseCommandLine checks the count first, then reads the arguments by position, leaving the
 * switches and the module ID to two small helpers. The first problem found ends the parse, so a
 * result carries either a command or an error.
 */
#include "payloads/moduleutil/command_line.h"

namespace vantor::moduleutil {

const std::string_view kUsageText =
    "Usage: amimmwin ROM /R ID FILE       replace module ID of ROM with the bytes of FILE\n"
    "       amimmwin ROM /E ID OUT [/U]   write the data of module ID of ROM to OUT\n"
    "                                     (/U: uncompressed)\n"
    "ID is the module type as two hexadecimal digits, for example 0E or 1A.\n";

namespace {

// The letter must be given in upper case; the lower case form is worked out from it, as 'R' - 'A'
// + 'a' is 'r'.
bool isSwitch(std::string_view arg, char letter) {
    return arg.size() == 2 && arg[0] == '/' &&
           (arg[1] == letter || arg[1] == static_cast<char>(letter - 'A' + 'a'));
}

// Takes exactly two digits, so the value is at most 0xFF and fits the return type. "1A" gives 1 *
// 16 + 10 = 26; "A" and "0x1A" are refused for their length.
std::optional<std::uint8_t> parseModuleId(std::string_view text) {
    if (text.size() != 2) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

ParsedCommand parseCommandLine(std::span<const std::string_view> args) {
    // From here on args[0] to args[3] exist, and args[4] only when the size is 5.
    if (args.size() < 4 || args.size() > 5) {
        return {std::nullopt, "Bad arguments: expected ROM, a command, a module ID and a file."};
    }
    Command command;
    command.romPath = Text(args[0]);
    if (isSwitch(args[1], 'R')) {
        command.action = Action::replace;
    } else if (isSwitch(args[1], 'E')) {
        command.action = Action::extract;
    } else {
        return {std::nullopt, "Bad arguments: unknown command \"" + Text(args[1]) + "\"."};
    }
    const std::optional<std::uint8_t> id = parseModuleId(args[2]);
    if (!id) {
        return {std::nullopt, "Bad arguments: the module ID \"" + Text(args[2]) +
                                  "\" is not two hexadecimal digits."};
    }
    command.typeId = *id;
    command.filePath = Text(args[3]);
    if (command.romPath.empty() || command.filePath.empty()) {
        return {std::nullopt, "Bad arguments: an empty file name."};
    }
    if (args.size() == 5) {
        // The fifth argument is accepted only as /U after /E; a replace with /U is refused rather
        // than ignoring the switch.
        if (command.action != Action::extract || !isSwitch(args[4], 'U')) {
            return {std::nullopt, "Bad arguments: unexpected \"" + Text(args[4]) + "\"."};
        }
        command.unpack = true;
    }
    return {command, {}};
}

}  // namespace vantor::moduleutil
