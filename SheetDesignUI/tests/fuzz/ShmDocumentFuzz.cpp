// Fuzz target: part documents opened in a session as a user opens them, then measured, unfolded, exported,
// drawn, saved and opened again. The header's length and checksums are made right first, so that the
// mutations reach the records (a renamed string of the string table breaks a sheet-metal structure that
// still reads). Nothing may abort; a document that loaded and was saved must load again.
#include "../DocumentBytes.h"

#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorPathElement.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string gFolder;

// Volume and box of an object, as `measure` asks them; the answers only need to come back.
void Measure(QorUISession& ioSession, const std::string& iPath)
{
  QorPathElement* p = ioSession.PathTo(iPath);
  if (!p) return;
  QorIUIVolume_var volume(p->GetLeaf());
  QorIUIBox_var box(p->GetLeaf());
  p->Release();
  double v = 0, extents[3] = {0, 0, 0};
  if (volume) (void)volume->GetVolume(v);
  if (box) (void)box->GetBoxExtents(extents);
}

void Use(QorUISession& ioSession)
{
  (void)ioSession.TreeDump();
  Measure(ioSession, "PartBody");
  (void)ioSession.ExportStep(gFolder + "/Out.step");
  if (ioSession.EnterWorkbench("SheWorkshop").empty()) {
    (void)ioSession.StartHeader("Unfold");
    Measure(ioSession, "PartBody");
  }
  (void)ioSession.RenderImage(gFolder + "/Out.png", 16, 12);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::string pattern = (std::filesystem::temp_directory_path() / "qorfuzz.shmdocument.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  gFolder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string bytes(reinterpret_cast<const char*>(data), size);
  QorTestDocument::FixChecksums(bytes);
  const std::string in = gFolder + "/In.QorPart", out = gFolder + "/Out.QorPart";
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  std::filesystem::remove(out);
  bool saved = false;
  {
    QorUISession session;
    if (!session.OpenDocument(in)) return 0;
    Use(session);
    saved = session.SaveAs(out).empty();
  }
  QorUndoLog::Clear();
  if (!saved) return 0;
  QorUISession session;
  // What loaded and was saved must load again.
  if (!session.OpenDocument(out)) std::abort();
  Use(session);
  return 0;
}
