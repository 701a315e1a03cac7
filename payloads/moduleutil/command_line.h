// The utility's command lines: "ROM /R ID FILE" and "ROM /E ID OUT [/U] [/P:POS]"; switches in
// any letter case, ID two hexadecimal digits, POS the hexadecimal file offset of the module's
// header (for an image with several modules of one type).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/text.h"

namespace vantor::moduleutil {

enum class Action { replace, extract };

struct Command {
    Text romPath;
    Action action = Action::extract;
    std::uint8_t typeId = 0;
    Text filePath;  // the replacement (replace) or the output (extract)
    bool unpack = false;
    std::optional<std::size_t> headerOffset;  // extract only: which module of that type
};

struct ParsedCommand {
    std::optional<Command> command;
    Text error;  // why the arguments were refused, never quoting them
};

// The arguments after the program name.
ParsedCommand parseCommandLine(std::span<const std::string_view> args);

extern const std::string_view kUsageText;

}  // namespace vantor::moduleutil
