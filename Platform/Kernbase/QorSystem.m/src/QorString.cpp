/*
 * Keeps a text as bytes in one std::string and offers null-tolerant assignment and appending,
 * number formatting, searching, replacing and cutting. Positions, lengths and results are byte
 * counts, so a multi-byte character spans several positions. The BuildFromNum overloads wrap their
 * value in a QorNumArg and meet in one helper, which hands the text to QorFormatNum. Searches
 * answer -1 when nothing is found.
 */
#include "Kernbase/QorString.h"

#include "QorNumFormat.h"

#include <cstring>

QorString::QorString(const char* text)
{
  if (text)
    _text = text;
}

QorString::QorString(const char* text, std::size_t byteCount)
{
  if (text)
    _text.assign(text, byteCount);
}

QorString& QorString::operator=(const char* text)
{
  if (text)
    _text = text;
  else
    _text.clear();
  return *this;
}

QorString& QorString::Append(const char* text)
{
  if (text)
    _text += text;
  return *this;
}

namespace
{
int BuildNum(std::string& text, const char* format, const QorNumArg& v)
{
  if (!QorFormatNum(text, format, v))
    return -1;
  // The result is the byte size of the whole text after formatting; -1 is kept for a refused
  // format.
  return static_cast<int>(text.size());
}
} // namespace

int QorString::BuildFromNum(const char* format, int value) { return BuildNum(_text, format, QorNumArg::FromSigned(value)); }
int QorString::BuildFromNum(const char* format, long value) { return BuildNum(_text, format, QorNumArg::FromSigned(value)); }
int QorString::BuildFromNum(const char* format, long long value)
{
  return BuildNum(_text, format, QorNumArg::FromSigned(value));
}
int QorString::BuildFromNum(const char* format, unsigned int value)
{
  return BuildNum(_text, format, QorNumArg::FromUnsigned(value));
}
int QorString::BuildFromNum(const char* format, unsigned long value)
{
  return BuildNum(_text, format, QorNumArg::FromUnsigned(value));
}
int QorString::BuildFromNum(const char* format, unsigned long long value)
{
  return BuildNum(_text, format, QorNumArg::FromUnsigned(value));
}
int QorString::BuildFromNum(const char* format, double value) { return BuildNum(_text, format, QorNumArg::FromFloat(value)); }

int QorString::Search(const QorString& sub, int start) const
{
  if (start < 0)
    start = 0;
  // A start equal to the size is still accepted, so searching "abc" for an empty text from 3 gives
  // 3, while 4 gives -1.
  if (static_cast<std::size_t>(start) > _text.size())
    return -1;
  std::size_t pos = _text.find(sub._text, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int QorString::SearchReverse(const QorString& sub) const
{
  std::size_t pos = _text.rfind(sub._text);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int QorString::ReplaceSubString(const QorString& oldText, const QorString& newText)
{
  if (oldText._text.empty())
    return 0;
  std::size_t pos = _text.find(oldText._text);
  if (pos == std::string::npos)
    return 0;
  std::string copyOld, copyNew; // the arguments may be *this
  const std::string& pattern = &oldText == this ? (copyOld = oldText._text) : oldText._text;
  const std::string& replacement = &newText == this ? (copyNew = newText._text) : newText._text;
  std::string result;
  result.reserve(_text.size());
  std::size_t from = 0;
  int count = 0;
  while (pos != std::string::npos)
  {
    // Scanning goes on in the old text behind the match, so inserted text is not searched again:
    // "a-b" with "-" replaced by "--" gives "a--b" and count 1.
    result.append(_text, from, pos - from);
    result += replacement;
    from = pos + pattern.size();
    ++count;
    pos = _text.find(pattern, from);
  }
  result.append(_text, from, std::string::npos);
  _text.swap(result);
  return count;
}

void QorString::RemoveLastChars(int count)
{
  if (count <= 0)
    return;
  std::size_t n = static_cast<std::size_t>(count);
  // Comparing before subtracting keeps the unsigned difference from wrapping; removing 5 bytes
  // from "abc" leaves an empty text.
  _text.resize(n >= _text.size() ? 0 : _text.size() - n);
}

QorString QorString::SubString(int position, int length) const
{
  if (position < 0)
    position = 0;
  std::size_t pos = static_cast<std::size_t>(position);
  if (pos >= _text.size() || length == 0)
    return QorString();
  // A negative length means up to the end, and substr cuts a length that is too large: on
  // "abcdef", (2, -1) gives "cdef" and (4, 10) gives "ef".
  std::size_t len = length < 0 ? std::string::npos : static_cast<std::size_t>(length);
  return QorString(_text.substr(pos, len));
}
