/*
 * Pins down the handling of names stored in a cabinet: conversion to UTF-8, resolution to a
 * relative path, and escaping for display. The first test feeds bytes in both encodings, the
 * second runs a table of names through resolveStoredName, and the third checks the printable form.
 * The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "StoredName.h"

using namespace cabunpack;

namespace {

TEST(StoredName, ConvertsLatin1AndCheckedUtf8) {
    EXPECT_EQ(storedNameToUtf8("plain.txt", false), "plain.txt");
    // Byte E9 is U+00E9 and becomes C3 A9. The backslash survives, since separators are only
    // turned into "/" by resolveStoredName.
    EXPECT_EQ(storedNameToUtf8("caf\xE9\\\xC4.txt", false), "caf\xC3\xA9\\\xC3\x84.txt");
    EXPECT_EQ(storedNameToUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80", true), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(storedNameToUtf8("a\xE9z", true), "a" + fffd + "z");         // stray Latin-1 byte
    // The literal is split because a hex escape would otherwise swallow the following "b" as
    // another digit.
    EXPECT_EQ(storedNameToUtf8("a\xC0\xAF" "b", true), "a" + fffd + fffd + "b");  // overlong '/'
    EXPECT_EQ(storedNameToUtf8("\xED\xA0\x80", true), fffd + fffd + fffd);  // surrogate
    // F4 90 80 80 would be U+110000, just above the Unicode limit; each rejected byte gives its
    // own replacement character.
    EXPECT_EQ(storedNameToUtf8("\xF4\x90\x80\x80", true), fffd + fffd + fffd + fffd);
    EXPECT_EQ(storedNameToUtf8("end\xE2\x82", true), "end" + fffd + fffd);  // truncated
}

struct NameCase {
    std::string stored;
    std::string resolved;  // "a/b/file"; empty: refused
};

TEST(StoredName, ResolvesOnlyNamesBelowTheTarget) {
    const std::vector<NameCase> cases = {
        {"file.txt", "file.txt"},
        {"dir\\sub\\file.txt", "dir/sub/file.txt"},
        {"dir/sub/file.txt", "dir/sub/file.txt"},
        {"dir\\\\.\\file", "dir/file"},
        {"...\\..a\\a..", ".../..a/a.."},
        {"c\\d:e", "c/d:e"},
        {"\xC3\xA9t\xC3\xA9\\f", "\xC3\xA9t\xC3\xA9/f"},
        {"", ""},
        {"..", ""},
        {"..\\evil", ""},
        {"../evil", ""},
        {"a\\..\\..\\evil", ""},
        {"a\\b\\..", ""},
        {"\\abs", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\f", ""},
        {"C:\\system\\f", ""},
        {"c:evil", ""},
        {"dir\\", ""},
        {"dir\\.", ""},
        {".", ""},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto path = resolveStoredName(c.stored, reason);
        if (c.resolved.empty()) {
            // The message is evaluated only when the expectation fails, thus only when path holds
            // a value to dereference.
            EXPECT_FALSE(path) << "accepted \"" << c.stored << "\" as " << path->str();
            EXPECT_FALSE(reason.empty()) << c.stored;
        } else {
            // ASSERT rather than EXPECT, because the next lines dereference path.
            ASSERT_TRUE(path) << c.stored << ": " << reason;
            EXPECT_EQ(path->str(), c.resolved);
            for (const auto& f : path->folders) EXPECT_TRUE(f != "." && f != ".." && !f.empty());
        }
    }
}

TEST(StoredName, PrintableNameEscapesControlCharacters) {
    EXPECT_EQ(printableName("a\x1b[2Jb\n\x7f" "\xC3\xA9"), "a\\x1b[2Jb\\x0a\\x7f\xC3\xA9");
}

}  // namespace
