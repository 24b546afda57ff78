#pragma once
// Byte streams. QorStream writes and reads typed values in a fixed byte order, whatever the machine:
// a long is a 32-bit signed little-endian integer, a double an IEEE-754 binary64 little-endian value,
// a string a 32-bit byte count followed by its UTF-8 bytes. Derived streams supply WriteBytes/ReadBytes.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"

#include <cstddef>
#include <vector>

class QorUnicodeString;

class QorStream
{
public:
  virtual ~QorStream();

  // Writes `count` bytes: S_OK or E_FAIL.
  virtual HRESULT WriteBytes(const void* data, std::size_t count) = 0;
  // Reads exactly `count` bytes: S_OK, or E_FAIL when fewer remain (the destination is then untouched).
  virtual HRESULT ReadBytes(void* data, std::size_t count) = 0;

  // E_INVALIDARG (nothing written) when a value does not fit in 32 bits.
  HRESULT WriteLong(long value);
  HRESULT WriteLong(const long* values, int count);
  HRESULT ReadLong(long& value);
  HRESULT ReadLong(long* values, int count);

  HRESULT WriteDouble(double value);
  HRESULT ReadDouble(double& value);

  HRESULT WriteByte(unsigned char value) { return WriteBytes(&value, 1); }
  HRESULT ReadByte(unsigned char& value) { return ReadBytes(&value, 1); }

  HRESULT WriteString(const QorUnicodeString& value);
  // On failure the value is untouched; the bytes already read stay consumed.
  HRESULT ReadString(QorUnicodeString& value);

protected:
  QorStream() = default;
  QorStream(const QorStream&) = default;
  QorStream& operator=(const QorStream&) = default;
};

// A stream over bytes in memory: writes append at the end, reads advance a read position.
class QorMemoryStream : public QorStream
{
public:
  QorMemoryStream() = default;
  // A stream whose content is a copy of the given bytes, read position at the start.
  QorMemoryStream(const void* data, std::size_t count);

  HRESULT WriteBytes(const void* data, std::size_t count) override;
  HRESULT ReadBytes(void* data, std::size_t count) override;

  const unsigned char* GetBuffer() const noexcept { return _bytes.data(); }
  std::size_t GetSize() const noexcept { return _bytes.size(); }
  std::size_t GetReadPosition() const noexcept { return _read; }
  std::size_t GetRemaining() const noexcept { return _bytes.size() - _read; }
  // S_OK, or E_INVALIDARG when the position is beyond the end.
  HRESULT SetReadPosition(std::size_t position);
  void Rewind() noexcept { _read = 0; }
  // Empties the stream.
  void Clear() noexcept
  {
    _bytes.clear();
    _read = 0;
  }

private:
  std::vector<unsigned char> _bytes;
  std::size_t _read = 0;
};
#pragma GCC visibility pop
