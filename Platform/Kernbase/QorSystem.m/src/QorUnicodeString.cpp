/*
 * Holds text as UTF-16 and converts it from and to UTF-8 and wide characters. Input is decoded
 * once into _text, and ill-formed UTF-8 becomes U+FFFD on the way. CastToCharPtr builds a UTF-8
 * copy on demand and caches it in _utf8, so methods that change the text must call Changed() to
 * drop it. Const readers may race to build that cache, but changing a string needs exclusive
 * access. Lengths and positions are UTF-16 units, except where a method speaks of bytes.
 */
#include "Kernbase/QorUnicodeString.h"

#include "Kernbase/QorString.h"
#include "QorNumFormat.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace
{
constexpr char16_t kReplacement = 0xFFFD;

inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes one UTF-8 sequence at p (p < end, *p >= 0x80). Ill-formed input consumes its maximal
// subpart and yields U+FFFD, so every ill-formed subpart is replaced by exactly one U+FFFD.
char32_t DecodeMultiByte(const unsigned char*& p, const unsigned char* end)
{
  unsigned char b0 = *p;
  int len;
  // These limits apply to the second byte, where certain lead bytes allow a narrower range; the
  // loop widens them again for the bytes after it.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  // 0xC0 and 0xC1 could encode just values below 0x80, which is overlong, so they fall through to
  // the invalid branch.
  if (b0 >= 0xC2 && b0 <= 0xDF)
    len = 2, cp = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
  {
    len = 3, cp = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0; // overlong
    else if (b0 == 0xED)
      hi = 0x9F; // surrogates
  }
  else if (b0 >= 0xF0 && b0 <= 0xF4)
  {
    len = 4, cp = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90; // overlong
    else if (b0 == 0xF4)
      hi = 0x8F; // above U+10FFFF
  }
  else
  {
    // A stray continuation byte or an impossible lead byte is used up alone, which guarantees
    // progress.
    ++p;
    return kReplacement;
  }
  ++p;
  for (int k = 1; k < len; ++k)
  {
    // The offending byte is not consumed, since it may start the next character: E2 82 41 gives
    // one U+FFFD followed by 'A'.
    if (p == end || *p < lo || *p > hi)
      return kReplacement;
    // For E2 82 AC, cp goes from 0x2 to 0x82 and then to 0x20AC.
    cp = (cp << 6) | (*p & 0x3F);
    ++p;
    lo = 0x80, hi = 0xBF;
  }
  return cp;
}

inline void PushCodePoint(std::u16string& out, char32_t cp)
{
  if (cp < 0x10000)
    out.push_back(static_cast<char16_t>(cp));
  else
  {
    // U+1F600 leaves 0xF600 here; its upper ten bits 0x3D give D83D and its lower ten bits 0x200
    // give DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Next code point of UTF-16 text at index i (advanced); an unpaired surrogate gives U+FFFD.
inline char32_t NextUtf16(std::u16string_view t, std::size_t& i)
{
  char32_t c = t[i++];
  if (IsHighSurrogate(c))
  {
    // The second unit is consumed just when it completes a pair. D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600, while an unpaired high surrogate leaves the unit behind it for the next
    // call.
    if (i < t.size() && IsLowSurrogate(t[i]))
      return 0x10000 + ((c - 0xD800) << 10) + (t[i++] - 0xDC00);
    return kReplacement;
  }
  if (IsLowSurrogate(c))
    return kReplacement;
  return c;
}

inline int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Number of UTF-8 bytes of UTF-16 text (an unpaired surrogate counts as U+FFFD).
std::size_t Utf8Size(std::u16string_view t)
{
  // AppendUtf16ToUtf8 sizes its buffer by this result, so both must treat units and unpaired
  // surrogates alike.
  std::size_t size = 0;
  for (std::size_t k = 0; k < t.size();)
  {
    if (t[k] < 0x80)
    {
      ++size;
      ++k;
    }
    else
      size += static_cast<std::size_t>(Utf8Length(NextUtf16(t, k)));
  }
  return size;
}

void AppendWide(std::u16string& out, const wchar_t* text, std::size_t count)
{
  out.reserve(out.size() + count);
  for (std::size_t k = 0; k < count; ++k)
  {
    // An element is taken as a full code point, so surrogate values are replaced even if two of
    // them would form a pair.
    char32_t c = static_cast<char32_t>(text[k]);
    if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c))
      c = kReplacement;
    PushCodePoint(out, c);
  }
}

int ClampToInt(std::size_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n); }
} // namespace

namespace QorUtf
{
// Decodes byteCount bytes and appends them to out. It writes through a raw pointer into a buffer
// enlarged beforehand, then cuts the unused tail, which avoids a growth check per character.
void AppendUtf8ToUtf16(std::u16string& out, const char* text, std::size_t byteCount)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + byteCount;
  // Every byte gives at most one code unit (a 4-byte sequence gives two), so byteCount bounds the output.
  std::size_t base = out.size();
  out.resize(base + byteCount);
  char16_t* w = out.data() + base;
  while (p < end)
  {
    if (*p < 0x80)
    {
      *w++ = static_cast<char16_t>(*p++);
      continue;
    }
    char32_t cp = DecodeMultiByte(p, end);
    if (cp < 0x10000)
      *w++ = static_cast<char16_t>(cp);
    else
    {
      cp -= 0x10000;
      *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  std::size_t used = static_cast<std::size_t>(w - out.data());
  out.resize(used);
  // 90 bytes of three-byte characters give 30 units, below the half of 45, so the buffer is
  // shrunk. Short texts are left alone.
  if (byteCount > 64 && used - base < byteCount / 2)
    out.shrink_to_fit(); // mostly multi-byte text: give back the spare room
}

void AppendUtf16ToUtf8(std::string& out, std::u16string_view t)
{
  // Exact size first, so that the text holds no spare capacity.
  std::size_t base = out.size();
  // The loop below writes without bounds checks and relies on this size.
  out.resize(base + Utf8Size(t));
  char* w = out.data() + base;
  std::size_t i = 0;
  while (i < t.size())
  {
    char32_t cp = t[i];
    if (cp < 0x80)
    {
      *w++ = static_cast<char>(cp);
      ++i;
      continue;
    }
    cp = NextUtf16(t, i);
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    if (cp < 0x800)
    {
      *w++ = static_cast<char>(0xC0 | (cp >> 6));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
      *w++ = static_cast<char>(0xE0 | (cp >> 12));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
      *w++ = static_cast<char>(0xF0 | (cp >> 18));
      *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
}
} // namespace QorUtf

QorUnicodeString::QorUnicodeString(const char* utf8)
{
  // Null gives an empty text, as in the other pointer constructors.
  if (utf8)
    QorUtf::AppendUtf8ToUtf16(_text, utf8, std::strlen(utf8));
}

QorUnicodeString::QorUnicodeString(const char* utf8, std::size_t byteCount)
{
  if (utf8)
    QorUtf::AppendUtf8ToUtf16(_text, utf8, byteCount);
}

QorUnicodeString::QorUnicodeString(const char16_t* text)
{
  if (text)
    _text = text;
}

QorUnicodeString::QorUnicodeString(const wchar_t* text)
{
  if (text)
    AppendWide(_text, text, std::wcslen(text));
}

QorUnicodeString::QorUnicodeString(const std::u16string& text) : _text(text) {}
QorUnicodeString::QorUnicodeString(std::u16string&& text) noexcept : _text(std::move(text)) {}
QorUnicodeString::QorUnicodeString(std::u16string_view text) : _text(text) {}

QorUnicodeString::QorUnicodeString(const std::string& utf8)
{
  QorUtf::AppendUtf8ToUtf16(_text, utf8.data(), utf8.size());
}

QorUnicodeString::QorUnicodeString(std::string_view utf8)
{
  QorUtf::AppendUtf8ToUtf16(_text, utf8.data(), utf8.size());
}

QorUnicodeString::QorUnicodeString(const std::wstring& text)
{
  AppendWide(_text, text.data(), text.size());
}

QorUnicodeString::QorUnicodeString(const QorString& text)
{
  QorUtf::AppendUtf8ToUtf16(_text, text.CastToCharPtr(), static_cast<std::size_t>(text.GetLengthInByte()));
}

// Copies the text alone; the copy builds its own UTF-8 form when asked, so two objects do not own
// the same cache.
QorUnicodeString::QorUnicodeString(const QorUnicodeString& other) : _text(other._text) {}

QorUnicodeString::QorUnicodeString(QorUnicodeString&& other) noexcept
  : _text(std::move(other._text)), _utf8(std::exchange(other._utf8, nullptr))
{
  // A moved-from std::u16string has unspecified content. Clearing it makes the source a proper
  // empty string that agrees with its null cache.
  other._text.clear();
}

QorUnicodeString::~QorUnicodeString() { delete _utf8; }

QorUnicodeString& QorUnicodeString::operator=(const QorUnicodeString& other)
{
  if (this != &other)
  {
    _text = other._text;
    Changed();
  }
  return *this;
}

QorUnicodeString& QorUnicodeString::operator=(QorUnicodeString&& other) noexcept
{
  if (this != &other)
  {
    _text = std::move(other._text);
    other._text.clear();
    // The old cache belongs to the replaced text, whereas the one taken from other still matches
    // the text moved in.
    delete _utf8;
    _utf8 = std::exchange(other._utf8, nullptr);
  }
  return *this;
}

QorUnicodeString& QorUnicodeString::operator=(const char* utf8)
{
  _text.clear();
  if (utf8)
    QorUtf::AppendUtf8ToUtf16(_text, utf8, std::strlen(utf8));
  // Dropped after the conversion, so utf8 may be a pointer obtained from this object's own
  // CastToCharPtr().
  Changed();
  return *this;
}

// Goes with each change of _text; otherwise CastToCharPtr would return the old content. Pointers
// handed out earlier by CastToCharPtr become invalid here.
void QorUnicodeString::Changed() noexcept
{
  if (_utf8)
  {
    delete _utf8;
    _utf8 = nullptr;
  }
}

// Returns the cached UTF-8 form, building it on the first call. The string keeps ownership, and
// the pointer holds until the text is changed, moved away or destroyed.
const char* QorUnicodeString::CastToCharPtr() const
{
  std::string* cached = __atomic_load_n(&_utf8, __ATOMIC_ACQUIRE);
  if (cached)
    return cached->c_str();
  // Built outside any lock; two readers racing on a const string keep one result.
  auto* made = new std::string;
  QorUtf::AppendUtf16ToUtf8(*made, _text);
  std::string* expected = nullptr;
  // The first thread to store its result wins. For a loser the exchange puts the winner's pointer
  // in expected, so it deletes its own copy and returns the shared one.
  if (__atomic_compare_exchange_n(&_utf8, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    return made->c_str();
  delete made;
  return expected->c_str();
}

int QorUnicodeString::GetLengthInByte() const
{
  // Counts the UTF-8 bytes without building the converted text; a result above the int range is
  // clamped.
  return ClampToInt(Utf8Size(_text));
}

std::string QorUnicodeString::ToUtf8() const
{
  std::string s;
  QorUtf::AppendUtf16ToUtf8(s, _text);
  return s;
}

std::wstring QorUnicodeString::ToWString() const
{
  std::wstring w;
  w.reserve(_text.size());
  std::size_t i = 0;
  while (i < _text.size())
    w.push_back(static_cast<wchar_t>(NextUtf16(_text, i)));
  return w;
}

wchar_t* QorUnicodeString::ConvertToWChar() const
{
  std::wstring w = ToWString();
  // The caller owns the array and must free it with delete[]; the extra element holds the
  // terminator.
  auto* out = new wchar_t[w.size() + 1];
  std::wmemcpy(out, w.c_str(), w.size() + 1);
  return out;
}

QorUnicodeString& QorUnicodeString::Append(const QorUnicodeString& text)
{
  _text += text._text; // safe when text is *this
  Changed();
  return *this;
}

QorUnicodeString& QorUnicodeString::Append(const char* utf8)
{
  if (utf8 && *utf8)
  {
    QorUtf::AppendUtf8ToUtf16(_text, utf8, std::strlen(utf8));
    // As in the assignment, the cache goes after the bytes were read, because utf8 may point into
    // it.
    Changed();
  }
  return *this;
}

QorUnicodeString& QorUnicodeString::operator+=(char16_t c)
{
  _text.push_back(c);
  Changed();
  return *this;
}

QorUnicodeString operator+(const QorUnicodeString& a, const QorUnicodeString& b)
{
  std::u16string t;
  t.reserve(a._text.size() + b._text.size());
  t += a._text;
  t += b._text;
  return QorUnicodeString(std::move(t));
}

QorUnicodeString operator+(QorUnicodeString&& a, const QorUnicodeString& b)
{
  // Reuses the buffer of the temporary, so a chain of additions need not copy the left part at
  // every step.
  a.Append(b);
  return std::move(a);
}

namespace
{
// Formats into a byte string first and then converts it. The old text is cleared beforehand, so a
// refused format leaves an empty text and -1; success returns the number of UTF-16 units.
int BuildNum(std::u16string& text, const char* format, const QorNumArg& v)
{
  std::string s;
  text.clear();
  if (!QorFormatNum(s, format, v))
    return -1;
  QorUtf::AppendUtf8ToUtf16(text, s.data(), s.size());
  return static_cast<int>(text.size());
}
} // namespace

int QorUnicodeString::BuildFromNum(const char* format, int value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromSigned(value));
}
int QorUnicodeString::BuildFromNum(const char* format, long value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromSigned(value));
}
int QorUnicodeString::BuildFromNum(const char* format, long long value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromSigned(value));
}
int QorUnicodeString::BuildFromNum(const char* format, unsigned int value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromUnsigned(value));
}
int QorUnicodeString::BuildFromNum(const char* format, unsigned long value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromUnsigned(value));
}
int QorUnicodeString::BuildFromNum(const char* format, unsigned long long value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromUnsigned(value));
}
int QorUnicodeString::BuildFromNum(const char* format, double value)
{
  Changed();
  return BuildNum(_text, format, QorNumArg::FromFloat(value));
}

// Returns a position in UTF-16 units or -1. A character above U+FFFF takes two units, so "b"
// behind one such character is found at 2. A negative start counts as 0.
int QorUnicodeString::Search(const QorUnicodeString& sub, int start) const
{
  if (start < 0)
    start = 0;
  if (static_cast<std::size_t>(start) > _text.size())
    return -1;
  std::size_t pos = _text.find(sub._text, static_cast<std::size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int QorUnicodeString::SearchReverse(const QorUnicodeString& sub) const
{
  std::size_t pos = _text.rfind(sub._text);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int QorUnicodeString::ReplaceSubString(const QorUnicodeString& oldText, const QorUnicodeString& newText)
{
  if (oldText._text.empty())
    return 0;
  std::size_t pos = _text.find(oldText._text);
  if (pos == std::u16string::npos)
    return 0;
  std::u16string result;
  result.reserve(_text.size());
  std::size_t from = 0;
  int count = 0;
  std::u16string copyOld, copyNew; // the arguments may be *this
  const std::u16string& pattern = &oldText == this ? (copyOld = oldText._text) : oldText._text;
  // Without aliasing the reference binds directly to the argument and nothing is copied.
  const std::u16string& replacement = &newText == this ? (copyNew = newText._text) : newText._text;
  while (pos != std::u16string::npos)
  {
    result.append(_text, from, pos - from);
    result += replacement;
    // Matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba" and count 1.
    from = pos + pattern.size();
    ++count;
    pos = _text.find(pattern, from);
  }
  result.append(_text, from, std::u16string::npos);
  _text.swap(result);
  Changed();
  return count;
}

void QorUnicodeString::RemoveLastChars(int count)
{
  if (count <= 0)
    return;
  std::size_t n = static_cast<std::size_t>(count);
  // Units are removed, not characters, so a character stored as a surrogate pair needs a count of
  // 2.
  _text.resize(n >= _text.size() ? 0 : _text.size() - n);
  Changed();
}

QorUnicodeString QorUnicodeString::SubString(int position, int length) const
{
  if (position < 0)
    position = 0;
  std::size_t pos = static_cast<std::size_t>(position);
  if (pos >= _text.size() || length == 0)
    return QorUnicodeString();
  // A negative length takes the rest of the text, and one beyond the end is cut by substr.
  std::size_t len = length < 0 ? std::u16string::npos : static_cast<std::size_t>(length);
  return QorUnicodeString(_text.substr(pos, len));
}

std::u16string QorUnicodeString::Release() noexcept
{
  Changed();
  // Hands the buffer to the caller and leaves this string empty and usable.
  return std::exchange(_text, std::u16string());
}

void QorUnicodeString::Clear() noexcept
{
  _text.clear();
  Changed();
}

// Compares by decoding utf8 step by step, without allocating a converted string. Null equals an
// empty text, and ill-formed bytes compare as U+FFFD, just as the constructors would store them.
bool QorUnicodeString::EqualsUtf8(const char* utf8) const noexcept
{
  if (!utf8)
    return _text.empty();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  const unsigned char* end = p + std::strlen(utf8);
  std::size_t i = 0;
  char16_t unit[2];
  while (p < end)
  {
    int n = 1;
    if (*p < 0x80)
      unit[0] = static_cast<char16_t>(*p++);
    else
    {
      char32_t cp = DecodeMultiByte(p, end);
      if (cp < 0x10000)
        unit[0] = static_cast<char16_t>(cp);
      else
      {
        cp -= 0x10000;
        unit[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        unit[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        n = 2;
      }
    }
    // i advances together with k, so a character above U+FFFF must match both of its units.
    for (int k = 0; k < n; ++k, ++i)
      if (i >= _text.size() || _text[i] != unit[k])
        return false;
  }
  // The input is used up here; units left over in _text mean that it was just a prefix.
  return i == _text.size();
}
