// Fuzz target: document files opened by the loader (from a temporary copy of the input); a document that
// loads is saved and must load again.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "Kernbase/QorError.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string gFolder;

void Clear()
{
  QorUndoLog::Clear();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
}

// Opens the file: the document, or null when it is refused with an input error.
QorDocument* Open(const std::string& path)
{
  try {
    return QorDocumentServices::Open(QorUnicodeString(path));
  } catch (QorInputError* e) {
    e->Flush();
    return nullptr;
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  char pattern[] = "/tmp/qorfuzz.document.XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  gFolder = pattern;
  std::atexit([] {
    for (const char* f : {"/In.QorPart", "/Out.QorPart"}) ::unlink((gFolder + f).c_str());
    ::rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string in = gFolder + "/In.QorPart", out = gFolder + "/Out.QorPart";
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (QorDocument* d = Open(in)) {
    QorDocumentServices::SaveAs(d, QorUnicodeString(out));
    Clear();
    if (!Open(out)) __builtin_trap();  // what loaded must load again once saved
  }
  Clear();
  return 0;
}
