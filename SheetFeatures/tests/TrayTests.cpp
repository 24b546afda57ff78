// A large part: the tray of 41 walls and 40 bends saved by an earlier build of the feature library
// (data/tray41.QorPart, written by `qor_sheetbends_bench save` as the factory made it, before its first
// update) reopens, builds and unfolds to the volumes, boxes and cell counts that build gave, every
// identity it stores resolving to the same cell after its first update (its names were spelled by the
// former rule); undo and redo of an edit of one flap give back the geometry and names.
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorIShmManageView.h"
#include "QorShmMapServices.h"
#include "QorShmMapTools.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorGeometricObjects/QorCell.h"

#include "QorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {
// The figures of the tray as saved, printed by the bench's save mode with the code that wrote it; the
// digests of the names as the rule that ranks the cells of a key by geometry spells them, a bend's flattened
// result being its pieces put together when read (named from the pieces), its cells by position.
constexpr double kFolded = 99126.370614, kFlat = 98626.304451;
constexpr double kFoldedBox[6] = {0, 0, 0, 600, 50, 30}, kFlatBox[6] = {0, -25.541440, 0, 600, 75.541440, 2};
constexpr int kFoldedFaces = 486, kFoldedEdges = 1452, kFlatFaces = 326, kFlatEdges = 972;
constexpr unsigned long long kFoldedNames = 0x6cd601587dd30e0dull, kFlatNames = 0x0672dcd8787424d1ull,
                             kAllNames = 0xe0fad18faef8b983ull;

class ShfTrayTest : public ShfPartTest {
protected:
  // The tray's features in the reopened document: walls, bends and the flaps' sketches by their number.
  void Open(const std::string& iPath = QOR_SHF_TEST_DATA "/tray41.QorPart")
  {
    Bind(QorDocumentServices::Open(QorUnicodeString(iPath.c_str())));
    tray = ShfTray::Tray();
    QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
    std::vector<std::pair<int, QorISpecObject_var>> walls, bends, sketches;
    for (int i = 1; members && i <= members->Size(); ++i) {
      QorISpecObject_var m((*members)[i]);
      if (!m || m->IsStartUp()) continue;
      const std::string type = m->GetType().ToUtf8(), name = m->GetName().ToUtf8();
      const size_t dot = name.rfind('.');
      const int number = dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
      if (type == "Wall") walls.emplace_back(number, m);
      else if (type == "Bend") bends.emplace_back(number, m);
      else if (m->IsSubTypeOf("PRTSketch")) sketches.emplace_back(number, m);
    }
    delete members;
    for (auto* list : {&walls, &bends, &sketches}) {
      std::stable_sort(list->begin(), list->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      auto& into = list == &walls ? tray.walls : list == &bends ? tray.bends : tray.sketches;
      for (auto& [n, f] : *list) into.push_back(f);
    }
  }
  static void ExpectBox(const QorMathBox& iBox, const double* iExpected)
  {
    EXPECT_NEAR(iBox.GetLow().GetX(), iExpected[0], 1e-5);
    EXPECT_NEAR(iBox.GetLow().GetY(), iExpected[1], 1e-5);
    EXPECT_NEAR(iBox.GetLow().GetZ(), iExpected[2], 1e-5);
    EXPECT_NEAR(iBox.GetHigh().GetX(), iExpected[3], 1e-5);
    EXPECT_NEAR(iBox.GetHigh().GetY(), iExpected[4], 1e-5);
    EXPECT_NEAR(iBox.GetHigh().GetZ(), iExpected[5], 1e-5);
  }
  void ExpectSaved(const char* iWhen)
  {
    SCOPED_TRACE(iWhen);
    const ShfTray::Figures f = ShfTray::Measure(tray);
    EXPECT_NEAR(f.folded, kFolded, 1e-3);
    EXPECT_NEAR(f.flat, kFlat, 1e-3);
    ExpectBox(f.foldedBox, kFoldedBox);
    ExpectBox(f.flatBox, kFlatBox);
    EXPECT_EQ(f.foldedNames.faces, kFoldedFaces);
    EXPECT_EQ(f.foldedNames.edges, kFoldedEdges);
    EXPECT_EQ(f.flatNames.faces, kFlatFaces);
    EXPECT_EQ(f.flatNames.edges, kFlatEdges);
    EXPECT_EQ(f.foldedNames.digest, kFoldedNames);
    EXPECT_EQ(f.flatNames.digest, kFlatNames);
    EXPECT_EQ(f.all, kAllNames);
  }

  // Every named cell of every result the reopened tray stores: its holder, identities and signature.
  struct Stored {
    QorISpecObject_var holder;
    int dim = 0;
    std::vector<std::string> ids;
    QorMfSignature sig;
  };
  std::vector<Stored> StoredNames()
  {
    QorMfGetGeoFactory(part);  // the stored results read back
    std::vector<Stored> r;
    QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
    for (int i = 1; members && i <= members->Size(); ++i) {
      QorISpecObject_var m((*members)[i]);
      QorBrpScope* scope = m ? QorMfFindScopeOf(m) : nullptr;
      QorBody* body = scope ? QorMfGetResultBody(m) : nullptr;
      if (!body) continue;
      for (auto& [cell, ids] : scope->Nodes())
        if (ids && !ids->empty() && body->Contains(const_cast<QorCell*>(cell)))
          r.push_back({m, cell->GetDimension(), *ids, QorMfSignatureOf(cell)});
    }
    delete members;
    return r;
  }
  // Each stored identity resolves in its holder's present result (the cells whose identities hold all of
  // the stored ones, the nearest to where the stored cell was) to a cell of the stored cell's geometry.
  static void ExpectResolved(const std::vector<Stored>& iStored)
  {
    int lost = 0, moved = 0;
    for (const Stored& s : iStored) {
      QorBrpScope* scope = QorMfFindScopeOf(s.holder);
      QorBody* body = scope ? QorMfGetResultBody(s.holder) : nullptr;
      QorCell* found = nullptr;
      double best = 0.0;
      QorMfSignature sig;
      QorListPtrQorCell cells;
      if (body) body->GetAllCells(cells, s.dim);
      for (int k = 1; k <= cells.Size(); ++k) {
        const std::vector<std::string> have = scope->GetIdentities(cells[k]);
        if (!std::all_of(s.ids.begin(), s.ids.end(),
                         [&](const std::string& w) { return std::find(have.begin(), have.end(), w) != have.end(); }))
          continue;
        const QorMfSignature c = QorMfSignatureOf(cells[k]);
        const QorMathPoint a = c.centre, b = s.sig.centre;
        const double d = std::hypot(a.GetX() - b.GetX(), std::hypot(a.GetY() - b.GetY(), a.GetZ() - b.GetZ()));
        if (found && d >= best) continue;
        found = cells[k];
        best = d;
        sig = c;
      }
      if (!found) ++lost;
      else if (QorMfCompareSignatures(sig, s.sig, QorMfSignatureSize(body)) != 0) ++moved;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(moved, 0);
  }

  // The build stamp of every object of the document (result solids left out when asked), by name.
  std::map<std::string, unsigned long long> BuildStamps(bool iResults)
  {
    std::map<std::string, unsigned long long> r;
    QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
    for (int i = 1; members && i <= members->Size(); ++i)
      if (QorISpecObject_var m{(*members)[i]})
        if (!m->IsStartUp() && (iResults || !m->IsSubTypeOf("MfSolidGeom")))
          r[m->GetName().ToUtf8()] = QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(m));
    delete members;
    return r;
  }
  // The objects the part's update builds (their build stamps move), by name; the result solids, which
  // only hold what their feature's build gave them, when asked.
  std::set<std::string> BuiltByUpdate(bool iResults = true)
  {
    const auto before = BuildStamps(iResults);
    EXPECT_EQ(Update(), "");
    std::set<std::string> built;
    for (auto& [name, stamp] : BuildStamps(iResults)) {
      auto it = before.find(name);
      if (it == before.end() || it->second != stamp) built.insert(name);
    }
    return built;
  }

  ShfTray::Tray tray;
};
}  // namespace

// One test, so that the tray is built once: built to the figures saved with it, shown flattened and folded
// again, then one flap's height edited and the edit undone and redone. Builds are not logged: undo and redo build the tray
// again from the height they bring back. The last flap is edited, so that the edit rebuilds its wall and
// bend only (each feature builds on the part before it).
TEST_F(ShfTrayTest, SavedTrayBuildsUnfoldsAndUndoesAnEditToTheSameVolumesAndNames)
{
  Open();
  ASSERT_EQ(tray.walls.size(), 41u);
  ASSERT_EQ(tray.bends.size(), 40u);
  ASSERT_EQ(tray.sketches.size(), 41u);
  const std::vector<Stored> stored = StoredNames();
  EXPECT_GT(stored.size(), 0u);
  ASSERT_EQ(Update(), "");
  ExpectSaved("built");
  ExpectResolved(stored);
  // The part shown flattened, then folded again: nothing is built again, every output stays.
  QorIShmManageView_var views(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(views);
  ASSERT_EQ(views->SwapView(), 1);
  QorShmViewKind view = QorShmViewFolded;
  views->GetCurrentView(view);
  EXPECT_EQ(view, QorShmViewFlat);
  ExpectSaved("unfolded");
  ASSERT_EQ(views->SwapView(), 1);
  ExpectSaved("folded again");

  QorUndoLog::Commit();
  const ShfTray::Figures before = ShfTray::Measure(tray);
  const int flap = 39;
  QorUndoLog::Begin();
  ShfTray::SetFlapHeight(tray.sketches[flap + 1], flap, ShfTray::kLeg, ShfTray::kLeg + 10);
  ASSERT_EQ(Update(), "");
  QorUndoLog::End();
  const ShfTray::Figures edited = ShfTray::Measure(tray);
  EXPECT_NEAR(edited.folded - before.folded, 10 * ShfTray::kW * ShfTray::kT, 1e-3);
  EXPECT_NEAR(edited.flat - before.flat, 10 * ShfTray::kW * ShfTray::kT, 1e-3);
  // The flap is higher; its faces and edges keep their names.
  EXPECT_NEAR(edited.foldedBox.GetHigh().GetZ(), ShfTray::kLeg + 10, 1e-6);
  EXPECT_EQ(edited.all, before.all);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  const ShfTray::Figures undone = ShfTray::Measure(tray);
  EXPECT_NEAR(undone.folded, before.folded, 1e-6);
  EXPECT_NEAR(undone.flat, before.flat, 1e-6);
  EXPECT_EQ(undone.all, before.all);
  ExpectSaved("edit undone");
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  const ShfTray::Figures redone = ShfTray::Measure(tray);
  EXPECT_NEAR(redone.folded, edited.folded, 1e-6);
  EXPECT_NEAR(redone.flat, edited.flat, 1e-6);
  EXPECT_NEAR(redone.foldedBox.GetHigh().GetZ(), ShfTray::kLeg + 10, 1e-6);
  EXPECT_NEAR(redone.flatBox.GetLow().GetY(), edited.flatBox.GetLow().GetY(), 1e-6);
  EXPECT_NEAR(redone.flatBox.GetHigh().GetY(), edited.flatBox.GetHigh().GetY(), 1e-6);
  EXPECT_EQ(redone.all, edited.all);
}

namespace {
void ExpectSame(const ShfTray::Figures& iGot, const ShfTray::Figures& iWant)
{
  EXPECT_NEAR(iGot.folded, iWant.folded, 1e-6);
  EXPECT_NEAR(iGot.flat, iWant.flat, 1e-6);
  EXPECT_EQ(iGot.foldedNames.faces, iWant.foldedNames.faces);
  EXPECT_EQ(iGot.foldedNames.edges, iWant.foldedNames.edges);
  EXPECT_EQ(iGot.foldedNames.digest, iWant.foldedNames.digest);
  EXPECT_EQ(iGot.flatNames.digest, iWant.flatNames.digest);
  EXPECT_EQ(iGot.all, iWant.all);
}
}  // namespace

// A built tray saved: its features' results share most of their cells and are saved with each cell once, so
// the file grows with the part (8 walls 2.3 times 4, where whole results per feature made it 4.6 times).
// Reopened, every feature shows the results and names it was saved with; saved again unchanged, the file
// keeps its bytes; one flap edited, the save adds what was built again and the file reopens as edited.
TEST_F(ShfTrayTest, SavedResultsGrowWithThePartAndReopenAsSaved)
{
  TempDir dir;
  std::uintmax_t size[2] = {0, 0};
  ShfTray::Figures built;
  for (int walls : {4, 8}) {
    Bind(QorDocumentServices::New("QorPart"));
    tray = ShfTray::Make(cont, part, walls);
    ASSERT_EQ(Update(), "");
    built = ShfTray::Measure(tray);
    const std::string path = dir.File("tray" + std::to_string(walls) + ".QorPart");
    QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()));
    size[walls / 8] = std::filesystem::file_size(path);
    QorSession::GetPtrSession()->CloseAll();
  }
  EXPECT_LT(double(size[1]), 3 * double(size[0])) << size[0] << " then " << size[1];

  Open(dir.File("tray8.QorPart"));
  ASSERT_EQ(tray.bends.size(), 7u);
  ExpectSame(ShfTray::Measure(tray), built);
  const std::string again = dir.File("again.QorPart");
  QorDocumentServices::SaveAs(doc, QorUnicodeString(again.c_str()));
  EXPECT_NEAR(double(std::filesystem::file_size(again)), double(size[1]), 1024.0);
  ASSERT_EQ(Update(), "");
  ExpectSame(ShfTray::Measure(tray), built);

  ShfTray::SetFlapHeight(tray.sketches.back(), 6, ShfTray::kLeg, ShfTray::kLeg + 10);
  ASSERT_EQ(Update(), "");
  const ShfTray::Figures edited = ShfTray::Measure(tray);
  EXPECT_NEAR(edited.folded - built.folded, 10 * ShfTray::kW * ShfTray::kT, 1e-3);
  const std::string edit = dir.File("edited.QorPart");
  QorDocumentServices::SaveAs(doc, QorUnicodeString(edit.c_str()));
  QorSession::GetPtrSession()->CloseAll();
  Open(edit);
  ExpectSame(ShfTray::Measure(tray), edited);
  QorSession::GetPtrSession()->CloseAll();
  Open(again);
  ExpectSame(ShfTray::Measure(tray), built);
}

// A built tray, current, saved and reopened is current: reading its results back and its first update build nothing,
// and it shows the volumes and names it was saved with; an edit of one flap then builds again exactly the
// features the same edit builds in the part before it was saved (the flap's wall and bend), to the same
// volumes, boxes and cell counts.
TEST_F(ShfTrayTest, ABuiltTrayReopenedIsCurrentAndAnEditBuildsWhatItBuiltBeforeSaving)
{
  for (int walls : {2, 5}) {
    SCOPED_TRACE(std::to_string(walls) + " walls");
    TempDir dir;
    const std::string path = dir.File("tray.QorPart");
    Bind(QorDocumentServices::New("QorPart"));
    tray = ShfTray::Make(cont, part, walls);
    ASSERT_EQ(Update(), "");
    // The first build of the last bend writes the allowance its folded build reads: a second update builds
    // that bend again (the others were built again in the first update's relaunched pass); then the part
    // is current.
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(BuiltByUpdate(), std::set<std::string>());
    const ShfTray::Figures built = ShfTray::Measure(tray);
    QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()));
    // The edit in the part as it was saved: the last flap 10 higher.
    const int flap = walls - 2;
    ShfTray::SetFlapHeight(tray.sketches.back(), flap, ShfTray::kLeg, ShfTray::kLeg + 10);
    const std::set<std::string> editBuilds = BuiltByUpdate(false);
    const ShfTray::Figures edited = ShfTray::Measure(tray);
    EXPECT_TRUE(editBuilds.count("Wall." + std::to_string(walls)));
    QorSession::GetPtrSession()->CloseAll();

    Open(path);
    ASSERT_EQ(tray.walls.size(), size_t(walls));
    QorMfGetGeoFactory(part);  // the stored results read back
    EXPECT_EQ(BuiltByUpdate(), std::set<std::string>());
    ExpectSame(ShfTray::Measure(tray), built);
    ShfTray::SetFlapHeight(tray.sketches.back(), flap, ShfTray::kLeg, ShfTray::kLeg + 10);
    EXPECT_EQ(BuiltByUpdate(false), editBuilds);
    // The same geometry as the edit gave before saving.
    const ShfTray::Figures got = ShfTray::Measure(tray);
    EXPECT_NEAR(got.folded, edited.folded, 1e-6);
    EXPECT_NEAR(got.flat, edited.flat, 1e-6);
    EXPECT_NEAR(got.foldedBox.GetHigh().GetZ(), edited.foldedBox.GetHigh().GetZ(), 1e-6);
    EXPECT_NEAR(got.flatBox.GetHigh().GetY(), edited.flatBox.GetHigh().GetY(), 1e-6);
    EXPECT_EQ(got.foldedNames.faces, edited.foldedNames.faces);
    EXPECT_EQ(got.foldedNames.edges, edited.foldedNames.edges);
    EXPECT_EQ(got.flatNames.faces, edited.flatNames.faces);
    EXPECT_EQ(got.flatNames.edges, edited.flatNames.edges);
    QorSession::GetPtrSession()->CloseAll();
  }
}

namespace {
// The names of every output of every wall and bend, the four views each, in one digest.
std::uint64_t EveryOutputsNames(const ShfTray::Tray& iTray)
{
  ShfTray::Names all;
  for (const auto* list : {&iTray.walls, &iTray.bends})
    for (const QorISpecObject_var& feature : *list)
      for (QorShmViewKind view :
           {QorShmViewFolded, QorShmViewFlat, QorShmViewUnmergedFolded, QorShmViewUnmergedFlat}) {
        const ShfTray::Names n = ShfTray::NamesOf(ShfTray::Output(feature, view));
        all.Add(std::to_string(n.faces) + "/" + std::to_string(n.edges) + "/" + std::to_string(n.digest));
      }
  return all.digest;
}

// The solid of the base's piece in each bend's unmerged output of a view (held, so that no later cell takes its
// place).
std::vector<QorCell_var> BasePieces(const ShfTray::Tray& iTray, const QorIContainer_var& iContainer,
                                    QorShmViewKind iView)
{
  std::vector<QorCell_var> pieces;
  for (const QorISpecObject_var& bend : iTray.bends) {
    QorCell_var piece;
    if (QorBody* body = ShfTray::OutputBody(bend, iView))
      for (int i = 1; i <= body->GetNumberOfDomains(); ++i)
        if (QorShmMapTools::GetFeature(iContainer, body->GetDomain(i)).Ptr() == iTray.walls.front().Ptr())
          piece = QorCell_var(body->GetDomain(i)->GetCell(1));
    pieces.push_back(piece);
  }
  return pieces;
}
}  // namespace

// A bend keeps its cuts of the fixed wall's piece (the tray's base, holding every notch cut before it) and of the
// moving wall's, and takes them again when their inputs come back: unfolded again, every bend's output holds the base's piece it held; a flap
// edited, the bends before and after it likewise. A bend whose radius changed cuts anew (its negative shape is
// another), and so does every bend after it, whose base's piece is then another. A wall built again for a change
// before it alone keeps its prism, and a bend whose walls' faces are the same cells keeps its zone. Each step
// gives the volumes and the names of every output that a build keeping nothing gives.
TEST_F(ShfTrayTest, ABendTakesItsCutAgainWhenItsInputsComeBack)
{
  const int walls = 7, edited = 3;
  struct Step {
    std::uint64_t names = 0;
    double folded = 0, flat = 0;
    long taken = 0, moved = 0, paired = 0;  // cuts, unbending's moves and pairings of copies taken again
    std::vector<QorCell_var> base, flatBase;
    std::vector<int> foldedBends;  // the bends whose folded build ran
    std::vector<QorCell_var> zones, prisms;  // a cell of each bend's zone, of each wall's prism
  };
  auto same = [](const QorCell_var& a, const QorCell_var& b) { return a.Ptr() == b.Ptr(); };
  auto allSame = [&](const std::vector<QorCell_var>& a, const std::vector<QorCell_var>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
  };
  std::vector<Step> steps[2];
  // A cell of each feature's folded own result (a wall's prism, a bend's zone).
  auto ownCells = [](const std::vector<QorISpecObject_var>& iFeatures) {
    std::vector<QorCell_var> cells;
    for (const QorISpecObject_var& f : iFeatures) {
      QorBody* own = QorMfGetResultBody(Component(f, 0));
      cells.push_back(own && own->GetNumberOfDomains() > 0 ? QorCell_var(own->GetDomain(1)->GetCell(1)) : QorCell_var());
    }
    return cells;
  };
  struct KeepingAgain {
    ~KeepingAgain() { QorGeoFactory::SetKeeping(true); }
  } keepingAgain;
  for (bool keeping : {false, true}) {
    SCOPED_TRACE(keeping ? "keeping" : "keeping nothing");
    QorGeoFactory::SetKeeping(keeping);
    Bind(QorDocumentServices::New("QorPart"));
    tray = ShfTray::Make(cont, part, walls);
    std::vector<std::function<void()>> edits = {
        [] {},
        [&] {
          for (auto* list : {&tray.walls, &tray.bends})
            for (const QorISpecObject_var& f : *list) Component(f, 1)->SetUpToDate(0);
        },
        [&] { ShfTray::SetFlapHeight(tray.sketches[edited + 1], edited, ShfTray::kLeg, ShfTray::kLeg + 5); },
        [&] { ShfTray::StoredFree(tray.bends[edited], "BendRadius", ShfTray::kR + 1); }};
    auto foldedBuilt = [&] {
      std::vector<unsigned long long> r;
      for (const QorISpecObject_var& b : tray.bends) r.push_back(QorSpecGetBuildStamp(Component(b, 0).Ptr()));
      return r;
    };
    for (auto& edit : edits) {
      edit();
      const long before = QorShmMapBend::GetCutsTakenAgainInProcess();
      const long movedBefore = QorShmMapBend::GetMovesTakenAgainInProcess();
      const long pairedBefore = QorShmMapBend::GetPairingsTakenAgainInProcess();
      const auto built = foldedBuilt();
      ASSERT_EQ(Update(), "");
      const ShfTray::Figures f = ShfTray::Measure(tray);
      steps[keeping].push_back({EveryOutputsNames(tray), f.folded, f.flat,
                                QorShmMapBend::GetCutsTakenAgainInProcess() - before,
                                QorShmMapBend::GetMovesTakenAgainInProcess() - movedBefore,
                                QorShmMapBend::GetPairingsTakenAgainInProcess() - pairedBefore,
                                BasePieces(tray, cont, QorShmViewUnmergedFolded),
                                BasePieces(tray, cont, QorShmViewUnmergedFlat),
                                {},
                                ownCells(tray.bends),
                                ownCells(tray.walls)});
      const auto now = foldedBuilt();
      for (int b = 0; b < int(now.size()); ++b)
        if (now[size_t(b)] != built[size_t(b)]) steps[keeping].back().foldedBends.push_back(b);
    }
    QorSession::GetPtrSession()->CloseAll();
  }
  const int bends = walls - 1;
  const std::vector<Step>&cut = steps[0], &kept = steps[1];
  for (size_t i = 0; i < cut.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(kept[i].names, cut[i].names);
    EXPECT_NEAR(kept[i].folded, cut[i].folded, 1e-6);
    EXPECT_NEAR(kept[i].flat, cut[i].flat, 1e-6);
    EXPECT_EQ(cut[i].taken, 0);
    EXPECT_EQ(cut[i].moved, 0);
    EXPECT_EQ(cut[i].paired, 0);
    for (const auto* pieces : {&kept[i].base, &kept[i].flatBase})
      for (const QorCell_var& piece : *pieces) EXPECT_TRUE(piece);
    EXPECT_EQ(kept[i].foldedBends, cut[i].foldedBends);
  }
  // The folded bends build when built, never when unfolded (what changes is their walls' flat side), and from
  // the edited flap or the changed bend on.
  std::vector<int> all, fromEdited;
  for (int b = 0; b < bends; ++b) {
    all.push_back(b);
    if (b >= edited) fromEdited.push_back(b);
  }
  EXPECT_EQ(kept[0].foldedBends, all);
  EXPECT_EQ(kept[1].foldedBends, std::vector<int>());
  EXPECT_EQ(kept[2].foldedBends, fromEdited);
  EXPECT_EQ(kept[3].foldedBends, fromEdited);
  // Built: nothing to take. Unfolded: every bend takes its cuts, the base's folded and flattened and the flap's;
  // every base's piece is the one it was.
  EXPECT_EQ(kept[0].taken, 0);
  EXPECT_EQ(kept[1].taken, 3 * bends);
  // Unfolded: every bend moves the flap it carries and develops its zone as before.
  EXPECT_EQ(kept[0].moved, 0);
  EXPECT_EQ(kept[1].moved, 2 * bends);
  EXPECT_TRUE(allSame(kept[1].base, kept[0].base));
  EXPECT_TRUE(allSame(kept[1].flatBase, kept[0].flatBase));
  EXPECT_FALSE(same(cut[1].base.back(), cut[0].base.back()));
  EXPECT_FALSE(same(cut[1].flatBase.back(), cut[0].flatBase.back()));
  // A bend cutting the base anew pairs the base's folded piece with its flattened copy as the bend before made
  // them, without comparing their places: every bend but the first when built, those from the changed bend on
  // when the radius changed; none where the cuts are taken again.
  EXPECT_EQ(kept[0].paired, bends - 1);
  EXPECT_EQ(kept[1].paired, 0);
  EXPECT_EQ(kept[2].paired, 0);
  EXPECT_EQ(kept[3].paired, bends - edited);
  // The flap edited: its bend and those after it build again and take their cuts of the base, those after it
  // their cuts of their flaps.
  EXPECT_EQ(kept[2].taken, 2 * (bends - edited) + bends - edited - 1);
  EXPECT_EQ(kept[2].moved, 2 * (bends - edited - 1));
  EXPECT_TRUE(allSame(kept[2].base, kept[1].base));
  EXPECT_TRUE(allSame(kept[2].flatBase, kept[1].flatBase));
  // The radius changed: that bend and every one after it cut the base; those after it take their cuts of their
  // flaps.
  EXPECT_EQ(kept[3].taken, bends - edited - 1);
  // Their flaps moved as before; their zones, on the base's new faces, developed anew.
  EXPECT_EQ(kept[3].moved, bends - edited - 1);
  for (int b = 0; b < bends; ++b) {
    EXPECT_EQ(same(kept[3].base[size_t(b)], kept[2].base[size_t(b)]), b < edited) << "bend " << b;
    EXPECT_EQ(same(kept[3].flatBase[size_t(b)], kept[2].flatBase[size_t(b)]), b < edited) << "bend " << b;
  }
  // Prisms and zones: the flap edited makes its own prism and its bend's zone anew, and every later wall and
  // bend keeps its own; the radius changed makes that bend's zone anew, and those after it, whose base's faces
  // the new cut made; no prism. Keeping nothing, every one built is new.
  for (int w = 0; w < walls; ++w) {
    EXPECT_EQ(same(kept[2].prisms[size_t(w)], kept[1].prisms[size_t(w)]), w != edited + 1) << "wall " << w;
    EXPECT_TRUE(same(kept[3].prisms[size_t(w)], kept[2].prisms[size_t(w)])) << "wall " << w;
    EXPECT_EQ(same(cut[2].prisms[size_t(w)], cut[1].prisms[size_t(w)]), w <= edited) << "wall " << w;
  }
  for (int b = 0; b < bends; ++b) {
    EXPECT_EQ(same(kept[2].zones[size_t(b)], kept[1].zones[size_t(b)]), b != edited) << "bend " << b;
    EXPECT_EQ(same(kept[3].zones[size_t(b)], kept[2].zones[size_t(b)]), b < edited) << "bend " << b;
    EXPECT_EQ(same(cut[2].zones[size_t(b)], cut[1].zones[size_t(b)]), b < edited) << "bend " << b;
  }
}
