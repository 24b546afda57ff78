// Fuzz target: bytes of a stored body, or "QORBTAB\n" and the payload of a table of bodies. The body's
// checksum is recomputed, the payload sealed into a table (deflated, checksum made), so that mutations reach
// the reader; a body or table the reader accepts must be written and read back.
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorOcct.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void TableInput(const std::vector<unsigned char>& payload)
{
  const std::vector<unsigned char> bytes = QorSealBodyTable(payload);
  std::string reason;
  const bool checked = QorBodyTable::Check(bytes.data(), bytes.size(), &reason);
  std::unique_ptr<QorBodyTable> t = QorBodyTable::Read(bytes.data(), bytes.size(), &reason);
  // What the reader accepts, the check accepts (the check stands for the reader when a document is opened).
  if (t && !checked) std::abort();
  if (!t) return;
  QorGeoFactory_var f = new QorGeoFactory;
  f->Release();
  QorBodyTableWriter w;
  std::vector<QorBody*> made;
  for (int i = 0; i < t->GetBodyCount(); ++i) {
    QorBody* b = t->MakeBody(f, i);
    if (!b) std::abort();
    made.push_back(b);
    w.AddBody(b);
  }
  for (int s = 0; s < t->GetLabelSetCount(); ++s) {
    QorCellLabels labels;
    QorBody* b = made[static_cast<size_t>(t->GetLabelBody(s))];
    if (!t->GetLabels(s, b, labels)) std::abort();
    w.AddLabels(b, labels);
  }
  std::vector<unsigned char> again;
  if (w.Write(again) && !QorBodyTable::Read(again.data(), again.size())) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  if (size >= 8 && std::memcmp(data, "QORBTAB\n", 8) == 0) {
    TableInput(std::vector<unsigned char>(data + 8, data + size));
    return 0;
  }
  QorResealBody(bytes);
  QorGeoFactory_var f = new QorGeoFactory;
  f->Release();
  QorBody* b = QorReadBody(f, bytes.data(), bytes.size());
  if (!b) return 0;
  std::vector<unsigned char> again;
  if (!QorWriteBody(b, again) || !QorReadBody(f, again.data(), again.size())) std::abort();
  return 0;
}
