// Fuzz target: drawing files opened by the loader (from a temporary copy of the input); the views of a drawing
// that loads are listed by name, and it is saved and must load again with the same views.
#include "QorDrafting/QorIView.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string gFolder;

void Clear()
{
  QorUndoLog::Clear();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
}

QorDocument* Open(const std::string& path)
{
  try {
    return QorDocumentServices::Open(QorUnicodeString(path));
  } catch (QorInputError* e) {
    e->Flush();
    return nullptr;
  }
}

std::vector<std::string> Names(QorDocument* iDrawing)
{
  QorListValQorIView_var views;
  QorDrwListViews(iDrawing, views);
  std::vector<std::string> r;
  for (int i = 1; i <= views.Size(); ++i) {
    QorUnicodeString name;
    if (views[i] && SUCCEEDED(views[i]->GetViewName(name))) r.push_back(name.ToUtf8());
  }
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  char pattern[] = "/tmp/qorfuzz.drawing.XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  gFolder = pattern;
  std::atexit([] {
    for (const char* f : {"/In.QorDrawing", "/Out.QorDrawing"}) ::unlink((gFolder + f).c_str());
    ::rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string in = gFolder + "/In.QorDrawing", out = gFolder + "/Out.QorDrawing";
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (QorDocument* d = Open(in)) {
    const std::vector<std::string> before = Names(d);
    QorDocumentServices::SaveAs(d, QorUnicodeString(out));
    Clear();
    QorDocument* again = Open(out);
    if (!again || Names(again) != before) __builtin_trap();  // what loaded must load again, views and all
  }
  Clear();
  return 0;
}
