// The folded build of the bend: the bend operator run on the two walls' faces taken from the unmerged
// folded part, its bend zone stored as the build's own result, the material it removes from each wall as
// the bend's negative shapes, and the part with the bend in place as the folded result. That part is the
// flat-pattern build's unmerged folded pieces put together when something reads it (the zone added, the walls
// cut, the reliefs and relimitations cut from the pieces). Corner reliefs take two passes of one update: a first pass
// that meets other bends records them and defers the reliefs, the flat-pattern build then asks for a relaunch.
#include "QorShfBendData.h"
#include "QorShfBuild.h"
#include "QorShfBendTools.h"
#include "QorShfCornerReliefTools.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfPrism.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorShmMapTools.h"
#include "QorShmTechnoBendOperator.h"
#include "QorShmTopoTools.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMathematics/QorMathBox.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QorShfBend_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfBend_FD)
public:
  QorShfBend_FD();
  ~QorShfBend_FD() override;
  int Build() override;
  int BuildShape() override { return 0; }
  // Deletes the operator and the journals, removes the intermediate bodies; 1.
  int Clean();

private:
  void Steps(QorShfBuildContext& c, int& ioFaceFlag);
  // Removes from the factory the bodies taken from the operator and not stored.
  void DiscardTaken();

  QorTpkJournalList* _bendJournal = nullptr;
  QorTpkJournalList* _edgeJournal = nullptr;
  QorBody_var _wall1Faces, _wall2Faces;
  QorBody_var _shape, _left, _right;
  QorBody_var _wall1Body, _wall2Body;
};

QOR_IMPLEMENT_CLASS(QorShfBend_FD, QorShfFoldedBuild, QorKindDataExtension, "Bend_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfBend_FD)

namespace {
// A folded bend reads its walls' folded side only (their values and folded components); what their flat-pattern
// components give is read by the flat-pattern builds that follow. So a wall built again after an unfolding,
// with nothing else of it changed, leaves the folded bends on it current.
const bool gBendFDReadsNarrow = [] {
  for (const char* flat : {"Wall_FP", "RolledWall_FP", "Flange_FP", "Bend_FP", "Stamp_FP", "CornerRelief_FP"})
    QorSpecDeclareWideOutputType(QorUnicodeString(flat));
  QorSpecDeclareNarrowReaderType(QorUnicodeString("Bend_FD"));
  return true;
}();
}  // namespace

namespace {
// The faces of the wall on the side (1 "Bottom", -1 "Top") found in the body of the result, added to the
// output body. Non-zero only when a face was added.
int WallFaces(const QorISpecObject_var& iWallFolded, int iSide, const QorISpecObject_var& iResult,
              const QorBody_var& iBody, QorBody_var& ioFaces)
{
  if (!iBody || !ioFaces || (iSide != 1 && iSide != -1)) return 0;
  QorListPtrQorFace faces;
  QorShmMapTools tools;
  QorISpecObject_var wall = QorShmFather(iWallFolded);
  if (!tools.GetFaces(iWallFolded, static_cast<short>(iSide), iResult, faces) && wall)
    tools.GetFaces(wall, static_cast<short>(iSide), iResult, faces);
  int added = 0;
  for (QorFace* face : faces)
    if (iBody->Contains(face) && QorShmTopoTools::AddCell(QorCell_var(face), iBody, ioFaces)) ++added;
  return added > 0 ? 1 : 0;
}


// The update error of a cause the user can act on, with the names of the bend and its walls (and what else
// the text needs) as parameters.
[[noreturn]] void RaiseBendError(const char* iKey, std::initializer_list<QorUnicodeString> iParameters, int iLine)
{
  QorShfRaiseUserError(iKey, iParameters, __FILE__, iLine);
}

QorUnicodeString NameOf(const QorISpecObject_var& iFeature) { return iFeature ? iFeature->GetName() : QorUnicodeString(); }

QorMathVector PrismDirection(const QorISpecObject_var& iFolded)
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iFolded));
  double d[3] = {0, 0, 0};
  if (prism) prism->GetDirection(d);
  return QorMathVector(d);
}

// The causes of a failed bend that its walls show: walls that meet at no angle (coplanar, stacked, a wall
// on edge at 0 or 180 degrees), walls another bend joins already.
void CheckWalls(const QorISpecObject_var& iBend, const QorISpecObject_var& iWall1, const QorISpecObject_var& iWall2,
                const QorISpecObject_var& iFolded1, const QorISpecObject_var& iFolded2)
{
  const QorMathVector d1 = PrismDirection(iFolded1), d2 = PrismDirection(iFolded2);
  if (d1.Norm() > 0 && d2.Norm() > 0 && d1.Cross(d2).Norm() <= 1e-9 * d1.Norm() * d2.Norm())
    RaiseBendError("ShfBendParallel", {NameOf(iBend), NameOf(iWall1), NameOf(iWall2)}, __LINE__);
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  QorISpecObject_var shePart;
  if (bend) bend->GetShePart(shePart);
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(shePart));
  QorListValQorISpecObject_var earlier;
  if (parameters) parameters->GetPreviousBends(iBend, earlier);
  for (int i = 1; i <= earlier.Size(); ++i) {
    QorIBend_var other(static_cast<QorBaseUnknown*>(earlier[i]));
    if (!other || earlier[i]->IsEqual(iBend)) continue;
    QorISpecObject_var a, b;
    other->GetWall1(a);
    other->GetWall2(b);
    const bool same = a && b && ((a->IsEqual(iWall1) && b->IsEqual(iWall2)) || (a->IsEqual(iWall2) && b->IsEqual(iWall1)));
    if (same) RaiseBendError("ShfBendTwice", {NameOf(iBend), NameOf(iWall1), NameOf(iWall2), NameOf(earlier[i])}, __LINE__);
  }
}

// Walls whose material in the part lies apart (their boxes do not meet) cannot be bent together.
void CheckWallsMeet(QorShfBuildContext& c, const QorISpecObject_var& iBend, const QorISpecObject_var& iWall1,
                    const QorISpecObject_var& iWall2, const QorBody_var& iPart)
{
  QorMathBox b1, b2;
  for (auto [wall, box] : {std::pair{&iWall1, &b1}, std::pair{&iWall2, &b2}}) {
    QorBody_var own = c.factory->CreateBody();
    QorShmMapTools::GetBody(c.container, *wall, iPart, own, 0);
    own->Freeze();
    own->GetBoundingBox(*box);
    QorShfRemoveBody(own);
  }
  if (b1.IsEmpty() || b2.IsEmpty()) return;
  if (!b1.Meets(b2, 1e-6)) RaiseBendError("ShfBendApart", {NameOf(iBend), NameOf(iWall1), NameOf(iWall2)}, __LINE__);
}

int ScopeDiffers(const QorISpecObject_var& iA, const QorISpecObject_var& iB)
{
  QorIGeometricalElement_var a(static_cast<QorBaseUnknown*>(iA)), b(static_cast<QorBaseUnknown*>(iB));
  return a && a->GetScope() && (!b || a->GetScope() != b->GetScope());
}

// The bend zone a build made without the part, kept with the part's geometry for the bend's next build: what
// the operator read (the walls' faces, the journals of their edges, the values) and what it made (the zone,
// the nulls, and the three reports' journals as the run left them). A flap edited builds every later bend
// again with the same walls' cells: such a build takes the zone again instead of running the operator.
struct KeptZone : QorGeoFactory::Kept {
  std::vector<QorCell_var> pieces[2];
  QorBody_var faces[2];
  QorTpkJournalList edges[2];
  std::vector<double> values;
  QorBody_var zone, left, right;
  QorTpkJournalList journals[3];
};

// The cells of the domains of the body marked with the feature (a wall's piece in the unmerged part: its volume).
std::vector<QorCell_var> PieceCells(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                                    const QorBody_var& iBody)
{
  std::vector<QorCell_var> cells;
  for (int i = 1; iBody && iFeature && i <= iBody->GetNumberOfDomains(); ++i) {
    QorDomain* domain = iBody->GetDomain(i);
    const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, domain);
    if (!mark || mark.Ptr() != iFeature.Ptr()) continue;
    for (int k = 1; k <= domain->GetNumberOfCells(); ++k) cells.emplace_back(domain->GetCell(k));
  }
  return cells;
}

// Whether two journals hold the same items: types, objects, information and active modes alike.
bool SameItems(QorTpkJournalList& a, QorTpkJournalList& b)
{
  if (a.GetNumberOfElements() != b.GetNumberOfElements()) return false;
  for (int i = 1; i <= a.GetNumberOfElements(); ++i) {
    QorTpkJournalItem *x = a.GetElement(i)->CastToReportItem(), *y = b.GetElement(i)->CastToReportItem();
    if (!x || !y || x->GetType() != y->GetType() || x->IsActive() != y->IsActive() ||
        x->GetFirstObjs() != y->GetFirstObjs() || x->GetLastObjs() != y->GetLastObjs())
      return false;
    const QorTpkJournalInfo *u = x->GetAssociatedInfo(), *v = y->GetAssociatedInfo();
    if (!u != !v || (u && u->GetNumber() != v->GetNumber())) return false;
  }
  return true;
}
}  // namespace

QorShfBend_FD::QorShfBend_FD() = default;
QorShfBend_FD::~QorShfBend_FD() { Clean(); }

int QorShfBend_FD::Clean()
{
  CleanOperator();
  delete _bendJournal;
  delete _edgeJournal;
  _bendJournal = _edgeJournal = nullptr;
  for (QorBody_var* b : {&_wall1Faces, &_wall2Faces, &_wall1Body, &_wall2Body}) QorShfRemoveBody(*b);
  return 1;
}

void QorShfBend_FD::DiscardTaken()
{
  for (QorBody_var* b : {&_shape, &_left, &_right}) QorShfRemoveBody(*b);
}

int QorShfBend_FD::Build()
{
  if (PassThroughWhenInactive()) return 0;
  int faceFlag = 1;
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    try {
      Steps(c, faceFlag);
    } catch (...) {
      // Up to four reports may be open; what the run made and did not store leaves the factory.
      for (int i = 0; i < 8 && c.report && c.report->IsProcReportOpen(); ++i) c.report->EndProcReport();
      DiscardTaken();
      Clean();
      throw;
    }
  });
  Clean();
  return faceFlag ? 0 : 1;
}

void QorShfBend_FD::Steps(QorShfBuildContext& c, int& ioFaceFlag)
{
  const QorISpecObject_var self = c.feature;
  QorIBend_var onBuild(static_cast<QorBaseUnknown*>(self));
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
  QorISpecObject_var dual;
  if (component) component->GetDual(dual);
  const QorISpecObject_var bendFeature = QorShmFather(self);
  QorIBend_var bend(static_cast<QorBaseUnknown*>(bendFeature));
  if (!bend || !onBuild) (new QorMfErrNullPointerAccess("QorIBend"))->Throw(__FILE__, __LINE__);

  // Bend values, recomputed before any check.
  bend->ComputeAngle();
  double openAngle = 90;
  onBuild->GetOpenAngle(openAngle);
  bend->ComputeAllowance();
  double t = 0, r = 0;
  onBuild->GetThickness(t);
  if (!(t > 0.0)) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Thickness <= 0.");
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(self));
  if (samples) samples->GetBendRadius(r);
  // The allowance written above is one of this build's inputs: brought up to date now, it leaves the build
  // current once it ran (else the next reader of the build, its flat-pattern build, runs it again).
  QorISpecObject_var allowance;
  if (samples) samples->GetAllowanceParm(allowance);
  if (allowance) allowance->Update(QorIDomain_var());
  if (!(r >= 0.0)) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : BendRadius < 0.");

  QorListValQorISpecObject_var extremities;
  bend->GetBendExtremities(extremities);

  // Walls and orientations.
  auto prismSign = [](const QorISpecObject_var& iFolded) {
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iFolded));
    int sign = 0;
    if (prism) prism->GetOrientedNormal(sign);
    return sign;
  };
  QorISpecObject_var wall1, wall2;
  onBuild->GetWall1(wall1);
  if (!QorIShmFeature_var(static_cast<QorBaseUnknown*>(wall1))) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Cannot find First Wall.");
  const QorISpecObject_var folded1 = QorShfComponent(wall1, 0);
  const int o1 = prismSign(folded1);
  if (o1 == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Cannot find the orientation of the First Wall.");
  onBuild->GetWall2(wall2);
  if (!QorIShmFeature_var(static_cast<QorBaseUnknown*>(wall2))) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Cannot find Second Wall.");
  const QorISpecObject_var folded2 = QorShfComponent(wall2, 0);
  const int o2 = prismSign(folded2);
  if (o2 == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Cannot find the orientation of the Second Wall.");
  int b1 = 0, b2 = 0;
  onBuild->GetOrientation1(b1);
  if (b1 == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Cannot find the first orientation of the Bend.");
  onBuild->GetOrientation2(b2);
  if (b2 == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Bend : Cannot find the second orientation of the Bend.");

  const QorISpecObject_var bodyFeature = FoldedResultOUT();
  QorISpecObject_var neg1, neg2;
  onBuild->GetNegativeShapeFeature(1, neg1);
  onBuild->GetNegativeShapeFeature(2, neg2);
  if (!neg1 || !neg2) (new QorMfErrNullPointerAccess("negative shape"))->Throw(__FILE__, __LINE__);

  // Input: the unmerged folded part.
  QorISpecObject_var unmergedIn;
  QorIShmComponent_var dualComponent(static_cast<QorBaseUnknown*>(dual));
  if (dualComponent) dualComponent->GetResultIN(2, unmergedIn);
  unmergedIn = QorShfPiecesOf(unmergedIn);
  QorBody_var unmerged = QorShfPiecesBody(unmergedIn);

  // Reports of the two negatives and of the bend zone, opened on the unmerged part.
  c.report->CreateProcReport(QorShfReportInputs({unmergedIn}), QorShfNoKeys(1), 2, neg2);
  QorTpkJournalList* rightJournal = c.report->GetProcJournal();
  c.report->CreateProcReport(QorShfReportInputs({unmergedIn}), QorShfNoKeys(1), 2, neg1);
  QorTpkJournalList* leftJournal = c.report->GetProcJournal();
  c.report->CreateProcReport(QorShfReportInputs({unmergedIn}), QorShfNoKeys(1), 0, QorISpecObject_var());
  QorTpkJournalList* shapeJournal = c.report->GetProcJournal();
  _bendJournal = new QorTpkJournalList();

  // A sharply closed bend needs the walls' own material to trim against.
  const double a = openAngle * QorDegreeToRadian;
  if (std::fabs(openAngle) < 90 && (r - (r + t) * std::cos(a)) / std::sin(a) < 0) {
    _wall1Body = c.factory->CreateBody();
    _wall2Body = c.factory->CreateBody();
    QorShmMapTools::GetBody(c.container, wall1, unmerged, _wall1Body, 0);
    QorShmMapTools::GetBody(c.container, wall2, unmerged, _wall2Body, 0);
  }

  // Without the part, the zone depends on the walls' faces, their edges' journals and the values alone: it is
  // kept for the next build (below). A sharply closed bend also reads the walls' whole pieces: it runs every time.
  const bool keeping = !_wall1Body;

  // The walls' faces on the outer side of the bend. The walls' pieces those of the kept run (a flap edited before
  // the bend), their faces and their edges' journals are the kept ones, not read again.
  auto* kept = keeping ? dynamic_cast<KeptZone*>(c.factory->GetKept(self.Ptr())) : nullptr;
  std::vector<QorCell_var> pieces[2];
  if (keeping)
    for (int i = 0; i < 2; ++i) pieces[i] = PieceCells(c.container, i == 0 ? wall1 : wall2, unmerged);
  const bool samePieces = kept && !pieces[0].empty() && !pieces[1].empty() && kept->pieces[0] == pieces[0] &&
                          kept->pieces[1] == pieces[1];
  QorTpkJournalList edges[2];
  struct Side {
    const QorISpecObject_var& folded;
    int side;
    QorBody_var& faces;
    const char* missing;
  } sides[] = {{folded1, b1 * o1, _wall1Faces, "Build of Folded Bend : Cannot find First Wall in the ResultIN."},
               {folded2, b2 * o2, _wall2Faces, "Build of Folded Bend : Cannot find Second Wall in the ResultIN."}};
  for (Side& s : sides) {
    const int i = static_cast<int>(&s - sides);
    _edgeJournal = new QorTpkJournalList();
    if (samePieces) {
      s.faces = QorShmMapTools::SharingCells(c.factory, kept->faces[i]);
      kept->edges[i].Duplicate(_edgeJournal);
    } else {
      s.faces = c.factory->CreateBody();
      ioFaceFlag *= WallFaces(s.folded, s.side, unmergedIn, unmerged, s.faces);
      s.faces->Complete();
      if (ioFaceFlag == 0) QOR_SHF_UPDATE_FAIL(s.missing);
      QorShmTopoTools::RecordEdgesFromFaces(s.faces, unmerged, _edgeJournal);
    }
    if (keeping) _edgeJournal->Duplicate(&edges[i]);
    QorShmTopoTools::CopyTpkJournal(_edgeJournal, rightJournal);
    QorShmTopoTools::CopyTpkJournal(_edgeJournal, leftJournal);
    if (shapeJournal) {
      shapeJournal->InsertJournal(_edgeJournal);
    } else {
      delete _edgeJournal;
    }
    _edgeJournal = nullptr;
  }

  QorGeoFactory_var factory(c.factory);
  // The modeller offsets no cylinder down to radius 0: a sharp bend gets the modeller's resolution as its
  // inner radius, a difference no length of the part can show.
  const double inner = r > 0 ? r : c.factory->GetResolution(0);
  auto* op = Hold(new QorShmTechnoBendOperator(factory, _wall1Faces, _wall2Faces, QorBody_var(), _wall1Body, _wall2Body, inner,
                                               t, extremities, shapeJournal, leftJournal, rightJournal, _bendJournal, 0,
                                               QorBody_var()));
  op->SetWithoutPart(true);
  QorTpkJournalList* reports[3] = {shapeJournal, leftJournal, rightJournal};
  const std::vector<double> values = op->ValuesRead();
  const bool takenAgain = kept && kept->values == values && QorShmMapTools::SameCells(kept->faces[0], _wall1Faces) &&
                          QorShmMapTools::SameCells(kept->faces[1], _wall2Faces) &&
                          SameItems(kept->edges[0], edges[0]) && SameItems(kept->edges[1], edges[1]);
  // No bend zone: the walls tell why (they meet at no angle, another bend joins them, they lie apart);
  // else the zone does not fit on them (a radius or a thickness too large for the walls).
  auto noRoom = [&](int iLine) {
    CheckWalls(bendFeature, wall1, wall2, folded1, folded2);
    CheckWallsMeet(c, bendFeature, wall1, wall2, unmerged);
    char radius[32], thickness[32];
    std::snprintf(radius, sizeof radius, "%g", r);
    std::snprintf(thickness, sizeof thickness, "%g", t);
    RaiseBendError("ShfBendNoRoom", {NameOf(bendFeature), NameOf(wall1), NameOf(wall2), radius, thickness}, iLine);
  };
  if (takenAgain) {
    for (int i = 0; i < 3; ++i) {
      if (!reports[i]) continue;
      reports[i]->Clear();
      kept->journals[i].Duplicate(reports[i]);
    }
    _shape = QorShmMapTools::SharingCells(c.factory, kept->zone);
    if (kept->left) _left = QorShmMapTools::SharingCells(c.factory, kept->left);
    if (kept->right) _right = QorShmMapTools::SharingCells(c.factory, kept->right);
  } else {
    if (keeping) c.factory->SetKept(self.Ptr(), nullptr);
    if (op->Run() == 0) noRoom(__LINE__);
    op->GetShape(_shape);
    op->GetLeftNull(_left);
    op->GetRightNull(_right);
    if (keeping && _shape) {
      auto made = std::make_unique<KeptZone>();
      for (int i = 0; i < 2; ++i) made->pieces[i] = pieces[i];
      made->faces[0] = _wall1Faces;
      made->faces[1] = _wall2Faces;
      for (int i = 0; i < 2; ++i) edges[i].Duplicate(&made->edges[i]);
      made->values = values;
      made->zone = _shape;
      made->left = _left;
      made->right = _right;
      for (int i = 0; i < 3; ++i)
        if (reports[i]) reports[i]->Duplicate(&made->journals[i]);
      c.factory->SetKept(self.Ptr(), std::move(made));
    }
  }

  // The bend zone as the build's own result.
  if (!_shape) noRoom(__LINE__);
  QorMfDeleteScope(c.scopeContainer, self);
  QorShfCheckJournal(shapeJournal, _shape.Ptr(), {{unmerged.Ptr(), 0}});
  if (FAILED(c.report->StoreProcReport(_shape.Ptr(), 1, 0, QorISpecObject_var())))
    (new QorMfErrNullPointerAccess("bend zone not stored"))->Throw(__FILE__, __LINE__);
  _shape = QorBody_var();

  // Corner reliefs: the bends met, the mode, the deferral.
  QorICornerRelief_var reliefData(static_cast<QorBaseUnknown*>(bendFeature));
  int manage = 0;
  bend->GetManageCornerRelieves(manage);
  QorListValQorISpecObject_var met;
  if (manage && reliefData)
    reliefData->GetBends(met);
  else
    QorShfBendTools::AnalyzeBendsIntersection(bendFeature, met);
  int mode = 0;
  if (reliefData) reliefData->GetCornerRelievesMode(mode);
  // In mode 1 a corner relief stands where this bend meets another one; this bend builds the reliefs it
  // makes.
  for (int i = 1; mode == 1 && i <= met.Size(); ++i) {
    QorISpecObject_var common;
    QorShfCornerReliefTools::GetCommonCornerRelief(bendFeature, met[i], common);
    if (!common) QorShfCornerReliefTools::CreateCornerRelief(bendFeature, met[i], common);
  }
  bool defer = false;
  if (mode == 1 && !manage && reliefData) {
    reliefData->ClearBends();
    if (met.Size() > 0) {
      defer = true;
      for (int i = 1; i <= met.Size(); ++i) reliefData->SetBends(met[i]);
    } else {
      QorListValQorISpecObject_var existing;
      bend->GetCornerRelieves(existing);
      defer = existing.Size() > 0;
    }
  }
  bend->SetManageCornerRelieves(defer ? 1 : 0);
  QorListValQorISpecObject_var built;
  bend->GetBuildCornerRelieves(built);
  for (int i = 1; i <= built.Size(); ++i) {
    QorICornerRelief_var relief(static_cast<QorBaseUnknown*>(built[i]));
    if (!relief) continue;
    // Deferred, the reliefs are computed again on the flat pattern of this pass; else they are brought
    // up to date before they are cut.
    if (defer)
      relief->SetForceUpdate();
    else
      built[i]->Update(QorIDomain_var());
  }

  // The negatives.
  struct Negative {
    QorBody_var& body;
    QorTpkJournalList* journal;
    const QorISpecObject_var& feature;
  } negatives[] = {{_left, leftJournal, neg1}, {_right, rightJournal, neg2}};
  for (Negative& n : negatives) {
    if (!n.body) {
      n.body = c.factory->CreateBody();
      QorShmTopoTools::InactiveTpkJournal(n.journal);
    }
    if (ScopeDiffers(n.feature, self)) QorMfDeleteScope(c.scopeContainer, n.feature);
    QorShfCheckJournal(n.journal, n.body.Ptr(), {{unmerged.Ptr(), 0}});
    if (FAILED(c.report->StoreProcReport(n.body.Ptr(), 1, 2, n.feature)))
      (new QorMfErrNullPointerAccess("negative shape not stored"))->Throw(__FILE__, __LINE__);
  }

  // The part with the bend: its pieces put together when read.
  QorMfStoreResultWhenRead(bodyFeature);
  QorShfBuildDone(self);
}
