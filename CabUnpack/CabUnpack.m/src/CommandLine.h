#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cabunpack {

// The two operands of the program: the cabinet to read and the folder to extract into.
struct CommandLine {
    std::string cabinet;
    std::string target;

    static constexpr std::size_t kMaxTokenLength = 1023;

    // Splits a whole command line into its two tokens. Blanks before a token are skipped; a token
    // in double quotes may hold blanks and ends at the closing quote, any other token ends at the
    // next blank. On failure returns nothing and sets `error`.
    static std::optional<CommandLine> parse(std::string_view line, std::string& error);

    // Builds the command line from the program's arguments: a single argument is a whole command
    // line (as a launcher passing one string gives it); two arguments are the tokens themselves,
    // already split and unquoted by the shell.
    static std::optional<CommandLine> fromArguments(std::span<const char* const> args,
                                                    std::string& error);
};

}  // namespace cabunpack
