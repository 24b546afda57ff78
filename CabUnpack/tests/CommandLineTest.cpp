/*
 * Checks how a command line is turned into a cabinet and a target. Whole lines go through parse,
 * argument arrays through fromArguments, which hands a lone argument to the same token rules and
 * takes a pair as it stands. Both return something that tests false on refusal and then leave the
 * reason in the error string.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

using cabunpack::CommandLine;

namespace {

// A row is judged by its cabinet alone: when that is empty, the target is never compared.
struct LineCase {
    std::string line;
    std::string cabinet;  // empty: the line is refused
    std::string target;
};

TEST(CommandLine, SplitsTokensWithQuotesAndBlanks) {
    // The limit counts for each token, not for the line: two tokens of 1023 characters pass, one
    // of 1024 is refused in either place.
    const std::string longest(1023, 'x');
    const std::vector<LineCase> cases = {
        {"a.cab out", "a.cab", "out"},
        {"   a.cab \t  out  ", "a.cab", "out"},
        {"\"my files/a b.cab\" \"target folder\"", "my files/a b.cab", "target folder"},
        {"a.cab \"target with blanks", "a.cab", "target with blanks"},  // unterminated quote
        {"\"a.cab\"out", "a.cab", "out"},                              // a quote ends the token
        {"a\"b.cab out", "a\"b.cab", "out"},                           // inner quote is literal
        {longest + " " + longest, longest, longest},
        {"", "", ""},
        {"a.cab", "", ""},
        {"a.cab \"\"", "", ""},
        {"a.cab out extra", "", ""},
        {longest + "x out", "", ""},
        {"a.cab " + longest + "x", "", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto parsed = CommandLine::parse(c.line, error);
        if (c.cabinet.empty()) {
            EXPECT_FALSE(parsed) << c.line;
            EXPECT_FALSE(error.empty()) << c.line;
        } else {
            // This must abort the test, because the next lines dereference the result.
            ASSERT_TRUE(parsed) << c.line << ": " << error;
            EXPECT_EQ(parsed->cabinet, c.cabinet) << c.line;
            EXPECT_EQ(parsed->target, c.target) << c.line;
        }
    }
}

TEST(CommandLine, ArgumentsAreTokensOrOneWholeLine) {
    std::string error;
    const char* split[] = {"dir with blanks/a.cab", "out dir"};
    auto parsed = CommandLine::fromArguments(split, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->cabinet, "dir with blanks/a.cab");
    EXPECT_EQ(parsed->target, "out dir");

    // A single argument is split again, so its inner quotes count; in the pair above, blanks need
    // none.
    const char* whole[] = {"\"a b.cab\" \"out dir\""};
    parsed = CommandLine::fromArguments(whole, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->cabinet, "a b.cab");
    EXPECT_EQ(parsed->target, "out dir");

    const char* three[] = {"a.cab", "out", "more"};
    EXPECT_FALSE(CommandLine::fromArguments(three, error));
    EXPECT_FALSE(CommandLine::fromArguments({}, error));
    const std::string tooLong(1024, 'y');
    const char* longArg[] = {"a.cab", tooLong.c_str()};
    EXPECT_FALSE(CommandLine::fromArguments(longArg, error));
    EXPECT_NE(error.find("1023"), std::string::npos) << error;
}

}  // namespace
