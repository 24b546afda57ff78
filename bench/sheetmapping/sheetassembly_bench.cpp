// Sheet-metal assembly benchmark: the tray of the bends benchmark built by the update, then its unmerged
// views (every wall less what its bends remove, every bend zone, side by side: the part's pieces, folded
// and flat) put together by one kernel fuse each, without and with the glue option, and by our assembly
// operator (glued fuse, unification and journal). Each assembled solid is compared with the part the
// update made (volume, faces, edges, solids). `qor_sheetassembly_bench [walls]`.
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "../support/QorBenchUpdate.h"
#include "ShfTray.h"

#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace QorBench;

static double Volume(const TopoDS_Shape& s)
{
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}
static int Count(const TopoDS_Shape& s, TopAbs_ShapeEnum t)
{
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, t, m);
  return m.Extent();
}

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 21;
  QorSession::GetPtrSession()->CloseAll();
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  QorISpecObject_var part(doc->GetRoots()[1].Ptr());
  ShfTray::Tray tray = ShfTray::Make(cont, part, n);
  auto t0 = std::chrono::steady_clock::now();
  std::string error = UpdatePart(part);
  std::printf("update %s %.2f s\n", error.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  for (auto [merged, unmerged] : {std::pair{QorShmViewFolded, QorShmViewUnmergedFolded}, std::pair{QorShmViewFlat, QorShmViewUnmergedFlat}}) {
    QorBody* whole = ShfTray::OutputBody(tray.bends.back(), merged);
    QorBody* pieces = ShfTray::OutputBody(tray.bends.back(), unmerged);
    if (!whole || !pieces) { std::printf("no body\n"); continue; }
    TopoDS_Shape w = QorOcct::BodyShape(whole), p = QorOcct::BodyShape(pieces);
    TopTools_ListOfShape args, tools;
    int k = 0;
    for (TopExp_Explorer e(p, TopAbs_SOLID); e.More(); e.Next(), ++k) (k == 0 ? args : tools).Append(e.Current());
    for (int glue : {0, 1}) {
      auto t1 = std::chrono::steady_clock::now();
      BRepAlgoAPI_Fuse op;
      op.SetArguments(args);
      op.SetTools(tools);
      op.SetRunParallel(Standard_True);
      if (glue) op.SetGlue(BOPAlgo_GlueShift);
      op.Build();
      double fuseS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      ShapeUpgrade_UnifySameDomain unify(op.Shape(), Standard_True, Standard_True, Standard_False);
      unify.Build();
      double allS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      std::printf("view %d glue %d: %d pieces; fuse %.3f s, +unify %.3f s; assembled %.4f mm3 %d faces %d edges %d solids; "
                  "chain %.4f mm3 %d faces %d edges %d solids\n",
                  int(merged), glue, k, fuseS, allS, Volume(unify.Shape()), Count(unify.Shape(), TopAbs_FACE),
                  Count(unify.Shape(), TopAbs_EDGE), Count(unify.Shape(), TopAbs_SOLID), Volume(w), Count(w, TopAbs_FACE),
                  Count(w, TopAbs_EDGE), Count(w, TopAbs_SOLID));
    }
    // Through our operator, with its journal.
    {
      auto t1 = std::chrono::steady_clock::now();
      QorTpkJournalList journal;
      QorDynCreateAssembly op(pieces->GetGeoFactory(), {pieces}, &journal);
      const int rc = op.Run();
      QorBody* r = op.GetResult();
      double s1 = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      std::printf("view %d operator: rc %d glued %d in %.3f s, %.4f mm3, %d journal items\n", int(merged), rc, op.WasGlued(), s1,
                  r ? r->GetVolume() : 0.0, journal.GetNumberOfElements());
      if (r) r->GetGeoFactory()->Remove(r);
    }
  }
  QorSession::GetPtrSession()->CloseAll();
  return 0;
}
