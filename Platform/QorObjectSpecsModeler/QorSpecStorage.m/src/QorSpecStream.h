/*
 * Turns integers, doubles and texts into bytes and back. The writer appends to a string it owns,
 * while the reader moves a cursor through a range of bytes it only borrows. No type or name is
 * stored with a value, so reads must follow the same order and encodings as the writes. Malformed
 * input leaves the reader as a thrown Damaged.
 */
#pragma once
// Byte encoding of the document format: little-endian integers, LEB128 varints, and a reader that
// checks every length against the bytes that remain.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QorSpm {

class ByteWriter {
public:
  void U8(uint8_t v) { _b.push_back(char(v)); }
  void U16(uint16_t v)
  {
    for (int i = 0; i < 2; ++i) _b.push_back(char((v >> (8 * i)) & 0xFF));
  }
  void U32(uint32_t v)
  {
    for (int i = 0; i < 4; ++i) _b.push_back(char((v >> (8 * i)) & 0xFF));
  }
  void U64(uint64_t v)
  {
    for (int i = 0; i < 8; ++i) _b.push_back(char((v >> (8 * i)) & 0xFF));
  }
  void Var(uint64_t v)
  {
    // Seven bits per byte, lowest first, the top bit meaning more follow: 300 becomes 0xAC 0x02.
    while (v >= 0x80) {
      _b.push_back(char((v & 0x7F) | 0x80));
      v >>= 7;
    }
    _b.push_back(char(v));
  }
  // Folds the sign into bit 0 so that small negatives stay short: -3 is written as 5, 3 as 6.
  void SVar(int64_t v) { Var((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
  void F64(double d)
  {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    U64(u);
  }
  void Bytes(const void* p, size_t n) { _b.append(static_cast<const char*>(p), n); }
  void Str(const std::string& s)
  {
    Var(s.size());
    _b.append(s);
  }
  std::string& Buffer() { return _b; }
  size_t Size() const { return _b.size(); }

private:
  std::string _b;
};

// Thrown (as a value) by the reader on malformed input; the loader turns it into a user error.
struct Damaged {
  std::string what;
};

class ByteReader {
public:
  // The bytes are not copied: they must outlive the reader and every pointer Take gives.
  ByteReader(const uint8_t* p, size_t n) : _p(p), _end(p + n) {}
  size_t Remaining() const { return size_t(_end - _p); }
  bool AtEnd() const { return _p == _end; }
  uint8_t U8()
  {
    Need(1);
    return *_p++;
  }
  uint16_t U16()
  {
    Need(2);
    uint16_t v = uint16_t(_p[0] | (_p[1] << 8));
    _p += 2;
    return v;
  }
  uint32_t U32()
  {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(_p[i]) << (8 * i);
    _p += 4;
    return v;
  }
  uint64_t U64()
  {
    Need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(_p[i]) << (8 * i);
    _p += 8;
    return v;
  }
  uint64_t Var()
  {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = U8();
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        // The tenth byte has room for bit 63 alone; any higher bit would be lost in the shift.
        if (shift == 63 && (b & 0x7E)) throw Damaged{"an integer overflows"};
        return v;
      }
    }
    throw Damaged{"an integer is too long"};
  }
  uint32_t Var32()
  {
    uint64_t v = Var();
    if (v > 0xFFFFFFFFull) throw Damaged{"an integer is out of range"};
    return uint32_t(v);
  }
  int64_t SVar()
  {
    uint64_t u = Var();
    return int64_t(u >> 1) ^ -int64_t(u & 1);
  }
  double F64()
  {
    uint64_t u = U64();
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // A count of elements of at least minBytes each that the remaining bytes can hold.
  uint32_t Count(size_t minBytes = 1)
  {
    uint64_t n = Var();
    // Dividing avoids the overflow a product could have: with 20 bytes left and 8 per element, 2
    // passes and 3 throws.
    if (minBytes && n > Remaining() / minBytes) throw Damaged{"a count exceeds the bytes that remain"};
    return uint32_t(n);
  }
  std::string Str()
  {
    uint64_t n = Var();
    // Checked before the string is built, so that a damaged length causes no huge allocation.
    if (n > Remaining()) throw Damaged{"a text runs past the end of its record"};
    std::string s(reinterpret_cast<const char*>(_p), size_t(n));
    _p += n;
    return s;
  }
  const uint8_t* Take(size_t n)
  {
    Need(n);
    const uint8_t* r = _p;
    _p += n;
    return r;
  }

private:
  void Need(size_t n)
  {
    // Compares sizes rather than forming _p + n, which could point beyond the buffer.
    if (Remaining() < n) throw Damaged{"a record runs past its end"};
  }
  const uint8_t* _p;
  const uint8_t* _end;
};

}  // namespace QorSpm
