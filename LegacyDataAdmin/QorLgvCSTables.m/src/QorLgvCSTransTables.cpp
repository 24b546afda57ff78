// Process-wide cache of translation tables and the derivation of one table kind from the other.
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include <cstring>

// Keeps translation tables in a fixed process-wide array whose entries hold a forward table (code
// to character), an inverse one (character to code) and a bit map of assigned codes. Callers look
// a name up first, then add a table with index -1 for a new entry or with the found index to
// complete an existing one. The two Build functions derive one direction from the other in buffers
// supplied by the caller and leave the cache alone.
QorLgvCSTransTableStruct QorLgvCSTransTables::_LgvCSTransTables[QorLgvCSTransTables::MaxTables] = {};
int QorLgvCSTransTables::_LgvCSTransTablesNumber = 0;

namespace {
// Frees the cache when the library unloads.
QorLgvCSTransTables CacheOwner;

// Eight codes share a byte, lowest bit first: code 10 is bit 2 of byte 1.
bool IsSet(const unsigned char* bits, int code) { return (bits[code >> 3] >> (code & 7)) & 1; }
void Set(unsigned char* bits, int code) { bits[code >> 3] |= static_cast<unsigned char>(1u << (code & 7)); }

// Index of a new entry named after a copy of fileName, or -1 when the cache is full.
int NewEntry(const char* fileName)
{
  int& count = QorLgvCSTransTables::_LgvCSTransTablesNumber;
  if (count >= QorLgvCSTransTables::MaxTables) return -1;
  QorLgvCSTransTableStruct& e = QorLgvCSTransTables::_LgvCSTransTables[count];
  e = QorLgvCSTransTableStruct{};
  std::size_t n = std::strlen(fileName);
  e.FileName = new char[n + 1];
  std::memcpy(e.FileName, fileName, n + 1);
  // The count goes up only once the name is copied, so an allocation that throws leaves no
  // half-made entry counted.
  return count++;
}

// The first bit map given to an entry stays; later ones are ignored. It is copied, so the caller
// keeps its own buffer, which must hold QorLgvCSAssignedBytes bytes.
void KeepAssigned(QorLgvCSTransTableStruct& e, const unsigned char* assigned)
{
  if (!assigned || e.Assigned) return;
  e.Assigned = new unsigned char[QorLgvCSAssignedBytes];
  std::memcpy(e.Assigned, assigned, QorLgvCSAssignedBytes);
}

bool ValidIndex(int cacheIndex)
{
  return cacheIndex == -1 || (cacheIndex >= 0 && cacheIndex < QorLgvCSTransTables::_LgvCSTransTablesNumber);
}
} // namespace

// Takes ownership of table, which must come from new[], even when it returns -1, so the caller
// must not free it afterwards. With -1 as index no search for an existing name is made; with a
// real index fileName must be non-null but is not compared.
int QorLgvCSTransTables::AddTransTable(char16_t* table, int size, const char* fileName, int cacheIndex,
                                       const unsigned char* assigned)
{
  if (!table || size <= 0 || !fileName || !ValidIndex(cacheIndex)) {
    delete[] table;
    return -1;
  }
  int index = cacheIndex == -1 ? NewEntry(fileName) : cacheIndex;
  if (index < 0) {
    delete[] table;
    return -1;
  }
  QorLgvCSTransTableStruct& e = _LgvCSTransTables[index];
  // Adding the same pointer again must not free it. A different table replaces the old one, and
  // pointers to that one handed out earlier become invalid.
  if (e.Table != table) delete[] e.Table;
  e.Table = table;
  e.TableSize = size;
  KeepAssigned(e, assigned);
  return index;
}

// Same ownership rules as AddTransTable; the forward table of the entry is not touched.
int QorLgvCSTransTables::AddTransTableInvers(QorLgvCSCode* table, int size, const char* fileName, int cacheIndex,
                                             const unsigned char* assigned)
{
  if (!table || size <= 0 || !fileName || !ValidIndex(cacheIndex)) {
    delete[] table;
    return -1;
  }
  int index = cacheIndex == -1 ? NewEntry(fileName) : cacheIndex;
  if (index < 0) {
    delete[] table;
    return -1;
  }
  QorLgvCSTransTableStruct& e = _LgvCSTransTables[index];
  if (e.TableInvers != table) delete[] e.TableInvers;
  e.TableInvers = table;
  e.TableInversSize = size;
  KeepAssigned(e, assigned);
  return index;
}

// The tables returned still belong to the cache. A found entry may have only one of them, the
// other being null with size 0, so test the pointers as well as the index.
int QorLgvCSTransTables::IsExistTransTableFileName(const char* fileName, char16_t*& table, int& size,
                                                   QorLgvCSCode*& tableInvers, int& inversSize)
{
  table = nullptr;
  size = 0;
  tableInvers = nullptr;
  inversSize = 0;
  if (!fileName) return -1;
  for (int k = 0; k < _LgvCSTransTablesNumber; ++k) {
    const QorLgvCSTransTableStruct& e = _LgvCSTransTables[k];
    if (e.FileName && std::strcmp(e.FileName, fileName) == 0) {
      table = e.Table;
      size = e.Table ? e.TableSize : 0;
      tableInvers = e.TableInvers;
      inversSize = e.TableInvers ? e.TableInversSize : 0;
      return k;
    }
  }
  return -1;
}

int QorLgvCSTransTables::BuildTableFromTableInvers(const QorLgvCSCode* tableInvers, int inversSize, char16_t* table,
                                                   int size, unsigned char* assigned)
{
  if (!tableInvers || !table || inversSize < 0 || size <= 0 || inversSize > QorLgvCSInverseSize) return -1;
  // Check first so that a refused inverse table leaves the forward table untouched.
  for (int u = 0; u < inversSize; ++u)
    if (tableInvers[u].IsAssigned() && tableInvers[u].Code() >= size) return -1;
  // Codes that no character maps to keep what the caller put in table, so fill it beforehand. If
  // two characters share a code, the higher one wins.
  for (int u = 0; u < inversSize; ++u) {
    if (!tableInvers[u].IsAssigned()) continue;
    int code = tableInvers[u].Code();
    table[code] = static_cast<char16_t>(u);
    if (assigned) Set(assigned, code);
  }
  return 0;
}

// The caller must fill tableInvers with "no code" first, because entries without a character are
// left alone and old contents affect which code is kept.
int QorLgvCSTransTables::BuildTableInversFromTable(const char16_t* table, int size, QorLgvCSCode* tableInvers,
                                                   int inversSize, const unsigned char* assigned)
{
  if (!table || !tableInvers || size < 0 || size > QorLgvCSDoubleByteSize || inversSize <= 0) return -1;
  // With a bit map, a code truly mapped to the QorLgvCSUnassigned value still counts as assigned;
  // without one it cannot be told from a gap.
  auto isAssigned = [&](int code) { return assigned ? IsSet(assigned, code) : table[code] != QorLgvCSUnassigned; };
  // Checked before any write, so a refused table leaves tableInvers unchanged.
  for (int code = 0; code < size; ++code)
    if (isAssigned(code) && table[code] >= inversSize) return -1;
  for (int code = 0; code < size; ++code) {
    if (!isAssigned(code)) continue;
    QorLgvCSCode& e = tableInvers[table[code]];
    // Codes come in ascending order. If 0x41 and 0x8260 share a character, 0x41 stays; between two
    // codes of the same kind the later one wins.
    bool single = code < 256;
    // A single-byte code keeps its place against a later double-byte one.
    if (!single && e.IsAssigned() && e.High == 0) continue;
    e = QorLgvCSCode{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)};
  }
  return 0;
}

// Frees the shared static cache, not data of one object, so destroying any instance empties it for
// everyone.
QorLgvCSTransTables::~QorLgvCSTransTables()
{
  for (int k = 0; k < _LgvCSTransTablesNumber; ++k) {
    QorLgvCSTransTableStruct& e = _LgvCSTransTables[k];
    delete[] e.Table;
    delete[] e.TableInvers;
    delete[] e.FileName;
    delete[] e.Assigned;
    // Cleared entries and a zero count leave a second destructor run nothing to free.
    e = QorLgvCSTransTableStruct{};
  }
  _LgvCSTransTablesNumber = 0;
}
