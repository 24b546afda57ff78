// The folded flange operator.
#include "QorShmTechnoFlangeOperator.h"

#include "QorShmOperatorSteps.h"
#include "QorShmTopoTools.h"

#include "QorIFlangeTie.h"

#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTopBodyTools.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

namespace
{
// The update error of a failed build, its diagnostic naming the failed step.
QorMfErrUpdate* FlangeError(const char* iWhat)
{
  QorMfErrUpdate* e = new QorMfErrUpdate();
  // The step name goes between the brackets; "courbe guide" gives "Error in the Build of the
  // Folded Shape of Flange (courbe guide).".
  e->SetDiagnostic(1, QorUnicodeString((std::string("Error in the Build of the Folded Shape of Flange (") + iWhat + ").").c_str()));
  return e;
}
// Raising leaves Run at once, so the statements after each check can rely on the step having
// succeeded; the destructor frees what the members hold.
#define QOR_SHM_FLANGE_RAISE(what) QOR_RAISE(FlangeError(what))

// The edge of the body lying along the guide edge (same end points within the resolution), bounding one face.
QorEdge* EdgeAlong(QorEdge* iGuideEdge, QorBody* iBody, double iResolution)
{
  const QorMathPoint a = iGuideEdge->GetStartVertex()->GetMathPoint(), b = iGuideEdge->GetEndVertex()->GetMathPoint();
  QorListPtrQorCell edges;
  iBody->GetAllCells(edges, 1);
  for (QorCell* c : edges) {
    QorEdge* e = static_cast<QorEdge*>(c);
    // The sweep may have reused the guide edge itself, and then no comparison of points is needed.
    if (e == iGuideEdge) return e;
    // Edges without end vertices cannot be compared, and an edge between two faces lies inside the
    // swept surface, where the sheet does not end.
    if (!e->GetStartVertex() || !e->GetEndVertex() || e->GetNumberOfBoundedCells(iBody) != 1) continue;
    const QorMathPoint p = e->GetStartVertex()->GetMathPoint(), q = e->GetEndVertex()->GetMathPoint();
    // The edge may run either way along the guide, so both pairings of the end points are tried.
    if ((p.DistanceTo(a) < iResolution && q.DistanceTo(b) < iResolution) ||
        (p.DistanceTo(b) < iResolution && q.DistanceTo(a) < iResolution))
      return e;
  }
  return nullptr;
}
} // namespace

QorShmTechnoFlangeOperator::QorShmTechnoFlangeOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iGuide,
                                                       const QorBody_var& iProfile, const double& iThickness,
                                                       QorIFlange_var iFlange, const QorBody_var& iInputShape,
                                                       const QorISpecObject_var& iInputFeature,
                                                       QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _guide(iGuide), _profile(iProfile), _inputShape(iInputShape),
      _inputFeature(iInputFeature), _flange(iFlange), _thickness(iThickness)
{
}

QorShmTechnoFlangeOperator::~QorShmTechnoFlangeOperator()
{
  // After a complete Run these members are all null; they hold something only when a step raised
  // an error before its own cleanup.
  delete _sweep;
  delete _thicken;
  if (_swept) _swept->GetGeoFactory()->Remove(_swept, 0);
  if (_reference) _reference->GetGeoFactory()->Remove(_reference, 0);
  delete _journal;
}

int QorShmTechnoFlangeOperator::ProfileContact(QorEdge_var& oEdge, short& oGuideOrientation, short& oEnd,
                                               QorFace_var& oSupport)
{
  // Two lookups depend on each other: the edge found where the profile meets the guide is the one
  // whose supporting face is sought on the input shape. Either failure gives 0.
  if (!QorShmTopoTools::GetProfileOrientation(GetFactory(), _guide, _profile, oEdge, oGuideOrientation, oEnd)) return 0;
  return QorShmTopoTools::GetFaceSupportedTheEdge(oEdge, _inputShape, _inputFeature, oSupport);
}

short QorShmTechnoFlangeOperator::GetThicknessOrientation()
{
  QorEdge_var edge;
  short g = 1, e = -1;
  QorFace_var support;
  // Without a contact there is nothing to derive the side from, and the thickness keeps its
  // positive sense.
  if (!ProfileContact(edge, g, e, support)) return 1;
  short l = 1;
  for (int i = 1; i <= support->GetNumberOfLoops(); ++i) {
    int position = 0;
    short o = 1;
    // A position above 0 means that the loop contains the edge; the orientation of the edge in
    // that loop is then one factor of the sign.
    if (support->GetLoop(i)->GetCellPosition(edge, position, o) && position > 0) {
      l = o;
      break;
    }
  }
  QorVolume_var volume;
  short s = 1;
  // Without a volume s stays 1, so the face counts as oriented like its solid.
  if (QorShmTopoTools::GetVoluneOfTheFaceSupportedTheEdge(support, _inputShape, volume))
    for (int i = 1; i <= volume->GetNumberOfShells(); ++i) {
      int position = 0;
      short o = 1;
      if (volume->GetShell(i)->GetCellPosition(support, position, o) && position > 0) {
        s = o == 1 ? 1 : -1;
        break;
      }
    }
  // Each factor is a relative orientation, so reversing any one of them moves the material to the
  // other side. With e = -1 and g, l and s all 1 the result is 1; with l = -1 instead it is -1.
  return static_cast<short>(-(e * g * l * s));
}

int QorShmTechnoFlangeOperator::GetSurfaceReference(QorBody_var& oReference)
{
  QorEdge_var edge;
  short g = 1, e = -1;
  QorFace_var support;
  if (!ProfileContact(edge, g, e, support)) return 0;
  QorListPtrQorCell supportList, related;
  supportList.Append(support.Ptr());
  _inputShape->GetRelatedFaces(supportList, related);
  QorListPtrQorCell faces;
  // The supporting face comes first, followed by its related faces; the orientations below are
  // appended in the same order because BuildBody pairs the two lists.
  faces.Append(support.Ptr());
  faces.Append(related);
  QorRawCollint orientations;
  for (QorCell* f : faces) {
    short o = 1;
    QorShmTopoTools::GetOrientation(QorCell_var(f), _inputShape, o);
    // A face whose orientation cannot be determined is taken as it is.
    orientations.Append(o == QorOrientUnknown ? 1 : o);
  }
  oReference = QorTopBodyTools::BuildBody(GetFactory(), faces, orientations, 1);
  return oReference ? 1 : 0;
}

int QorShmTechnoFlangeOperator::GetGuideFacesLaterales(QorListPtrQorCell& oEdges, QorListPtrQorCell& oFaces)
{
  if (_guide->GetNumberOfDomains() < 1) return 0;
  QorDomain* d = _guide->GetDomain(1);
  for (int i = 1; i <= d->GetNumberOfCells(); ++i) {
    QorEdge* e = dynamic_cast<QorEdge*>(d->GetCell(i));
    // The guide may contain edges only; any other cell makes the whole search fail.
    if (!e) return 0;
    oEdges.Append(e);
    QorListPtrQorCell around;
    e->GetBoundedCells(_inputShape, around);
    QorCell* side = nullptr;
    for (QorCell* c : around) {
      QorShFaceType type = QorShUnknownFace;
      QorFace* f = dynamic_cast<QorFace*>(c);
      // Of the faces of the input shape around the edge, the first one classified as a side face
      // is taken; top and bottom faces are passed over.
      if (f && QorShmTopoTools::IsATopBottomFace(QorFace_var(f), _inputFeature, type) && type == QorShSideFace) {
        side = c;
        break;
      }
    }
    if (!side) return 0;
    oFaces.Append(side);
  }
  // The two lists run in parallel: the face at an index belongs to the edge at the same index. On
  // failure they may be partly filled and must not be used.
  return oEdges.Size() > 0 && oEdges.Size() == oFaces.Size() ? 1 : 0;
}

QorMathDirection QorShmTechnoFlangeOperator::ComputeSweepDir(const QorBody_var& iSwept) const
{
  QorMathDirection direction;
  if (!iSwept || iSwept->GetNumberOfDomains() < 1) return direction;
  short o = 1;
  QorFace* face = dynamic_cast<QorFace*>(iSwept->GetDomain(1)->GetCell(1, &o));
  if (!face) return direction;
  QorSurLimits box;
  face->GetParamBox(box);
  // The normal is taken at one corner of the first face's parameter box and turned by the face's
  // orientation in its domain. A missing face or a zero normal leaves the default direction.
  const QorMathVector n = face->GetSurface()->EvalNormal(box.AtRatio(0.0, 0.0));
  if (n.Norm() > 0.0) direction = QorMathDirection(double(o) * n);
  return direction;
}

int QorShmTechnoFlangeOperator::Run()
{
  QorGeoFactory* factory = GetFactory();
  // 1-3. The swept surface, keeping its attitude to the sheet's face at the guide.
  if (!_guide || _guide->GetNumberOfDomains() != 1) QOR_SHM_FLANGE_RAISE("courbe guide");
  _sweep = CreateFrFTopologicalSweep(factory, _guide, _profile, 1, GetJournal());
  _sweep->SetOption(4);
  // The reference has to be set before the sweep runs, and its body is removed right after, when
  // the surface no longer needs it.
  if (!GetSurfaceReference(_reference)) QOR_SHM_FLANGE_RAISE("GetSurfaceReference");
  _sweep->SetReferenceSurface(_reference);
  _sweep->Run();
  _swept = _sweep->GetResult();
  delete _sweep;
  _sweep = nullptr;
  factory->Remove(_reference, 0);
  _reference = QorBody_var();
  if (!_swept) QOR_SHM_FLANGE_RAISE("Run du Thickness");

  // 4-5. The thickness side, written into the flange, and the sweep direction.
  const short o = GetThicknessOrientation();
  // The flange stores the sign itself, so later readers get the same side as the one used for the
  // thickening below.
  if (_flange) _flange->SetOrientThickFlange(o);
  _sweepDirection = ComputeSweepDir(_swept);

  // 6-8. The sheet, ended along the guide on the side faces' surfaces.
  _journal = new QorTpkJournalList;
  // The sign selects the side: thickness 2 with o = -1 thickens by -2. The separate journal lets
  // its entries be completed before they join the operator's.
  _thicken = new QorThickenOp(factory, _swept, o * _thickness, _journal);
  QorListPtrQorCell edges, sides;
  if (!GetGuideFacesLaterales(edges, sides)) QOR_SHM_FLANGE_RAISE("GetFacesLaterales");
  // A guide edge without a counterpart on the swept surface is skipped, and the thickening closes
  // the sheet there by itself.
  for (int i = 1; i <= edges.Size(); ++i)
    if (QorEdge* along = EdgeAlong(static_cast<QorEdge*>(edges[i]), _swept, factory->GetResolution(0)))
      _thicken->SetSurfaceForEdge(along, static_cast<QorFace*>(sides[i])->GetSurface());
  if (_thicken->Run() != 0) QOR_SHM_FLANGE_RAISE("Run du Thickness");
  QorBody* result = _thicken->GetResult();
  if (result) {
    result->Complete();
    SetResult(result);
  }

  // 9-10. The swept surface's faces reported deleted; faces created without information get 0.
  const QorListPtrQorGeometry sweptFaces = QorShmOperatorSteps::CellsOf(_swept, 2);
  // The swept faces are only a stage between the guide and the sheet, so they are recorded as
  // deleted here and once more in the operator's journal, which also recorded the sweep.
  _journal->Report(QorTpkDeletion, sweptFaces, QorListPtrQorGeometry(), nullptr);
  delete _thicken;
  _thicken = nullptr;
  _journal->Tass();
  for (int i = 1; i <= _journal->GetNumberOfElements(); ++i) {
    QorTpkJournalItem* item = _journal->GetElement(i)->CastToReportItem();
    if (item && item->GetType() == QorTpkCreation && !item->GetAssociatedInfo()) item->SetAssociatedInfo(new QorTpkJournalInfo(0));
  }
  if (QorTpkJournalList* j = GetJournal()) {
    j->InsertJournal(_journal);
    // The operator's journal has taken the entries over; clearing the pointer keeps the destructor
    // from deleting them.
    _journal = nullptr;
    j->Tass();
    factory->Remove(_swept, 0);
    _swept = QorBody_var();
    j->Report(QorTpkDeletion, sweptFaces, QorListPtrQorGeometry(), nullptr);
    j->Tass();
  } else {
    // Nobody asked for the history, so it is discarded with the swept surface.
    delete _journal;
    _journal = nullptr;
    factory->Remove(_swept, 0);
    _swept = QorBody_var();
  }
  return 1;
}
