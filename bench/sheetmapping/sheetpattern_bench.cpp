// Sheet-metal cut-out pattern benchmark: a wall 500 x 500 (t 2) with a round cut-out through it, patterned
// into a grid of N holes (default N: 100, 1000, 10000), made through the feature factory and built by the
// part's update (the folded result and the flat pattern). Measured: that update and the first read of the
// pattern's folded and flat solids (made when read), in one span (wall-clock and processor time of all
// threads), against the kernel floor run right after it: the same flush holes (prisms through the plate's
// thickness, their caps on its faces, as our cut-outs' prisms) cut from the same plate as ours cuts them, by
// one glued multi-tool cut, fuzzy, run in parallel, then unified, and the flat solid made of it as ours makes
// a rigid wall's flat views (its folded cut moved: a copy). Checked: the folded and flat volumes and the
// floor's against the closed form, to a tolerance below one hole's volume (asserted), one solid in each view,
// their boxes.
//
// With --stamp, the pattern is one of a round stamp (a point punch pressed up at the first cell's centre,
// 1 high and 0.3 times the smaller pitch across) and the volumes checked are the plate's plus N times what
// the item stamp added; the kernel floor stays the holes' cut, for scale. With --square, the cut-out and the
// floor's holes are squares (side 0.6 times the smaller pitch).
//
// Usage: QOR_DICTIONARY_PATH=<dir>/lib qor_sheetpattern_bench [--stamp | --square] [N ...]
#include "QorIPunch.h"
#include "QorIShfFactory.h"
#include "QorIShmShapeFeatureBody.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "../support/QorBenchHolePlate.h"

#include "QorGeometricObjects/QorOcct.h"

#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace QorBench;

namespace {
// The body of the feature's result in a view, null when none.
QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView)
{
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var out;
  if (results) results->GetExistingResultOUT(iView, out);
  return out ? QorMfGetResultBody(out) : nullptr;
}

// The top face of a wall's folded output as a feature a sketch can lie on, null when there is none.
QorISpecObject_var TopFace(const QorISpecObject_var& iWall, const QorIContainer_var& iContainer)
{
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iWall));
  QorISpecObject_var out;
  if (results) results->GetExistingResultOUT(QorShmViewFolded, out);
  QorBody* plate = out ? QorMfGetResultBody(out) : nullptr;
  if (!plate) return QorISpecObject_var();
  QorListPtrQorCell faces;
  plate->GetAllCells(faces, 2);
  for (QorCell* face : faces) {
    QorMathBox box;
    face->GetBoundingBox(box);
    if (std::fabs(box.GetLow().GetZ() - kPlateThickness) > 1e-9 || std::fabs(box.GetHigh().GetZ() - kPlateThickness) > 1e-9)
      continue;
    QorIBRepAccess_var access = QorBRepDecode(iContainer, face, out);
    return access ? QorIFeaturize_var(access.Ptr())->Featurize(MfPermanentBody) : QorISpecObject_var();
  }
  return QorISpecObject_var();
}

int Solids(const TopoDS_Shape& iShape)
{
  int n = 0;
  for (TopExp_Explorer e(iShape, TopAbs_SOLID); e.More(); e.Next()) ++n;
  return n;
}

// The kernel floor: the grid's holes as flush prisms (caps on the plate's faces) cut from the plate as ours
// cuts them: one glued multi-tool cut (the tools touch the plate's faces at their caps only), fuzzy, run in
// parallel, then unified; the flat solid a copy of it, as a rigid wall's flat views are its folded cut moved.
// Its volume and solids, each view's.
struct GluedCut {
  double wallMs = 0, cpuMs = 0, volume = 0, flatVolume = 0;
  int solids = 0, flatSolids = 0;
  bool done = false;
};

GluedCut GluedKernelFloor(const HoleGrid& iGrid)
{
  const TopoDS_Shape plate =
      BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(kPlateSide, kPlateSide, kPlateThickness)).Shape();
  TopTools_ListOfShape arguments, tools;
  arguments.Append(plate);
  const double r = iGrid.radius;
  for (long j = 0; j < iGrid.n2; ++j)
    for (long i = 0; i < iGrid.n1; ++i)
      tools.Append(iGrid.square ? BRepPrimAPI_MakeBox(gp_Pnt(iGrid.X(i) - r, iGrid.Y(j) - r, 0),
                                                      gp_Pnt(iGrid.X(i) + r, iGrid.Y(j) + r, kPlateThickness))
                                      .Shape()
                                : BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(iGrid.X(i), iGrid.Y(j), 0), gp_Dir(0, 0, 1)),
                                                           r, kPlateThickness)
                                      .Shape());
  GluedCut f;
  Clock clock;
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(arguments);
  cut.SetTools(tools);
  cut.SetNonDestructive(Standard_True);
  cut.SetFuzzyValue(1.0e-5);  // our booleans' fuzzy value
  cut.SetRunParallel(Standard_True);
  cut.SetGlue(BOPAlgo_GlueShift);
  cut.Build();
  f.done = cut.IsDone() && !cut.HasErrors();
  TopoDS_Shape result, flat;
  if (f.done) {
    ShapeUpgrade_UnifySameDomain unify(cut.Shape(), Standard_True, Standard_True, Standard_False);
    unify.Build();
    result = unify.Shape();
    flat = BRepBuilderAPI_Copy(result).Shape();
  }
  f.wallMs = clock.WallMs();
  f.cpuMs = clock.UsedCpuMs();
  const auto measure = [](const TopoDS_Shape& iShape, double& oVolume, int& oSolids) {
    if (iShape.IsNull()) return;
    GProp_GProps g;
    BRepGProp::VolumeProperties(iShape, g);
    oVolume = g.Mass();
    oSolids = Solids(iShape);
  };
  measure(result, f.volume, f.solids);
  measure(flat, f.flatVolume, f.flatSolids);
  return f;
}

void StoredFree(const QorISpecObject_var& iShePart, const char* iName, double iValue)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(iShePart, iName))));
  if (!parm) return;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parm))->SetStoredValue(iValue);
}
}  // namespace

int main(int argc, char** argv)
{
  const bool stamps = argc > 1 && std::string(argv[1]) == "--stamp";
  if (stamps) --argc, ++argv;
  const bool squares = !stamps && argc > 1 && std::string(argv[1]) == "--square";
  if (squares) --argc, ++argv;
  const std::vector<long> counts = HoleCounts(argc, argv, "folded / flat volume (to both solids read)");
  bool right = true;
  for (long n : counts) {
    const HoleGrid grid(n, squares);
    QorSession::GetPtrSession()->CloseAll();
    QorDocument* doc = QorDocumentServices::New("QorPart");
    QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
    QorISpecObject_var part(doc->GetRoots()[1].Ptr());
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(cont));
    QorISpecObject_var shePart, wall, pocket, pattern;
    factory->CreateShePart(part, shePart);
    StoredFree(shePart, "Thickness", kPlateThickness);
    QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
    QorISpecObject_var plate =
        sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var sk(static_cast<QorBaseUnknown*>(plate));
    sk->OpenEdition();
    sk->CreateLine(0, 0, kPlateSide, 0);
    sk->CreateLine(kPlateSide, 0, kPlateSide, kPlateSide);
    sk->CreateLine(kPlateSide, kPlateSide, 0, kPlateSide);
    sk->CreateLine(0, kPlateSide, 0, 0);
    sk->CloseEdition(0);
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(plate))->Insert(QorISpecObject_var());
    factory->CreateWall(part, plate, wall, 0);
    if (stamps) {
      // The punch's sketch on the wall's top face, as a user places it: the flat views take its trace.
      UpdatePart(part);
      QorISpecObject_var punch, point = sketches->CreateSketch(QorMathPoint(0, 0, kPlateThickness), QorMathDirection(1, 0, 0),
                                                              QorMathDirection(0, 1, 0), TopFace(wall, cont));
      QorISketch_var at(static_cast<QorBaseUnknown*>(point));
      at->OpenEdition();
      at->CreatePoint(grid.X(0), grid.Y(0));
      at->CloseEdition(0);
      factory->CreatePunch(part, punch);
      QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
      p->SetType(1);
      p->AttachSketch(point);
      p->SetHeight(1.0);
      p->SetRadius1(0.5);
      p->SetLength1(grid.radius);
      factory->CreateStamp(part, punch, pocket);
    } else {
      QorBaseUnknown* c = static_cast<QorBaseUnknown*>(cont);
      factory->CreatePocket(part, squares ? InsertedSquare(c, grid.X(0), grid.Y(0), grid.radius, 0)
                                          : InsertedCircle(c, grid.X(0), grid.Y(0), grid.radius, 0),
                            pocket, 0);
    }
    std::string error = UpdatePart(part);
    // What one instance changes in each view: the item's output less the plate's.
    const double sheet = kPlateSide * kPlateSide * kPlateThickness;
    QorBody* itemFolded = error.empty() ? Output(pocket, QorShmViewFolded) : nullptr;
    QorBody* itemFlat = error.empty() ? Output(pocket, QorShmViewFlat) : nullptr;
    const double perFolded = stamps && itemFolded ? itemFolded->GetVolume() - sheet : -grid.HoleArea() * kPlateThickness;
    const double perFlat = stamps && itemFlat ? itemFlat->GetVolume() - sheet : perFolded;
    factory->CreateRectangularPattern(part, pocket, pattern);
    QorMfAttr(pattern, "Nb1")->SetInteger(int(grid.n1), 0);
    QorMfAttr(pattern, "Nb2")->SetInteger(int(grid.n2), 0);
    QorMfAttr(pattern, "Step1")->SetDouble(grid.pitch1, 0);
    QorMfAttr(pattern, "Step2")->SetDouble(grid.pitch2, 0);
    // The update and the first reads of the folded and flat solids (which make them), in one span.
    Clock clock;
    if (error.empty()) error = UpdatePart(part);
    QorBody* folded = error.empty() ? Output(pattern, QorShmViewFolded) : nullptr;
    QorBody* flat = error.empty() ? Output(pattern, QorShmViewFlat) : nullptr;
    const double wall_ = clock.WallMs(), cpu = clock.UsedCpuMs();
    const double vFolded = folded ? folded->GetVolume() : -1, vFlat = flat ? flat->GetVolume() : -1;
    const GluedCut kernel = GluedKernelFloor(grid);
    const double expectFolded = sheet + double(n) * perFolded, expectFlat = sheet + double(n) * perFlat;
    // Below one instance's volume (a hole's, or what one stamp adds), so that one instance too many or too
    // few fails.
    const double instance = std::fabs(perFolded), tolerance = 1e-3 * instance;
    bool ok = error.empty() && tolerance < instance && std::fabs(vFolded - expectFolded) < tolerance &&
              std::fabs(vFlat - expectFlat) < tolerance && kernel.done && kernel.solids == 1 &&
              kernel.flatSolids == 1;
    if (!stamps)
      ok = ok && std::fabs(kernel.volume - expectFolded) < tolerance &&
           std::fabs(kernel.flatVolume - expectFlat) < tolerance;
    // One solid in each view, the plate's box: a stamp (1 high) adds its height on one side of the folded
    // plate; the flat views hold its outline only.
    struct View {
      int solids = 0;
      double low = 0, high = 0;
      bool right = false;
    };
    const auto view = [&](QorBody* iBody, bool iStamped) {
      View v;
      if (!iBody) return v;
      v.solids = Solids(QorOcct::BodyShape(iBody));
      QorMathBox box;
      iBody->GetBoundingBox(box);
      v.low = box.GetLow().GetZ(), v.high = box.GetHigh().GetZ();
      const bool zRight = iStamped ? (std::fabs(v.low + 1.0) < 1e-6 && std::fabs(v.high - kPlateThickness) < 1e-6) ||
                                         (std::fabs(v.low) < 1e-6 && std::fabs(v.high - kPlateThickness - 1.0) < 1e-6)
                                   : std::fabs(v.low) < 1e-6 && std::fabs(v.high - kPlateThickness) < 1e-6;
      v.right = v.solids == 1 && zRight && std::fabs(box.GetLow().GetX()) < 1e-6 &&
                std::fabs(box.GetLow().GetY()) < 1e-6 && std::fabs(box.GetHigh().GetX() - kPlateSide) < 1e-6 &&
                std::fabs(box.GetHigh().GetY() - kPlateSide) < 1e-6;
      return v;
    };
    const View f = view(folded, stamps), p = view(flat, false);
    ok = ok && f.right && p.right;
    right = right && ok;
    std::printf("%7ld %4ldx%-4ld %9.3f %11.3f %11.3f %9.3f %9.2f %7.2f  %.3f / %.3f (expected %.3f / %.3f; "
                "floor %.3f / %.3f), tolerance %.4f < one %s %.4f, %d / %d solid, z %.3f to %.3f / %.3f to %.3f, "
                "peak %.0f MB%s%s%s\n",
                n, grid.n1, grid.n2, wall_ / 1e3, cpu / 1e3, kernel.wallMs / 1e3, kernel.cpuMs / 1e3,
                wall_ / kernel.wallMs, cpu / kernel.cpuMs, vFolded, vFlat, expectFolded, expectFlat, kernel.volume,
                kernel.flatVolume, tolerance, stamps ? "stamp" : "hole", instance, f.solids, p.solids, f.low, f.high,
                p.low, p.high, PeakMb(), error.empty() ? "" : "  ", error.c_str(), ok ? "" : "  FAILED");
    std::fflush(stdout);
    QorSession::GetPtrSession()->CloseAll();
  }
  return right ? 0 : 1;
}
