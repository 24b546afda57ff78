#pragma once
// Shared pieces of the legacy tolerancing reader: error contexts, record reads, stacks and small helpers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LegacyModel/LgvProcedural.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

namespace TpsLgv {

// Error context of one routine: opened with its name, closed with the routine's result.
class Context {
 public:
  explicit Context(const char* name);  // 8 or 16 characters
  int32_t Success(int32_t* error);
  // Fails with `code` (4 when 0); `diagnostic` replaces the routine's text.
  int32_t Failure(int32_t* error, int32_t code, const char* diagnostic = nullptr);
  // Fails with a platform code mapped by the reader's rule (1, 2, 3, 7 kept; allocation 36; others 18100).
  int32_t Platform(int32_t* error, int32_t code);
  void Params(std::initializer_list<int32_t> ints);

 private:
  std::string name_;
  bool closed_ = false;
};

// Platform code as the reader reports it: 1, 2, 3, 7 unchanged, 36/198/200 give 36, 0 gives 4, others 18100.
int32_t MapCode(int32_t code);
bool IsAllocation(int32_t code);

// Declares "TOLERANC" before application data is read.
int32_t Declare();

struct ElementType {
  int32_t type = 0, subtype = 0, detail = 0;
};
int32_t TypeOf(const int32_t* model, int32_t element, ElementType& t);
bool IsTtrsType(int32_t type);
bool IsTtrsSubtype(int32_t subtype);  // 1, 3, 4, 20-23

// One record read whole into fixed buffers; a record larger than them fails with 3.
struct Record {
  int32_t exists = 0, ni = 0, ns = 0, nr = 0, nw = 0;
  int32_t ints[16] = {};
  float singles[8] = {};
  double reals[8] = {};
  char words[32 * 8];
  int32_t Int(int i) const { return i < ni && i < 16 ? ints[i] : 0; }
  double Real(int i) const { return i < nr && i < 8 ? reals[i] : 0.0; }
  int Words() const { return nw < 32 ? nw : 32; }
  std::string Word(int i) const { return i < Words() ? std::string(words + i * 8, 8) : std::string(8, ' '); }
};
int32_t ReadRecord(const int32_t* model, int32_t element, int32_t record, Record& r);
int32_t RecordExists(const int32_t* model, int32_t element, int32_t record, int32_t& exists);

// Owning handle of a 4-byte legacy stack; frees it unless released.
class Pile {
 public:
  Pile() = default;
  explicit Pile(int32_t handle) : h_(handle) {}
  Pile(const Pile&) = delete;
  Pile& operator=(const Pile&) = delete;
  ~Pile() { Free(); }
  int32_t Create();
  int32_t Push(int32_t element);
  int32_t Count() const;
  int32_t At(int32_t index) const;  // from 1
  bool Contains(int32_t element) const;
  std::vector<int32_t> Values() const;
  int32_t Handle() const { return h_; }
  int32_t* Adopt() { Free(); return &h_; }
  int32_t Release() { int32_t h = h_; h_ = 0; return h; }
  void Free();

 private:
  int32_t h_ = 0;
};

// Links of one kind (or a range) of an element: targets in link order.
int32_t LinksOfKind(const int32_t* model, int32_t element, int32_t lowest, int32_t highest, std::vector<int32_t>& targets);
// First target of the element's links of `kind`, 0 when none.
int32_t FirstLinkTarget(const int32_t* model, int32_t element, int32_t kind, int32_t& target);
// Satellites of an element in order.
int32_t Satellites(const int32_t* model, int32_t element, std::vector<int32_t>& out);
struct Entry {
  std::string name;
  int32_t record = 0, second = 0, owner = 0;
  bool IsTolerancing() const { return name.compare(0, 12, "TOLERANC.SAT") == 0 && name.size() >= 12; }
};
int32_t ReadEntry(const int32_t* model, int32_t satellite, Entry& e);
// Satellite named "TOLERANC.SAT" of item `record` among the satellites of `owner` (0 when none).
int32_t SatelliteOfRecord(const int32_t* model, int32_t owner, int32_t record, int32_t& satellite);

// Family of an item record number.
int32_t FamilyOf(int32_t record);

void Blank(char* text, int32_t length);

}  // namespace TpsLgv
