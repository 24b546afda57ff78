// Tolerancing browser benchmark: a legacy model of N tolerancing items (default 1,000: 100 related surfaces
// of 10 tolerances each, flatnesses and dimensions of various values) opened with the browser's 3D command.
//   (a) the filter dialog applies a chain [Super type "Form", Value > 0.05] (the marks, the sets' displays
//       rebuilt and drawn, the dialog's counts), then the set's and a tolerance's property pages are filled;
//   (b) in the same run, the same items read through the procedural routines alone (item records, kept by
//       the same criteria).
// The kept counts must agree, and (a) take at most 100 ms up to 1,000 items. Usage: qor_tpsbrowser_bench [N]
// (a multiple of 10).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Dlgpanel/QorDlgControls.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorPropertyEditors/QorPropertyDialog.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorViewer.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "TpsBrowserUI/QorTPSFilter.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Model {
  std::vector<int32_t> satellites;
  int32_t set = 0, firstTolerance = 0;
};

// Every tenth related surface carries its flatnesses at 0.01, the others at 0.02 to 0.1.
Model Write(const std::string& iPath, int iItems)
{
  Lgv::Session::Get().CloseAll();
  Model m;
  LgvFixture f(iPath);
  int32_t solid = f.solid();
  m.set = f.tolSet(solid);
  for (int t = 0; t < iItems / 10; ++t) {
    int32_t ttrs = f.ttrs(m.set, 1, {f.surface({f.face()}, solid)});
    for (int k = 0; k < 5; ++k) m.satellites.push_back(f.item(ttrs, 1201 + k).ints({2}).reals({0.01 + 0.02 * ((t + k) % 5)}));
    for (int k = 0; k < 5; ++k) m.satellites.push_back(f.item(ttrs, 1401 + k).ints({1, 1}).reals({10.0 + k, 10.1 + k}));
  }
  m.firstTolerance = m.satellites.front();
  f.save(iPath);
  Lgv::Session::Get().CloseAll();
  return m;
}

// (b): the flatnesses (family 2, kind 2) above 0.05, read item by item.
int ReadProcedurally(const Model& iModel)
{
  int kept = 0;
  for (int32_t satellite : iModel.satellites) {
    int32_t model = 1, element = satellite, owner = 0, family = 0, kind = 0, ni = 0, nr = 0, nw = 0, error = 0;
    int32_t ints[5] = {};
    double reals[3] = {};
    char words[24 * 8];
    if ((gt3rto(&model, &element, &owner, &family, &kind, &ni, ints, &nr, reals, &nw, words, &error, 8) & 1) || error)
      continue;
    if (family == 2 && kind == 2 && reals[0] != 0.0 && reals[0] > 0.05) ++kept;
  }
  return kept;
}

std::string EditorText(QorDialog* iDialog, const char* iName)
{
  auto* editor = dynamic_cast<QorDlgEditor*>(iDialog ? iDialog->FindChild(iName) : nullptr);
  return editor ? editor->GetText().ToUtf8() : "";
}

}  // namespace

int main(int argc, char** argv)
{
  const int items = argc > 1 ? std::max(10, std::atoi(argv[1]) / 10 * 10) : 1000;
  const std::string path = "/tmp/qor_tpsbrowser_bench_" + std::to_string(getpid()) + ".model";
  Model model = Write(path, items);
  int status = 0;
  {
    QorUISession session;
    std::string error;
    if (!session.OpenDocument(path, &error)) {
      std::fprintf(stderr, "cannot open the model: %s\n", error.c_str());
      return 1;
    }
    const double t0 = Now();
    session.StartCommand("TpsBrowserUI", "QorTPSCmdVisu3D");
    session.StartCommand("TpsBrowserUI", "QorTPSCmdFilter");
    const double t1 = Now();
    QorUIDialog dialog = session.Dialog("Filter_Wnd");
    QorTPSUpdateManager* manager = QorTPSUpdateManager::GetUpdateManager();
    QorViewer* viewer = manager ? manager->GetFollowedViewer() : nullptr;
    if (!manager || !dialog.Get() || !viewer) {
      std::fprintf(stderr, "the browser did not start\n");
      return 1;
    }
    viewer->Draw();

    // (a) the chain applied through the dialog, the display rebuilt and drawn, then the property pages.
    const double a0 = Now();
    std::string refused = dialog.Select("_ComboFilterChoice", "Super type");
    refused += dialog.Select("_ComboFilterDetail", "Form");
    refused += dialog.Apply();
    refused += dialog.SetState("_CBRefine", 1);
    refused += dialog.Select("_ComboFilterChoice", "Value");
    refused += dialog.Select("_ComboFilterDetail", ">");
    refused += dialog.SetText("_EditorValeur", "0.05");
    refused += dialog.Apply();
    viewer->Draw();
    const double a1 = Now();
    auto* properties = new QorPropertyDialog(QorApplicationFrame::GetFrame()->GetMainWindow());
    QorListValQorBaseUnknown_var paths;
    paths.Append(QorBaseUnknown_var(session.PathTo("Element." + std::to_string(model.set)), QorAdopt));
    int pages = properties->BuildPages(paths);
    QorListValQorBaseUnknown_var tolerance;
    tolerance.Append(QorBaseUnknown_var(session.PathTo("Element." + std::to_string(model.firstTolerance)), QorAdopt));
    auto* toleranceProperties = new QorPropertyDialog(QorApplicationFrame::GetFrame()->GetMainWindow());
    pages += toleranceProperties->BuildPages(tolerance);
    const double a2 = Now();
    const std::string passing = EditorText(dialog.Get(), "_EditorNombre");
    const std::string counted = EditorText(properties, "NbOfTolEd");
    int marked = 0;
    QorListValQorBaseUnknown_var tolerances = manager->GetTPSList();
    for (int i = 1; i <= tolerances.Size(); ++i)
      if (QorITPSFilteredElement_var mark(tolerances[i].Ptr()); !!mark && mark->IsFiltered()) ++marked;
    properties->Abandon();
    toleranceProperties->Abandon();

    // (b) the same items through the procedural routines alone.
    const double b0 = Now();
    const int kept = ReadProcedurally(model);
    const double b1 = Now();

    std::printf("items %d, browser opened in %.1f ms\n", items, (t1 - t0) * 1e3);
    std::printf("(a) chain applied, display rebuilt and drawn: %.1f ms; property pages (%d): %.1f ms; total %.1f ms\n",
                (a1 - a0) * 1e3, pages, (a2 - a1) * 1e3, (a2 - a0) * 1e3);
    std::printf("    passing %s (marked %d), set page counts %s tolerances\n", passing.c_str(), marked, counted.c_str());
    std::printf("(b) procedural reading of the same items: %.1f ms, kept %d\n", (b1 - b0) * 1e3, kept);
    if (!refused.empty()) std::printf("refused: %s\n", refused.c_str()), status = 1;
    if (std::to_string(kept) != passing || kept != marked) std::printf("MISMATCH\n"), status = 1;
    // The budget: 100 ms for a model of 1,000 items.
    if (items <= 1000 && (a2 - a0) * 1e3 > 100.0) std::printf("over the 100 ms budget\n"), status = 1;
    session.EndCommand("QorTPSCmdFilter");
    session.EndCommand("QorTPSCmdVisu3D");
  }
  Lgv::Session::Get().CloseAll();
  std::remove(path.c_str());
  return status;
}
