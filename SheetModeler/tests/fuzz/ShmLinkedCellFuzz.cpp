// Fuzz target: a stored body read back, its linked-cell attributes unstreamed and resolved in the factory
// that read it (the links of a part's bend faces come from its document's bytes).
#include "QorShmLinkedCellAttr.h"

#include "QorGeometricObjects/QorBodyStorage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  QorGeoFactory_var factory = new QorGeoFactory;
  factory->Release();
  QorBody_var body(QorReadBody(factory, data, size));
  if (!body) return 0;
  for (short dimension = 0; dimension <= 3; ++dimension) {
    QorListPtrQorCell cells, linked;
    QorShmTopoAttrTools::GetLinkedCells(factory, body, cells, linked, dimension);
    for (QorCell* c : linked) (void)c->GetDimension();
  }
  // A lone attribute read from the raw bytes.
  QorShmLinkedCellAttr attribute;
  QorTpkStream stream(data, size);
  attribute.UnStream(stream);
  QorCell_var cell;
  attribute.GetLinkedCell(QorITpkContainer_var(factory.Ptr()), cell);
  return 0;
}
