/*
 * Turns the program's input into a cabinet path and a target folder. A single argument is split at
 * blanks and double quotes by parse(); any other number of arguments is taken as ready-made
 * tokens. Both ways end in checkTokens(), which must succeed before tokens[0] and tokens[1] are
 * read.
 */
#include "CommandLine.h"

#include <vector>

namespace cabunpack {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* tokenName(std::size_t index) {
    return index == 0 ? "cabinet path" : "target folder";
}

// Accepts exactly two tokens, neither empty nor over the limit, and reports the first problem
// found. On success `error` is left untouched.
bool checkTokens(const std::vector<std::string>& tokens, std::string& error) {
    if (tokens.size() > 2) {
        error = "too many arguments (quote paths that contain blanks)";
        return false;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (i >= tokens.size() || tokens[i].empty()) {
            error = std::string("missing ") + tokenName(i);
            return false;
        }
        if (tokens[i].size() > CommandLine::kMaxTokenLength) {
            error = std::string("the ") + tokenName(i) + " is longer than " +
                    std::to_string(CommandLine::kMaxTokenLength) + " characters";
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<CommandLine> CommandLine::parse(std::string_view line, std::string& error) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::size_t end;
        if (line[i] == '"') {
            ++i;
            end = line.find('"', i);
            // Without a closing quote the token runs to the end of the line.
            if (end == std::string_view::npos) end = line.size();
            tokens.emplace_back(line.substr(i, end - i));
            // No blank is needed after a closing quote: "a b"c gives the tokens a b and c. An
            // empty pair of quotes still adds a token, which checkTokens() then reports as
            // missing.
            i = end < line.size() ? end + 1 : end;
        } else {
            end = i;
            while (end < line.size() && !isBlank(line[end])) ++end;
            tokens.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    if (!checkTokens(tokens, error)) return std::nullopt;
    return CommandLine{tokens[0], tokens[1]};
}

std::optional<CommandLine> CommandLine::fromArguments(std::span<const char* const> args,
                                                      std::string& error) {
    if (args.size() == 1) return parse(args[0], error);
    std::vector<std::string> tokens(args.begin(), args.end());
    if (!checkTokens(tokens, error)) return std::nullopt;
    return CommandLine{tokens[0], tokens[1]};
}

}  // namespace cabunpack
