// Fuzz target: bytes of a stored body. The header's checksum is recomputed first so that mutations reach
// the reader; a body the reader accepts must be written and read back.
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorOcct.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  QorResealBody(bytes);
  QorGeoFactory_var f = new QorGeoFactory;
  f->Release();
  QorBody* b = QorReadBody(f, bytes.data(), bytes.size());
  if (!b) return 0;
  std::vector<unsigned char> again;
  if (!QorWriteBody(b, again) || !QorReadBody(f, again.data(), again.size())) std::abort();
  return 0;
}
