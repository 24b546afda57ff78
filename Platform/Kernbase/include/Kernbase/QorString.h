/*
 * Wraps one std::string by value, so copies are independent and no state is shared between
 * objects. Text enters through implicit constructors from C strings, std::string and views, while
 * crossing to or from QorUnicodeString has to be spelled out. Appending, equality, ordering and
 * hashing all work on the raw bytes, with no case folding or normalisation. Pointers and views
 * handed out refer to the string's own storage, so a change to it may invalidate them.
 */
#pragma once
// QorString: the platform's 8-bit string (class names, late types, library names, header names).
// Text is taken as UTF-8 when converted to or from QorUnicodeString. Positions are 0-based byte offsets;
// order is lexicographic by unsigned byte.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class QorString
{
public:
  QorString() noexcept = default;
  QorString(const char* text);                         // null gives the empty string
  QorString(const char* text, std::size_t byteCount);
  QorString(const std::string& text) : _text(text) {}
  QorString(std::string&& text) noexcept : _text(std::move(text)) {}
  QorString(std::string_view text) : _text(text) {}
  // UTF-8 text of a Unicode string.
  explicit QorString(const QorUnicodeString& text) : _text(text.ToUtf8()) {}
  QorString(const QorString&) = default;
  QorString(QorString&&) noexcept = default;
  QorString& operator=(const QorString&) = default;
  QorString& operator=(QorString&&) noexcept = default;
  QorString& operator=(const char* text);
  ~QorString() = default;

  // The text, owned by the string, valid until the string changes or dies.
  const char* CastToCharPtr() const noexcept { return _text.c_str(); }
  // Counts bytes, exactly as GetLengthInByte does: "é" in UTF-8 gives 2, not 1.
  int GetLengthInChar() const noexcept { return static_cast<int>(_text.size()); }
  int GetLengthInByte() const noexcept { return static_cast<int>(_text.size()); }
  int IsEmpty() const noexcept { return _text.empty() ? 1 : 0; }
  int IsNull() const noexcept { return IsEmpty(); }

  const std::string& ToStdString() const noexcept { return _text; }
  std::string_view View() const noexcept { return _text; }
  QorUnicodeString ToUnicode() const { return QorUnicodeString(_text); }

  QorString& Append(const QorString& text)
  {
    _text += text._text;
    return *this;
  }
  QorString& Append(const char* text);
  QorString& operator+=(const QorString& text) { return Append(text); }
  QorString& operator+=(const char* text) { return Append(text); }
  QorString& operator+=(char c)
  {
    _text += c;
    return *this;
  }

  // Same contract as QorUnicodeString::BuildFromNum.
  int BuildFromNum(const char* format, int value);
  // One overload per integer width keeps calls exact; with only int and double, a long argument
  // would be ambiguous.
  int BuildFromNum(const char* format, long value);
  int BuildFromNum(const char* format, long long value);
  int BuildFromNum(const char* format, unsigned int value);
  int BuildFromNum(const char* format, unsigned long value);
  int BuildFromNum(const char* format, unsigned long long value);
  int BuildFromNum(const char* format, double value);
  // N selects the BuildFromNum overload: a short promotes to int, a float to double. The returned
  // int is dropped, so callers who need it must call BuildFromNum themselves.
  template <class N>
  static QorString FromNum(const char* format, N value)
  {
    QorString s;
    s.BuildFromNum(format, value);
    return s;
  }

  int Search(const QorString& sub, int start = 0) const;
  int SearchReverse(const QorString& sub) const;
  int ReplaceSubString(const QorString& oldText, const QorString& newText);
  void RemoveLastChars(int count);
  QorString SubString(int position, int length = -1) const;
  void Clear() noexcept { _text.clear(); }

  friend bool operator==(const QorString& a, const QorString& b) noexcept { return a._text == b._text; }
  // A null pointer compares equal to the empty string. The comparison reads b up to its
  // terminator, so a string with an embedded NUL never equals a literal that stops there.
  friend bool operator==(const QorString& a, const char* b) noexcept
  {
    return a._text == std::string_view(b ? b : "");
  }
  friend std::strong_ordering operator<=>(const QorString& a, const QorString& b) noexcept
  {
    // compare gives a negative, zero or positive int, and <=> 0 turns that sign into an ordering:
    // "Z" (0x5A) comes before "a" (0x61).
    return a._text.compare(b._text) <=> 0;
  }
  friend QorString operator+(const QorString& a, const QorString& b) { return QorString(a._text + b._text); }
  // Chosen when the left side is a temporary, as in a + b + c: the second + appends to the first
  // result's buffer. Returning by value keeps the result from dangling once that temporary dies.
  friend QorString operator+(QorString&& a, const QorString& b)
  {
    a._text += b._text;
    return std::move(a);
  }

private:
  std::string _text;
};

template <>
struct std::hash<QorString>
{
  // Hashes the same bytes that operator== compares, so equal strings hash alike, as unordered
  // containers require.
  std::size_t operator()(const QorString& s) const noexcept { return std::hash<std::string_view>{}(s.View()); }
};
#pragma GCC visibility pop
