#pragma once
// QorUnicodeString: the platform's Unicode string.
//
// Storage is UTF-16 (char16_t code units). 8-bit text is UTF-8 in both directions: construction from
// `const char*` decodes UTF-8 (each ill-formed sequence becomes U+FFFD) and `CastToCharPtr()` encodes
// (an unpaired surrogate becomes U+FFFD). `wchar_t` text is UTF-32.
// Positions are 0-based and counted in UTF-16 code units; order is lexicographic by code unit.
// Construction and destruction use no registry or global state, so constants may be built and destroyed
// by static initialisers in any order.
#pragma GCC visibility push(default)
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class QorString;

class QorUnicodeString
{
public:
  QorUnicodeString() noexcept = default;
  QorUnicodeString(const char* utf8);                  // null gives the empty string
  QorUnicodeString(const char* utf8, std::size_t byteCount);
  QorUnicodeString(const char16_t* text);              // null gives the empty string
  QorUnicodeString(const wchar_t* text);               // UTF-32; null gives the empty string
  QorUnicodeString(const std::u16string& text);
  QorUnicodeString(std::u16string&& text) noexcept;
  QorUnicodeString(std::u16string_view text);
  QorUnicodeString(const std::string& utf8);
  explicit QorUnicodeString(std::string_view utf8);
  QorUnicodeString(const std::wstring& text);
  QorUnicodeString(const QorString& text);
  QorUnicodeString(const QorUnicodeString& other);
  QorUnicodeString(QorUnicodeString&& other) noexcept;
  ~QorUnicodeString();

  QorUnicodeString& operator=(const QorUnicodeString& other);
  QorUnicodeString& operator=(QorUnicodeString&& other) noexcept;
  QorUnicodeString& operator=(const char* utf8);

  // UTF-8 text of the string, owned by the string, valid until the string changes or dies.
  const char* CastToCharPtr() const;

  // Length in UTF-16 code units.
  int GetLengthInChar() const noexcept { return static_cast<int>(_text.size()); }
  // Length of the UTF-8 text in bytes, terminating zero not counted.
  int GetLengthInByte() const;
  int IsEmpty() const noexcept { return _text.empty() ? 1 : 0; }
  int IsNull() const noexcept { return IsEmpty(); }

  // Text as the standard strings.
  const std::u16string& ToU16String() const noexcept { return _text; }
  std::u16string_view View() const noexcept { return _text; }
  std::string ToUtf8() const;
  std::wstring ToWString() const;
  // New wchar_t (UTF-32) text allocated with new[]; the caller frees it with delete[].
  wchar_t* ConvertToWChar() const;

  // Takes the text out with its storage (to be filled and given back by move), leaving the string empty.
  std::u16string Release() noexcept;

  QorUnicodeString& Append(const QorUnicodeString& text);
  QorUnicodeString& Append(const char* utf8);
  QorUnicodeString& operator+=(const QorUnicodeString& text) { return Append(text); }
  QorUnicodeString& operator+=(const char* utf8) { return Append(utf8); }
  QorUnicodeString& operator+=(char16_t c);

  // Replaces the text by `format` applied to `value` with snprintf in the C locale, whatever the
  // process locale ("%g" of 0.25 gives "0.25"). The format holds exactly one conversion; the value is
  // converted to the type that conversion reads ("%g" of an int, "%d" of a double both work). Answers
  // the new length, or -1 with the string emptied when the format is not one numeric conversion.
  int BuildFromNum(const char* format, int value);
  int BuildFromNum(const char* format, long value);
  int BuildFromNum(const char* format, long long value);
  int BuildFromNum(const char* format, unsigned int value);
  int BuildFromNum(const char* format, unsigned long value);
  int BuildFromNum(const char* format, unsigned long long value);
  int BuildFromNum(const char* format, double value);
  // The string made from one number.
  template <class N>
  static QorUnicodeString FromNum(const char* format, N value)
  {
    QorUnicodeString s;
    s.BuildFromNum(format, value);
    return s;
  }

  // 0-based position of the first occurrence of `sub` at or after `start`, or -1.
  int Search(const QorUnicodeString& sub, int start = 0) const;
  // 0-based position of the last occurrence of `sub`, or -1.
  int SearchReverse(const QorUnicodeString& sub) const;
  // Replaces every occurrence of `oldText` (left to right, not overlapping); answers the count.
  int ReplaceSubString(const QorUnicodeString& oldText, const QorUnicodeString& newText);
  // Removes the last `count` code units (all of them when count >= length).
  void RemoveLastChars(int count);
  // `length` code units from `position` (to the end when length < 0); clipped to the string.
  QorUnicodeString SubString(int position, int length = -1) const;
  void Clear() noexcept;

  friend bool operator==(const QorUnicodeString& a, const QorUnicodeString& b) noexcept
  {
    return a._text == b._text;
  }
  friend std::strong_ordering operator<=>(const QorUnicodeString& a, const QorUnicodeString& b) noexcept
  {
    return a._text.compare(b._text) <=> 0;
  }
  // Comparison with UTF-8 text without building a string.
  friend bool operator==(const QorUnicodeString& a, const char* utf8) noexcept { return a.EqualsUtf8(utf8); }

  friend QorUnicodeString operator+(const QorUnicodeString& a, const QorUnicodeString& b);
  friend QorUnicodeString operator+(QorUnicodeString&& a, const QorUnicodeString& b);

private:
  bool EqualsUtf8(const char* utf8) const noexcept;
  void Changed() noexcept;

  std::u16string _text;
  mutable std::string* _utf8 = nullptr; // cache of CastToCharPtr, built on demand
};
QorUnicodeString operator+(const QorUnicodeString& a, const QorUnicodeString& b);
QorUnicodeString operator+(QorUnicodeString&& a, const QorUnicodeString& b);

namespace QorUtf
{
// Conversions used by the strings; ill-formed input becomes U+FFFD.
void AppendUtf8ToUtf16(std::u16string& out, const char* text, std::size_t byteCount);
void AppendUtf16ToUtf8(std::string& out, std::u16string_view text);
} // namespace QorUtf

template <>
struct std::hash<QorUnicodeString>
{
  std::size_t operator()(const QorUnicodeString& s) const noexcept
  {
    return std::hash<std::u16string_view>{}(s.View());
  }
};
#pragma GCC visibility pop
