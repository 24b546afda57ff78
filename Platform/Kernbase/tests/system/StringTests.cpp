/*
 * Pins down the behaviour of the UTF-16 based string class and its 8-bit counterpart: conversion
 * between encodings, number formatting, searching, editing, ordering and hashing. Most tests run a
 * table of inputs and expected results through one loop and print the input on failure, so a new
 * case is usually one more row. Lengths and positions of the Unicode string count UTF-16 units,
 * while its byte length counts UTF-8 bytes. Several tests pass a string to its own methods or read
 * its character buffer again after a change, because cached or aliased text could go stale there.
 */
#include "SystemTestSupport.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unordered_set>
#include <vector>

namespace
{
std::u16string U(const QorUnicodeString& s) { return s.ToU16String(); }
} // namespace

TEST(UnicodeString, Utf8RoundTripAndLengths)
{
  struct Case
  {
    const char* utf8;
    // Length in UTF-16 units, not in bytes: "Épaisseur de tôle" has 17 units but 19 UTF-8 bytes,
    // as É and ô take two bytes each.
    int units;
  } cases[] = {
    {"", 0},
    {"ShmRoot", 7},
    {"Épaisseur de tôle", 17},
    {"日本語", 3},
    {"a\xF0\x9F\x98\x80z", 4}, // U+1F600 takes a surrogate pair
  };
  for (const Case& c : cases)
  {
    QorUnicodeString s(c.utf8);
    EXPECT_STREQ(s.CastToCharPtr(), c.utf8);
    EXPECT_EQ(s.GetLengthInChar(), c.units) << c.utf8;
    EXPECT_EQ(s.GetLengthInByte(), static_cast<int>(std::strlen(c.utf8))) << c.utf8;
    EXPECT_EQ(s.IsEmpty(), c.units == 0 ? 1 : 0);
    EXPECT_EQ(QorUnicodeString(s.ToWString()), s);
    EXPECT_EQ(QorUnicodeString(s.ToU16String()), s);
  }
  EXPECT_EQ(QorUnicodeString(static_cast<const char*>(nullptr)).IsNull(), 1);
}

TEST(UnicodeString, IllFormedUtf8BecomesReplacementCharacters)
{
  struct Case
  {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
    {"a\xFF", u"a\uFFFD"},
    {"\xC3", u"\uFFFD"},                            // truncated
    {"\xC0\xAF", u"\uFFFD\uFFFD"},                  // overlong
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // encoded surrogate
    {"\xE2\x82x", u"\uFFFDx"},                      // maximal subpart replaced once
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    {"\xE2\x82\xAC", u"\u20AC"},                    // well formed
  };
  for (const Case& c : cases)
    EXPECT_EQ(U(QorUnicodeString(c.bytes)), c.expected) << c.bytes;

  // Unpaired surrogates on the UTF-16 side give U+FFFD in UTF-8 and in wide text.
  QorUnicodeString lone(std::u16string{u'a', char16_t(0xD800), u'b'});
  // The literal is split before b, since b is a hexadecimal digit and would otherwise be read as
  // part of the \xBD escape.
  EXPECT_STREQ(lone.CastToCharPtr(), "a\xEF\xBF\xBD"
                                     "b");
  // One byte for a, three for U+FFFD and one for b.
  EXPECT_EQ(lone.GetLengthInByte(), 5);
  EXPECT_EQ(lone.ToWString(), std::wstring(L"a\uFFFDb"));
}

TEST(UnicodeString, WideTextConversions)
{
  QorUnicodeString s(L"a\U0001F600\u00E9");
  EXPECT_EQ(s.GetLengthInChar(), 4);
  wchar_t* w = s.ConvertToWChar();
  EXPECT_EQ(std::wstring(w), std::wstring(L"a\U0001F600\u00E9"));
  // The wide buffer belongs to the caller and is released with delete[].
  delete[] w;
  EXPECT_EQ(U(QorUnicodeString(L"\x110000")), u"\uFFFD"); // not a code point
  EXPECT_EQ(QorUnicodeString(u"x\u00E9").ToUtf8(), "x\xC3\xA9");
}

TEST(UnicodeString, BuildFromNum)
{
  QorUnicodeString s;
  // On success the return value is the length of the built text: 15 characters of prefix and one
  // digit. A refused format returns -1.
  EXPECT_EQ(s.BuildFromNum("SetPointLineCtr%d", 3), 16);
  EXPECT_EQ(s, "SetPointLineCtr3");

  struct Case
  {
    // The value is converted to what the format asks for before printing. With %hd, 70000 keeps
    // its low 16 bits: 70000 - 65536 = 4464. With %d, 2.7 is cut to 2, and with %g the int 3 is
    // printed as a floating value.
    QorUnicodeString got;
    const char* expected;
  } cases[] = {
    {QorUnicodeString::FromNum("%g", 0.25), "0.25"},
    {QorUnicodeString::FromNum("%g", -3.0), "-3"},
    {QorUnicodeString::FromNum("CuvType%d", 0), "CuvType0"},
    {QorUnicodeString::FromNum("%x", 255u), "ff"},
    {QorUnicodeString::FromNum("%x", -1), "ffffffff"},
    {QorUnicodeString::FromNum("%lx", -1L), "ffffffffffffffff"},
    {QorUnicodeString::FromNum("%d", 5000000000L), "5000000000"}, // no truncation to int
    {QorUnicodeString::FromNum("%hd", 70000), "4464"},
    {QorUnicodeString::FromNum("%g", 3), "3"},   // int given to a floating conversion
    {QorUnicodeString::FromNum("%d", 2.7), "2"}, // double given to an integer conversion
    {QorUnicodeString::FromNum("%u", 4294967295u), "4294967295"},
    {QorUnicodeString::FromNum("%5.2f", 3.14159), " 3.14"},
    {QorUnicodeString::FromNum("100%% of %d", 5), "100% of 5"},
    {QorUnicodeString::FromNum("é=%d", 1), "é=1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.expected) << c.expected;

  // Formats that are not one numeric conversion are refused.
  for (const char* bad : {"%s", "%d and %d", "no conversion", "%n", "%*d", "%p", "%99999d"})
  {
    // Starting from a filled string shows that a refused format also empties the old content.
    QorUnicodeString t("previous");
    EXPECT_EQ(t.BuildFromNum(bad, 1), -1) << bad;
    EXPECT_EQ(t.IsEmpty(), 1) << bad;
  }
  EXPECT_EQ(s.BuildFromNum(nullptr, 1), -1);
}

TEST(UnicodeString, BuildFromNumIgnoresProcessLocale)
{
  ScopedCommaLocale comma;
  if (!comma.Active())
    GTEST_SKIP() << "localedef cannot build a test locale";
  char native[16];
  std::snprintf(native, sizeof native, "%g", 0.25);
  // Without this check the test could pass in a locale that uses a point anyway, and would prove
  // nothing.
  ASSERT_STREQ(native, "0,25"); // the process locale is in force
  EXPECT_EQ(QorUnicodeString::FromNum("%g", 0.25), "0.25");
  EXPECT_EQ(QorUnicodeString::FromNum("%.1f", -3), "-3.0");
  EXPECT_EQ(QorString::FromNum("%g", 1.5), "1.5");
}

TEST(UnicodeString, SearchReplaceAndCut)
{
  // Renaming a product: ".QorProduct" at 0, later, absent.
  EXPECT_EQ(QorUnicodeString("Part1.QorProduct").Search(".QorProduct"), 5);
  EXPECT_EQ(QorUnicodeString(".QorProduct").Search(".QorProduct"), 0);
  EXPECT_EQ(QorUnicodeString("Part1").Search(".QorProduct"), -1);
  // The search starts at index 2, so the match at 1 is passed over, and the result still counts
  // from the start of the whole string.
  EXPECT_EQ(QorUnicodeString("abcabc").Search("bc", 2), 4);
  EXPECT_EQ(QorUnicodeString("abc").Search("c", 7), -1);
  EXPECT_EQ(QorUnicodeString("abcabc").SearchReverse("bc"), 4);

  struct Case
  {
    const char* text;
    const char* oldText;
    const char* newText;
    const char* expected;
    int count;
  } cases[] = {
    {"Wall.1", "Wall", "Flange", "Flange.1", 1},
    {"aXbXc", "X", "YY", "aYYbYYc", 2},
    {"aaa", "aa", "b", "ba", 1}, // left to right, not overlapping
    {"abc", "", "z", "abc", 0},
    {"abc", "q", "z", "abc", 0},
    {"Épaisseur", "é", "e", "Épaisseur", 0}, // case-sensitive
    {"xyx", "x", "", "y", 2},
  };
  for (const Case& c : cases)
  {
    QorUnicodeString s(c.text);
    EXPECT_EQ(s.ReplaceSubString(c.oldText, c.newText), c.count) << c.text;
    EXPECT_EQ(s, c.expected) << c.text;
  }
  QorUnicodeString self("ab");
  // The searched text is the very string being changed, so it must not be read after the change
  // has begun. The whole of "ab" is replaced by "xab".
  self.ReplaceSubString(self, QorUnicodeString("x") + self);
  EXPECT_EQ(self, "xab");

  QorUnicodeString name("Wall.QorProduct");
  // ".QorProduct" has 11 characters, so "Wall" remains. The next call asks for 10 of the 4 left
  // and must simply empty the string.
  name.RemoveLastChars(11);
  EXPECT_EQ(name, "Wall");
  name.RemoveLastChars(10);
  EXPECT_EQ(name.IsEmpty(), 1);
  name.RemoveLastChars(1);
  EXPECT_EQ(name.IsEmpty(), 1);

  QorUnicodeString t("abcdef");
  EXPECT_EQ(t.SubString(2, 3), "cde");
  EXPECT_EQ(t.SubString(4), "ef");
  EXPECT_EQ(t.SubString(4, 100), "ef");
  EXPECT_EQ(t.SubString(10, 2), "");
  // A negative start counts as 0 and the length is kept, giving two characters. A start past the
  // end gives an empty string, and a length that is too large stops at the end.
  EXPECT_EQ(t.SubString(-1, 2), "ab");
}

TEST(UnicodeString, ComparisonOrderAndHash)
{
  std::vector<QorUnicodeString> names = {"b", "B", "ab", "a", "A", "Ab", "é"};
  // The order follows the code values and not a dictionary: capitals come before small letters,
  // and é (U+00E9) comes after all ASCII letters.
  std::sort(names.begin(), names.end());
  std::vector<QorUnicodeString> expected = {"A", "Ab", "B", "a", "ab", "b", "é"};
  EXPECT_EQ(names, expected);

  QorUnicodeString a("Épaisseur");
  EXPECT_TRUE(a == "Épaisseur");
  EXPECT_TRUE("Épaisseur" == a);
  EXPECT_TRUE(a != "épaisseur");
  EXPECT_TRUE(a != "Épaisseu");
  EXPECT_TRUE(a != "Épaisseurs");
  EXPECT_TRUE(QorUnicodeString() == static_cast<const char*>(nullptr));
  // The string holds U+FFFD in place of the bad byte, so the comparison must treat the same bad
  // byte in the plain text alike.
  EXPECT_TRUE(QorUnicodeString("a\xFF") == "a\xFF");
  EXPECT_LT(QorUnicodeString("Wall"), QorUnicodeString("Wall_FD"));

  std::unordered_set<QorUnicodeString> set = {"ShmRoot", "ShmSubRoot"};
  // A string joined from two parts must hash and compare like one built whole, otherwise the
  // lookup would miss it.
  EXPECT_EQ(set.count(QorUnicodeString("Shm") + "Root"), 1u);
  EXPECT_EQ(set.count("ShmEvolutive"), 0u);
}

TEST(UnicodeString, ConcatenationAndCharBufferFollowChanges)
{
  QorUnicodeString s("Shm");
  // This pointer is used only until the string changes; after each change the test asks for a new
  // one.
  const char* before = s.CastToCharPtr();
  EXPECT_STREQ(before, "Shm");
  s += "Root";
  EXPECT_STREQ(s.CastToCharPtr(), "ShmRoot");
  // The argument is the string itself, so its text must survive any growth of the buffer during
  // the append.
  s.Append(s);
  EXPECT_EQ(s, "ShmRootShmRoot");
  QorUnicodeString t = "x" + QorUnicodeString("y") + "z";
  EXPECT_EQ(t, "xyz");
  s = t;
  EXPECT_STREQ(s.CastToCharPtr(), "xyz");
  QorUnicodeString moved(std::move(s));
  EXPECT_STREQ(moved.CastToCharPtr(), "xyz");
  s = "again";
  EXPECT_STREQ(s.CastToCharPtr(), "again");
  // The text taken out leaves the string empty, its UTF-8 text included.
  std::u16string text = s.Release();
  EXPECT_EQ(text, u"again");
  EXPECT_EQ(s.IsEmpty(), 1);
  EXPECT_STREQ(s.CastToCharPtr(), "");
}

TEST(UnicodeString, CharBufferOfConstStringIsSharedAcrossThreads)
{
  const QorUnicodeString s("Épaisseur partagée");
  std::vector<const char*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes its own slot of a vector that is already at full size, so the test needs no
  // lock. All threads may ask for the UTF-8 text for the first time at once.
  for (std::size_t k = 0; k < seen.size(); ++k)
    threads.emplace_back([&, k] { seen[k] = s.CastToCharPtr(); });
  for (auto& t : threads)
    t.join();
  for (const char* p : seen)
  {
    // Equal addresses, and not just equal text, show that one buffer serves all threads.
    EXPECT_EQ(p, seen[0]);
    EXPECT_STREQ(p, "Épaisseur partagée");
  }
}

TEST(String, EightBitStringAndConversions)
{
  QorString s("QorShfWall");
  EXPECT_EQ(s.GetLengthInChar(), 10);
  EXPECT_EQ(s.Search("Shf"), 3);
  EXPECT_EQ(s.Search("Shf", 4), -1);
  EXPECT_EQ(s.ReplaceSubString("Wall", "Bend"), 1);
  EXPECT_EQ(s, "QorShfBend");
  s.RemoveLastChars(4);
  EXPECT_EQ(s, QorString("QorShf"));
  EXPECT_EQ(s.SubString(3), "Shf");
  EXPECT_EQ(QorString::FromNum("VltType%d", 12), "VltType12");
  EXPECT_EQ(QorString::FromNum("%g", 0.25), "0.25");
  EXPECT_LT(QorString("Z"), QorString("a"));
  // The byte 0xC3 is 195 as an unsigned value and sorts after a, which is 97. As a signed char it
  // would be -61 and sort before it.
  EXPECT_LT(QorString("a"), QorString("\xC3\xA9")); // unsigned byte order

  QorUnicodeString u = QorString("tôle");
  // The 5 bytes of "tôle" are decoded as UTF-8 and give 4 units.
  EXPECT_EQ(u.GetLengthInChar(), 4);
  EXPECT_EQ(QorString(u), "tôle");
  EXPECT_TRUE(u == QorString("tôle"));
  EXPECT_EQ(std::hash<QorString>{}(QorString("a")), std::hash<QorString>{}(QorString(std::string("a"))));
}
