/*
 * Splits a command line into arguments and an output redirection, and quotes single arguments so
 * that the splitter gives them back unchanged. splitCommandLine decides what each character means,
 * while Splitter keeps the argument being built and whether the next one is a redirection target.
 * Blanks and > separate only outside quotes, and a malformed redirection marks the result invalid
 * without stopping the scan.
 */
#include "platform/system/command_line.h"

#include <cctype>
#include <cstddef>

namespace vantor {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

// Whether text at position at holds word (ignoring letter case) followed by a blank.
bool startsWithWord(std::string_view text, std::size_t at, std::string_view word) {
    // A word that ends the text is refused too, since a blank must follow. The subtraction needs
    // at to be within the text, which skipBlanks ensures.
    if (text.size() - at <= word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if (std::tolower(c) != static_cast<unsigned char>(word[i])) {
            return false;
        }
    }
    return isBlank(text[at + word.size()]);
}

// Collects arguments and the redirection target while the line is scanned.
class Splitter {
  public:
    void add(char c) {
        current_ += c;
        started_ = true;
    }
    void add(std::size_t count, char c) {
        current_.append(count, c);
        started_ = true;
    }
    // A quote that only groups still starts an argument, so that "" gives an empty one.
    void markStarted() { started_ = true; }

    void finishArgument() {
        // Repeated blanks arrive here with nothing started and add no argument.
        if (started_) {
            if (awaitingTarget_) {
                parts_.outputFile = current_;
                awaitingTarget_ = false;
            } else {
                parts_.arguments.push_back(current_);
            }
        }
        current_.clear();
        started_ = false;
    }

    void beginRedirection(bool append) {
        // Ends an argument that touches the sign, as in a>b. If a target is still awaited
        // afterwards, two signs came with no name between them.
        finishArgument();
        if (awaitingTarget_) {
            parts_.valid = false;
        }
        awaitingTarget_ = true;
        parts_.redirected = true;
        parts_.append = append;
    }

    CommandLineParts finish() {
        finishArgument();
        // Catches a line that ends in > and a target given as empty quotes.
        if (awaitingTarget_ || (parts_.redirected && parts_.outputFile.empty())) {
            parts_.valid = false;
        }
        return parts_;
    }

  private:
    CommandLineParts parts_;
    Text current_;
    bool started_ = false;
    bool awaitingTarget_ = false;
};

}  // namespace

// Turns CMD /C dir into dir, and gives the line unchanged when either word is missing. The result
// is a view into the caller's text and must not outlive it.
std::string_view dropInterpreterPrefix(std::string_view line) {
    std::size_t at = skipBlanks(line, 0);
    if (!startsWithWord(line, at, "cmd")) {
        return line;
    }
    at = skipBlanks(line, at + 3);
    if (!startsWithWord(line, at, "/c")) {
        return line;
    }
    return line.substr(skipBlanks(line, at + 2));
}

CommandLineParts splitCommandLine(std::string_view line) {
    Splitter splitter;
    bool quoted = false;
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == '\\') {
            std::size_t run = 0;
            while (at + run < line.size() && line[at + run] == '\\') {
                ++run;
            }
            // Backslashes are special only before a quote: each pair gives one, and an odd one
            // makes the quote literal. Three before a quote give one backslash and a literal
            // quote; two give one backslash and leave the quote to group.
            if (at + run < line.size() && line[at + run] == '"') {
                splitter.add(run / 2, '\\');
                if (run % 2 == 1) {
                    splitter.add('"');
                    at += run + 1;
                } else {
                    // The quote itself toggles grouping on the next turn.
                    at += run;
                }
            } else {
                splitter.add(run, '\\');
                at += run;
            }
        } else if (c == '"') {
            // Grouping can begin inside an argument: ab"c d"e is the single argument abc de.
            quoted = !quoted;
            splitter.markStarted();
            ++at;
        } else if (!quoted && isBlank(c)) {
            splitter.finishArgument();
            ++at;
        } else if (!quoted && c == '>') {
            const bool append = at + 1 < line.size() && line[at + 1] == '>';
            splitter.beginRedirection(append);
            at += append ? 2 : 1;
        } else {
            splitter.add(c);
            ++at;
        }
    }
    return splitter.finish();
}

Text quoteArgument(const Text& arg) {
    // An empty argument still gets its pair of quotes, which splitCommandLine reads back as an
    // empty argument.
    Text quoted = "\"";
    std::size_t at = 0;
    while (at < arg.size()) {
        std::size_t run = 0;
        while (at + run < arg.size() && arg[at + run] == '\\') {
            ++run;
        }
        if (at + run == arg.size()) {
            // Doubled, so that the closing quote still closes.
            quoted.append(run * 2, '\\');
            break;
        }
        if (arg[at + run] == '"') {
            // Doubled because the splitter halves them, plus one to make the quote literal: one
            // backslash before a quote becomes three.
            quoted.append(run * 2 + 1, '\\');
        } else {
            quoted.append(run, '\\');
        }
        quoted += arg[at + run];
        at += run + 1;
    }
    quoted += '"';
    return quoted;
}

}  // namespace vantor
