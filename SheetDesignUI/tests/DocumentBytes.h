#pragma once
// Saved document files changed as an attacker changes them: one string of the string table renamed, stored values
// changed, or an object's attribute given to another object, and the header's body length and checksums made right
// again so that the file still reads (docs/document-format.md).
#include "Kernbase/QorCrc32.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QorTestDocument {
constexpr size_t HeaderSize = 40;

inline bool IsDocument(const std::string& iBytes)
{
  return iBytes.size() >= HeaderSize && !std::memcmp(iBytes.data(), "\x89QORDOC\n", 8);
}

inline void PutLittle(std::string& ioBytes, size_t iAt, uint64_t iValue, int iSize)
{
  for (int i = 0; i < iSize; ++i) ioBytes[iAt + size_t(i)] = char(uint8_t(iValue >> (8 * i)));
}

// The body length, the body's CRC and the header's CRC of a document file, from its bytes.
inline void FixChecksums(std::string& ioBytes)
{
  if (!IsDocument(ioBytes)) return;
  const size_t body = ioBytes.size() - HeaderSize;
  PutLittle(ioBytes, 16, body, 8);
  PutLittle(ioBytes, 24, QorCrc32(ioBytes.data() + HeaderSize, body), 4);
  PutLittle(ioBytes, 36, QorCrc32(ioBytes.data(), 36), 4);
}

// An unsigned LEB128 at ioAt (moved past it); false past the end.
inline bool ReadVar(const std::string& iBytes, size_t& ioAt, uint64_t& oValue)
{
  oValue = 0;
  for (int shift = 0; shift < 64 && ioAt < iBytes.size(); shift += 7) {
    const uint8_t c = uint8_t(iBytes[ioAt++]);
    oValue |= uint64_t(c & 0x7f) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

inline std::string Var(uint64_t iValue)
{
  std::string v;
  do {
    uint8_t c = iValue & 0x7f;
    iValue >>= 7;
    v += char(iValue ? c | 0x80 : c);
  } while (iValue);
  return v;
}

// Renames the string iFrom of the string table (the second record) to iTo, checksums made right; false
// when the file has no such string.
inline bool RenameString(std::string& ioBytes, const std::string& iFrom, const std::string& iTo)
{
  if (!IsDocument(ioBytes)) return false;
  size_t at = HeaderSize;
  uint64_t length = 0;
  // The first record (the document's type and name), then the string table.
  if (!ReadVar(ioBytes, ++at, length) || (at += length) >= ioBytes.size() || ioBytes[at] != 2) return false;
  const size_t record = at;
  if (!ReadVar(ioBytes, ++at, length) || at + length > ioBytes.size()) return false;
  const size_t end = at + length;
  uint64_t count = 0;
  if (!ReadVar(ioBytes, at, count)) return false;
  std::string table = Var(count);
  bool found = false;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t size = 0;
    if (!ReadVar(ioBytes, at, size) || at + size > end) return false;
    std::string s = ioBytes.substr(at, size);
    at += size;
    if (s == iFrom && !found) {
      s = iTo;
      found = true;
    }
    table += Var(s.size()) + s;
  }
  if (!found) return false;
  ioBytes = ioBytes.substr(0, record) + char(2) + Var(table.size()) + table + ioBytes.substr(end);
  FixChecksums(ioBytes);
  return true;
}

// The records of a document's body: where the record starts (its tag), its tag, and where its payload starts and
// ends.
struct Record {
  size_t head;
  uint8_t tag;
  size_t begin, end;
};
inline bool Records(const std::string& iBytes, std::vector<Record>& oRecords)
{
  if (!IsDocument(iBytes)) return false;
  for (size_t at = HeaderSize; at < iBytes.size();) {
    const size_t head = at;
    const uint8_t tag = uint8_t(iBytes[at++]);
    uint64_t length = 0;
    if (!ReadVar(iBytes, at, length) || length > iBytes.size() - at) return false;
    oRecords.push_back({head, tag, at, at + size_t(length)});
    at += size_t(length);
  }
  return true;
}

// An object reference: (container, tag) of an object of this file, (-1, -1) for any other form.
using ObjectKey = std::pair<int64_t, int64_t>;
inline bool ReadReference(const std::string& iBytes, size_t& ioAt, ObjectKey* oKey = nullptr)
{
  if (ioAt >= iBytes.size()) return false;
  const uint8_t form = uint8_t(iBytes[ioAt++]);
  const int counts[] = {0, 2, 3, 3, 1};
  if (form > 4) return false;
  uint64_t v[3] = {0, 0, 0};
  for (int i = 0; i < counts[form]; ++i)
    if (!ReadVar(iBytes, ioAt, v[i])) return false;
  if (oKey) *oKey = form == 1 ? ObjectKey(int64_t(v[0]), int64_t(v[1])) : ObjectKey(-1, -1);
  return true;
}

// A value of the VALUES record (its type byte first), its object reference in oKey when it holds one.
inline bool ReadValue(const std::string& iBytes, size_t& ioAt, ObjectKey* oKey = nullptr)
{
  if (ioAt >= iBytes.size()) return false;
  const uint8_t type = uint8_t(iBytes[ioAt++]);
  uint64_t v = 0;
  switch (type) {
    case 0: return true;
    case 1: return ReadVar(iBytes, ioAt, v);
    case 2: ioAt += 8; return ioAt <= iBytes.size();
    case 3:
    case 5: ioAt += 1; return ioAt <= iBytes.size();
    case 4:
      if (!ReadVar(iBytes, ioAt, v) || v > iBytes.size() - ioAt) return false;
      ioAt += size_t(v);
      return true;
    case 6:
    case 7: return ReadReference(iBytes, ioAt, oKey);
    case 8:
      for (int i = 0; i < 2; ++i) {
        if (!ReadVar(iBytes, ioAt, v) || v > iBytes.size() - ioAt) return false;
        ioAt += size_t(v);
      }
      return true;
    case 9: return ReadVar(iBytes, ioAt, v) && ReadVar(iBytes, ioAt, v) && ReadVar(iBytes, ioAt, v);
    default: return false;
  }
}

// What the OBJECT and VALUES records of a document say: each object's name and attributes' names and kinds,
// and where each attribute's value (after its link) lies.
struct Objects {
  struct Attribute {
    std::string name;
    uint8_t kind = 0;
    size_t begin = 0, end = 0;          // the value with its link, in the file
    size_t declBegin = 0, declEnd = 0;  // its declaration in the OBJECT record
    ObjectKey held{-1, -1};             // the object a single value holds
  };
  struct Object {
    std::string name;
    std::vector<Attribute> attributes;
    size_t record = 0;        // index of its VALUES record
    size_t objectRecord = 0;  // index of its OBJECT record
    size_t declCount = 0, valueCount = 0;  // where the attribute counts of both records lie
  };
  std::vector<Record> records;
  std::map<ObjectKey, Object> objects;

  bool Read(const std::string& iBytes)
  {
    if (!Records(iBytes, records) || records.size() < 2 || records[1].tag != 2) return false;
    std::vector<std::string> strings;
    size_t at = records[1].begin;
    uint64_t count = 0, v = 0;
    if (!ReadVar(iBytes, at, count)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      if (!ReadVar(iBytes, at, v) || v > records[1].end - at) return false;
      strings.push_back(iBytes.substr(at, size_t(v)));
      at += size_t(v);
    }
    auto text = [&](size_t& ioAt, std::string& oText) {
      uint64_t index = 0;
      if (!ReadVar(iBytes, ioAt, index) || index >= strings.size()) return false;
      oText = strings[size_t(index)];
      return true;
    };
    for (size_t r = 0; r < records.size(); ++r) {
      at = records[r].begin;
      uint64_t container = 0, tag = 0;
      std::string ignored;
      if (records[r].tag == 4) {
        Object o;
        if (!ReadVar(iBytes, at, container) || !ReadVar(iBytes, at, tag) || at >= iBytes.size()) return false;
        const uint8_t role = uint8_t(iBytes[at++]);
        if (!text(at, o.name)) return false;
        if (role == 0) {
          if (!text(at, ignored) || !text(at, ignored) || !ReadReference(iBytes, at) || !ReadVar(iBytes, at, v)) return false;
          if (!ReadVar(iBytes, at, count)) return false;
          for (uint64_t i = 0; i < count; ++i, ++at)
            if (!text(at, ignored)) return false;
        } else if (role == 1) {
          if (!ReadReference(iBytes, at) || !ReadReference(iBytes, at) || !ReadVar(iBytes, at, v)) return false;
        } else if (!text(at, ignored) || !text(at, ignored) || !ReadVar(iBytes, at, v)) {
          return false;
        }
        o.objectRecord = r;
        o.declCount = at;
        if (!ReadVar(iBytes, at, count)) return false;
        for (uint64_t i = 0; i < count; ++i) {
          Attribute a;
          a.declBegin = at;
          if (!text(at, a.name) || at + 4 > iBytes.size()) return false;
          a.kind = uint8_t(iBytes[at]);
          at += 4;
          if (!ReadVar(iBytes, at, v) || !ReadVar(iBytes, at, v)) return false;
          a.declEnd = at;
          o.attributes.push_back(a);
        }
        objects[ObjectKey(int64_t(container), int64_t(tag))] = std::move(o);
      } else if (records[r].tag == 5) {
        if (!ReadVar(iBytes, at, container) || !ReadVar(iBytes, at, tag)) return false;
        const size_t valueCount = at;
        if (!ReadVar(iBytes, at, count)) return false;
        auto o = objects.find(ObjectKey(int64_t(container), int64_t(tag)));
        if (o == objects.end() || count != o->second.attributes.size()) return false;
        o->second.record = r;
        o->second.valueCount = valueCount;
        for (Attribute& a : o->second.attributes) {
          if (at >= iBytes.size()) return false;
          a.begin = at;
          if (iBytes[at++] && (!ReadReference(iBytes, at) || !ReadVar(iBytes, at, v))) return false;
          if (a.kind == 25) {
            if (!ReadVar(iBytes, at, count)) return false;
            for (uint64_t i = 0; i < count; ++i)
              if (!ReadValue(iBytes, at)) return false;
          } else if (!ReadValue(iBytes, at, &a.held)) {
            return false;
          }
          a.end = at;
        }
      }
    }
    return true;
  }
  const Object* Named(const std::string& iName) const
  {
    for (const auto& [key, o] : objects)
      if (o.name == iName) return &o;
    return nullptr;
  }
  static const Attribute* Find(const Object* iObject, const std::string& iName)
  {
    if (iObject)
      for (const Attribute& a : iObject->attributes)
        if (a.name == iName) return &a;
    return nullptr;
  }
};

// Sets the value of the attribute iAttribute of the object that the attribute iHolding of the object named iOwner
// holds (stored as its own, not linked) to iValue, a value as the VALUES record writes it (its type byte first;
// "\0": none), checksums made right; false when there is none or when iKind is not 0 and not the attribute's kind.
inline bool SetHeldValue(std::string& ioBytes, const std::string& iOwner, const std::string& iHolding,
                         const std::string& iAttribute, const std::string& iValue, uint8_t iKind = 0)
{
  Objects objects;
  if (!objects.Read(ioBytes)) return false;
  const Objects::Attribute* holding = Objects::Find(objects.Named(iOwner), iHolding);
  const auto held = holding ? objects.objects.find(holding->held) : objects.objects.end();
  if (held == objects.objects.end()) return false;
  const Objects::Attribute* a = Objects::Find(&held->second, iAttribute);
  if (!a || (iKind && a->kind != iKind)) return false;
  const Record& r = objects.records[held->second.record];
  const std::string payload =
      ioBytes.substr(r.begin, a->begin - r.begin) + char(0) + iValue + ioBytes.substr(a->end, r.end - a->end);
  ioBytes = ioBytes.substr(0, r.head) + char(r.tag) + Var(payload.size()) + payload + ioBytes.substr(r.end);
  FixChecksums(ioBytes);
  return true;
}

// Sets to iValue the integer attribute iAttribute of the object that the attribute iHolding of the object named
// iOwner holds (its value stored as its own, not linked), checksums made right; false when there is none.
inline bool SetHeldInteger(std::string& ioBytes, const std::string& iOwner, const std::string& iHolding,
                           const std::string& iAttribute, int64_t iValue)
{
  // An integer: its zigzag form.
  return SetHeldValue(ioBytes, iOwner, iHolding, iAttribute,
                      char(1) + Var(iValue < 0 ? 2 * uint64_t(-iValue) - 1 : 2 * uint64_t(iValue)), 28);
}

// The type name and bytes of the binary attribute iAttribute of the object that the attribute iHolding of the
// object named iOwner holds (stored as its own, not linked); false when there is none.
inline bool HeldBinary(const std::string& iBytes, const std::string& iOwner, const std::string& iHolding,
                       const std::string& iAttribute, std::string& oType, std::string& oValue)
{
  Objects objects;
  if (!objects.Read(iBytes)) return false;
  const Objects::Attribute* holding = Objects::Find(objects.Named(iOwner), iHolding);
  const auto held = holding ? objects.objects.find(holding->held) : objects.objects.end();
  const Objects::Attribute* a = held != objects.objects.end() ? Objects::Find(&held->second, iAttribute) : nullptr;
  if (!a || a->end - a->begin < 2 || iBytes[a->begin] != 0 || iBytes[a->begin + 1] != 8) return false;
  size_t at = a->begin + 2;
  uint64_t size = 0;
  if (!ReadVar(iBytes, at, size) || size > a->end - at) return false;
  oType = iBytes.substr(at, size_t(size));
  at += size_t(size);
  if (!ReadVar(iBytes, at, size) || at + size != a->end) return false;
  oValue = iBytes.substr(at, size_t(size));
  return true;
}

// A binary value of the VALUES record: its type name and its bytes.
inline std::string BinaryValue(const std::string& iType, const std::string& iBytes)
{
  return char(8) + Var(iType.size()) + iType + Var(iBytes.size()) + iBytes;
}

// Changes the first character of every unlinked text value of the attributes named iAttribute to iTo (the
// file's lengths unchanged), checksums made right; answers how many were changed.
inline int SetFirstCharacterOfTexts(std::string& ioBytes, const std::string& iAttribute, char iTo)
{
  Objects objects;
  if (!objects.Read(ioBytes)) return 0;
  int changed = 0;
  for (const auto& [key, o] : objects.objects)
    for (const Objects::Attribute& a : o.attributes) {
      // Not linked, a text: its byte count, then its bytes.
      size_t at = a.begin;
      uint64_t size = 0;
      if (a.name != iAttribute || a.kind != 3 || ioBytes[at] != 0 || ioBytes[at + 1] != 4) continue;
      at += 2;
      if (!ReadVar(ioBytes, at, size) || size == 0 || at + size > a.end) continue;
      ioBytes[at] = iTo;
      ++changed;
    }
  FixChecksums(ioBytes);
  return changed;
}

// Sets every value of the attributes named iAttribute stored as their object's own (not linked) to iValue, a value
// as the VALUES record writes it ("\0": none), checksums made right; answers how many were changed.
inline int SetEveryValue(std::string& ioBytes, const std::string& iAttribute, const std::string& iValue)
{
  const std::string value = char(0) + iValue;
  for (int changed = 0;; ++changed) {
    Objects objects;
    if (!objects.Read(ioBytes)) return changed;
    const Objects::Attribute* found = nullptr;
    const Record* record = nullptr;
    for (const auto& [key, o] : objects.objects)
      for (const Objects::Attribute& a : o.attributes)
        if (!found && a.name == iAttribute && ioBytes[a.begin] == 0 &&
            ioBytes.compare(a.begin, a.end - a.begin, value) != 0)
          found = &a, record = &objects.records[o.record];
    if (!found) return changed;
    const std::string payload = ioBytes.substr(record->begin, found->begin - record->begin) + value +
                                ioBytes.substr(found->end, record->end - found->end);
    ioBytes = ioBytes.substr(0, record->head) + char(record->tag) + Var(payload.size()) + payload +
              ioBytes.substr(record->end);
    FixChecksums(ioBytes);
  }
}

// Gives the object named iTo the attribute iAttribute of the object that the attribute iHolding of the object named
// iOwner holds, its declaration and its value (stored as its own, not linked) as they stand, added after its
// attributes; checksums made right. False when there is none, or when iTo has such an attribute.
inline bool CopyHeldAttribute(std::string& ioBytes, const std::string& iOwner, const std::string& iHolding,
                              const std::string& iAttribute, const std::string& iTo)
{
  Objects objects;
  if (!objects.Read(ioBytes)) return false;
  const Objects::Attribute* holding = Objects::Find(objects.Named(iOwner), iHolding);
  const auto held = holding ? objects.objects.find(holding->held) : objects.objects.end();
  const Objects::Attribute* from = held != objects.objects.end() ? Objects::Find(&held->second, iAttribute) : nullptr;
  const Objects::Object* to = objects.Named(iTo);
  if (!from || !to || Objects::Find(to, iAttribute) || ioBytes[from->begin] != 0) return false;
  const std::string value = ioBytes.substr(from->begin, from->end - from->begin);
  const std::string declaration = ioBytes.substr(from->declBegin, from->declEnd - from->declBegin);
  // The later record first, so that the earlier one's positions hold.
  const Record &objectRecord = objects.records[to->objectRecord], &valueRecord = objects.records[to->record];
  const auto grown = [&](const Record& iRecord, size_t iCountAt, const std::string& iAppended) {
    size_t at = iCountAt;
    uint64_t count = 0;
    ReadVar(ioBytes, at, count);
    const std::string payload = ioBytes.substr(iRecord.begin, iCountAt - iRecord.begin) + Var(count + 1) +
                                ioBytes.substr(at, iRecord.end - at) + iAppended;
    ioBytes = ioBytes.substr(0, iRecord.head) + char(iRecord.tag) + Var(payload.size()) + payload +
              ioBytes.substr(iRecord.end);
  };
  grown(valueRecord, to->valueCount, value);
  grown(objectRecord, to->declCount, declaration);
  FixChecksums(ioBytes);
  return true;
}

// The format version of a document file's header set, checksums made right.
inline void SetFormatVersion(std::string& ioBytes, uint16_t iMajor, uint16_t iMinor)
{
  if (!IsDocument(ioBytes)) return;
  PutLittle(ioBytes, 8, iMajor, 2);
  PutLittle(ioBytes, 10, iMinor, 2);
  FixChecksums(ioBytes);
}
}  // namespace QorTestDocument
