/*
 * Converts identifiers to and from text, and derives a stable one from a class name. Parsing fills
 * a local value and copies it out only after the whole string has matched. The same name gives the
 * same identifier in every process, and a null name hashes like an empty one.
 */
#include "Kernbase/QorBase.h"
#include <cctype>
#include <cstdio>

const IID IID_QorBaseUnknown = QOR_GUID(0x4C1F7A10, 0x3B2E, 0x4D61, 0x9A, 0x0C, 0x51, 0x7E, 0x22, 0xB4, 0x90, 0x01);
const IID IID_IUnknown = QOR_GUID(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
const CLSID CLSID_QorMetaClass = QOR_GUID(0x4C1F7A10, 0x3B2E, 0x4D61, 0x9A, 0x0C, 0x51, 0x7E, 0x22, 0xB4, 0x90, 0x02);

static int HexValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Moves p past the digits it reads. The terminating zero is not a hex digit, so a short string
// stops here and is not overrun.
static bool ReadHex(const char*& p, int digits, uint64_t& v)
{
  v = 0;
  for (int i = 0; i < digits; ++i) {
    int h = HexValue(*p);
    if (h < 0) return false;
    v = (v << 4) | unsigned(h);
    ++p;
  }
  return true;
}

// Accepts the text with or without braces, but an opening brace needs its closing one. Returns 1
// on success; on 0, out is unchanged.
int QorGuidFromString(const char* text, GUID& out)
{
  if (!text) return 0;
  const char* p = text;
  bool brace = *p == '{';
  if (brace) ++p;
  uint64_t v;
  GUID g{};
  if (!ReadHex(p, 8, v) || *p++ != '-') return 0;
  g.Data1 = uint32_t(v);
  if (!ReadHex(p, 4, v) || *p++ != '-') return 0;
  g.Data2 = uint16_t(v);
  if (!ReadHex(p, 4, v) || *p++ != '-') return 0;
  g.Data3 = uint16_t(v);
  for (int i = 0; i < 8; ++i) {
    // The last dash stands between the second and third bytes of Data4.
    if (i == 2 && *p++ != '-') return 0;
    if (!ReadHex(p, 2, v)) return 0;
    g.Data4[i] = uint8_t(v);
  }
  if (brace && *p++ != '}') return 0;
  if (*p) return 0;
  out = g;
  return 1;
}

// The text is 38 characters long, so the terminator fills the 39th byte.
void QorGuidToString(const GUID& id, char out[39])
{
  std::snprintf(out, 39, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                id.Data4[7]);
}

// 128-bit FNV-1a over "class:" + name, shaped as a version-8 (custom) identifier.
GUID QorGuidFromName(const char* name)
{
  unsigned __int128 h = (unsigned __int128)0x6c62272e07bb0142ULL << 64 | 0x62b821756295c58dULL;
  const unsigned __int128 prime = (unsigned __int128)0x0000000001000000ULL << 64 | 0x000000000000013BULL;
  auto mix = [&](unsigned char c) { h ^= c; h *= prime; };
  for (const char* p = "class:"; *p; ++p) mix((unsigned char)*p);
  for (const char* p = name ? name : ""; *p; ++p) mix((unsigned char)*p);
  unsigned char b[16];
  // Takes the most significant byte first, so the result doesn't depend on the host's byte order.
  for (int i = 0; i < 16; ++i) b[i] = (unsigned char)(h >> (8 * (15 - i)));
  // Sets the version digit: 0x3C becomes 0x8C. The next line forces the top two bits to the
  // variant 10, so 0xFF becomes 0xBF.
  b[6] = (b[6] & 0x0F) | 0x80;
  b[8] = (b[8] & 0x3F) | 0x80;
  GUID g{};
  g.Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  g.Data2 = uint16_t(b[4] << 8 | b[5]);
  g.Data3 = uint16_t(b[6] << 8 | b[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
  return g;
}
