/*
 * Turns integers, doubles and strings into a byte form that is the same on every machine, lowest
 * byte first, and hands it to WriteBytes and ReadBytes. The data carries no type marks, so values
 * must be read back in the order and with the types they were written. QorMemoryStream implements
 * the two byte calls on a growing buffer: writes append at the end, while reads move a position of
 * their own.
 */
#include "Kernbase/QorStream.h"

#include "Kernbase/QorUnicodeString.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Shifting makes the result independent of the machine's byte order: 0x01020304 becomes 04 03 02
// 01.
inline void PutLE32(unsigned char* p, uint32_t v)
{
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

inline uint32_t GetLE32(const unsigned char* p)
{
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline bool FitsInt32(long v) { return v >= INT32_MIN && v <= INT32_MAX; }
} // namespace

QorStream::~QorStream() = default;

HRESULT QorStream::WriteLong(long value) { return WriteLong(&value, 1); }

HRESULT QorStream::WriteLong(const long* values, int count)
{
  if (count < 0 || (count > 0 && !values))
    return E_INVALIDARG;
  // Up to 16 values fit here without an allocation.
  unsigned char small[64];
  std::vector<unsigned char> big;
  unsigned char* buf = small;
  std::size_t size = static_cast<std::size_t>(count) * 4;
  if (size > sizeof small)
  {
    big.resize(size);
    buf = big.data();
  }
  for (int k = 0; k < count; ++k)
  {
    // A long can be wider than the four bytes stored. All values are checked before WriteBytes is
    // called, so a refused array leaves nothing in the stream.
    if (!FitsInt32(values[k]))
      return E_INVALIDARG;
    PutLE32(buf + 4 * k, static_cast<uint32_t>(static_cast<int32_t>(values[k])));
  }
  return size ? WriteBytes(buf, size) : S_OK;
}

HRESULT QorStream::ReadLong(long& value) { return ReadLong(&value, 1); }

HRESULT QorStream::ReadLong(long* values, int count)
{
  if (count < 0 || (count > 0 && !values))
    return E_INVALIDARG;
  std::size_t size = static_cast<std::size_t>(count) * 4;
  if (!size)
    return S_OK;
  std::vector<unsigned char> buf(size);
  HRESULT hr = ReadBytes(buf.data(), size);
  if (FAILED(hr))
    return hr;
  // The cast to int32_t brings the sign back: four FF bytes give -1 and not 4294967295.
  for (int k = 0; k < count; ++k)
    values[k] = static_cast<int32_t>(GetLE32(buf.data() + 4 * k));
  return S_OK;
}

HRESULT QorStream::WriteDouble(double value)
{
  uint64_t bits;
  // memcpy takes the bit pattern without converting the number, so ReadDouble restores exactly the
  // same bits.
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char b[8];
  for (int k = 0; k < 8; ++k)
    b[k] = static_cast<unsigned char>(bits >> (8 * k));
  return WriteBytes(b, 8);
}

HRESULT QorStream::ReadDouble(double& value)
{
  unsigned char b[8];
  HRESULT hr = ReadBytes(b, 8);
  if (FAILED(hr))
    return hr;
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k)
    bits |= static_cast<uint64_t>(b[k]) << (8 * k);
  std::memcpy(&value, &bits, sizeof bits);
  return S_OK;
}

HRESULT QorStream::WriteString(const QorUnicodeString& value)
{
  std::string utf8 = value.ToUtf8();
  if (utf8.size() > INT32_MAX)
    return E_INVALIDARG;
  // The count of UTF-8 bytes comes first, with no terminator at the end: "ab" becomes 02 00 00 00
  // 61 62. Count and text go out in a single WriteBytes call.
  std::string data(4, '\0');
  PutLE32(reinterpret_cast<unsigned char*>(data.data()), static_cast<uint32_t>(utf8.size()));
  data += utf8;
  return WriteBytes(data.data(), data.size());
}

HRESULT QorStream::ReadString(QorUnicodeString& value)
{
  unsigned char b[4];
  HRESULT hr = ReadBytes(b, 4);
  if (FAILED(hr))
    return hr;
  uint32_t size = GetLE32(b);
  if (size > INT32_MAX)
    return E_FAIL;
  // Read in pieces so that a corrupt count cannot make one huge allocation before failing.
  std::string utf8;
  char piece[65536];
  for (uint32_t left = size; left > 0;)
  {
    uint32_t n = left < sizeof piece ? left : static_cast<uint32_t>(sizeof piece);
    hr = ReadBytes(piece, n);
    if (FAILED(hr))
      return hr;
    utf8.append(piece, n);
    left -= n;
  }
  // Assigned only after all pieces have arrived, so a failed read leaves `value` unchanged
  // although bytes may already be consumed.
  value = QorUnicodeString(utf8);
  return S_OK;
}

QorMemoryStream::QorMemoryStream(const void* data, std::size_t count)
{
  if (data && count)
  {
    const auto* p = static_cast<const unsigned char*>(data);
    _bytes.assign(p, p + count);
  }
}

HRESULT QorMemoryStream::WriteBytes(const void* data, std::size_t count)
{
  if (!count)
    return S_OK;
  if (!data)
    return E_INVALIDARG;
  const auto* p = static_cast<const unsigned char*>(data);
  _bytes.insert(_bytes.end(), p, p + count);
  return S_OK;
}

HRESULT QorMemoryStream::ReadBytes(void* data, std::size_t count)
{
  if (!count)
    return S_OK;
  if (!data)
    return E_INVALIDARG;
  // The position never passes the end, so the subtraction cannot wrap, whereas adding `count` to
  // the position could. A request beyond the end fails as a whole and does not move the position.
  if (count > _bytes.size() - _read)
    return E_FAIL;
  std::memcpy(data, _bytes.data() + _read, count);
  _read += count;
  return S_OK;
}

HRESULT QorMemoryStream::SetReadPosition(std::size_t position)
{
  // The position just behind the last byte is allowed; a read there fails until more is written.
  if (position > _bytes.size())
    return E_INVALIDARG;
  _read = position;
  return S_OK;
}
