// Recognition of walls, pockets and bends in a solid, the recognised elements and the wall graph.
#include "QorShmRecognition.h"

#include "QorIShmMapMarks.h"
#include "QorShmTopoTools.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTopBodyTools.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------------
// Recognised object.

QorShmRecognizedObject::QorShmRecognizedObject(char iType) : _type(iType), _journal(new QorTpkJournalList) {}

// The journal is created by the constructor and belongs to this object. Copies of its content
// handed to a report are separate.
QorShmRecognizedObject::~QorShmRecognizedObject()
{
  delete _journal;
  _next = nullptr;
}

namespace
{
// The reference of a face of the body: featurized for the context (the feature's geometrical element, or
// the feature's container for bends).
QorISpecObject_var Reference(const QorIContainer_var& iGeometry, QorFace* iFace, const QorBody_var& iBody,
                             const QorBaseUnknown_var& iContext)
{
  // A face that cannot be decoded gives a null reference. The wall and bend callers append it all
  // the same, which keeps each reference at the same position as its face.
  QorIFeaturize_var access(QorBRepDecode(iGeometry, iFace, iBody.Ptr()).Ptr());
  return access ? access->FeaturizeIn(iContext, QorBaseUnknown_var()) : QorISpecObject_var();
}

// The container of the part's features and their results (GetSpecContainer); the given container otherwise.
QorIContainer_var GeometryOf(const QorIContainer_var& iContainer)
{
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(iContainer));
  QorIContainer_var geometry = part ? part->GetSpecContainer() : QorIContainer_var();
  return geometry ? geometry : iContainer;
}

// The reference among an attribute's values whose first cell in the feature's result is the face.
bool SearchRSUR(QorFace* iFace, const QorISpecAttribute_var& iAttribute, const QorISpecObject_var& iFeature,
                QorListValQorISpecObject_var& ioReferences)
{
  if (!iAttribute) return false;
  for (int i = 1; i <= iAttribute->Size(); ++i) {
    QorISpecObject_var value(iAttribute->GetSpecObject(i), QorAdopt);
    QorIMfRsur_var reference(static_cast<QorBaseUnknown*>(value));
    if (!reference) continue;
    QorListPtr<QorCell> cells;
    // Compares cell addresses, so the face must come from the same result body that the reference
    // resolves to. A geometrically equal face of another body does not match.
    if (reference->GetCells(iFeature, cells) == S_OK && cells.Size() && cells[1] == iFace) {
      ioReferences.Append(value);
      return true;
    }
  }
  return false;
}
} // namespace

// Starts an empty journal at the end of a decode, so the next decode does not report the entries
// of the previous one again.
void QorShmRecognizedObject::renewJournal()
{
  delete _journal;
  _journal = new QorTpkJournalList;
}

// Opens the report first, because its journal is fetched from it afterwards, and then copies the
// recognition journal into it. Without a report nothing is done.
void QorShmRecognizedObject::startReport(const QorIMfProcReport_var& iReport, const QorISpecObject_var& iFeature)
{
  if (!iReport) return;
  QorListValQorISpecObject_var inputs;
  inputs.Append(iFeature);
  QorListValQorUnicodeString keys;
  keys.Append(MfKeyNone());
  iReport->CreateProcReport(inputs, keys, 2, QorISpecObject_var());
  if (QorTpkJournalList* journal = iReport->GetProcJournal()) {
    QorShmTopoTools::CopyTpkJournal(_journal, journal);
    journal->Tass();
  }
}

// Instantiates the body feature start-up in the container. The result is null when the container
// gives no start-up factory or no such start-up, and callers test for that.
QorISpecObject_var QorShmRecognizedObject::newBaseFace(const QorIContainer_var& iContainer)
{
  QorIMechanicalStartUpsFactory_var startups(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var startup = startups ? startups->GetBodyFeatureStartUp() : QorISpecObject_var();
  return startup ? QorISpecObject_var(startup->Instanciate("", iContainer, 0), QorAdopt) : QorISpecObject_var();
}

// Publishes a recognised wall. The report is opened with the recorded journal, the outline is
// stored on a new base feature, and the top and bottom faces are turned into references. The
// journal must be renewed last, since startReport reads it.
long QorShmRecognizedObject::bRepDecodeCreate(const QorIContainer_var& iContainer, const QorIMfProcReport_var& iReport,
                                              const QorBody_var& iBody, const QorISpecObject_var& iFeature)
{
  startReport(iReport, iFeature);
  _baseFace = newBaseFace(iContainer);
  if (iReport && _shape && _baseFace) iReport->StoreProcReport(_shape.Ptr(), 1, 2, _baseFace);
  const QorIContainer_var geometry = GeometryOf(iContainer);
  const QorBaseUnknown_var element(static_cast<QorBaseUnknown*>(QorIGeometricalElement_var(static_cast<QorBaseUnknown*>(iFeature))));
  _topSpecs.RemoveAll();
  _bottomSpecs.RemoveAll();
  for (const QorShmFaceContainer& fc : _top) _topSpecs.Append(Reference(geometry, fc.Ptr(), iBody, element));
  for (const QorShmFaceContainer& fc : _bottom) _bottomSpecs.Append(Reference(geometry, fc.Ptr(), iBody, element));
  renewJournal();
  return 0;
}

// A bend gets no base feature and stores no shape. Its references are made in the context of the
// container instead of the feature's geometrical element.
long QorShmRecognizedObject::bRepDecodeCreateBend(const QorIContainer_var& iContainer, const QorIMfProcReport_var& iReport,
                                                  const QorBody_var& iBody, const QorISpecObject_var& iFeature)
{
  startReport(iReport, iFeature);
  const QorIContainer_var geometry = GeometryOf(iContainer);
  const QorBaseUnknown_var context(static_cast<QorBaseUnknown*>(iContainer));
  _topSpecs.RemoveAll();
  _bottomSpecs.RemoveAll();
  for (const QorShmFaceContainer& fc : _top) _topSpecs.Append(Reference(geometry, fc.Ptr(), iBody, context));
  for (const QorShmFaceContainer& fc : _bottom) _bottomSpecs.Append(Reference(geometry, fc.Ptr(), iBody, context));
  renewJournal();
  return 0;
}

// Turns the first face of the pocket's shape into a sketch, then collects references to the side
// faces around it. A shape without faces returns early and leaves the earlier sketch and
// references in place.
long QorShmRecognizedObject::bRepDecodeCreatePocket(const QorIContainer_var& iContainer, const QorIMfProcReport_var&,
                                                    const QorBody_var& iBody, const QorISpecObject_var& iFeature)
{
  QorListPtrQorCell faces;
  if (_shape) _shape->GetAllCells(faces, 2);
  if (faces.Size() == 0) return 0;
  QorFace* face = static_cast<QorFace*>(faces[1]);
  short sign = 1;
  _sketchElements.RemoveAll();
  QorShmTopoTools::createSketchFromFace(iContainer, QorFace_var(face), iBody, iFeature, sign, _sketchElements, _sketch);
  // The sketch may be built with the opposite sense of the face, so the pocket's direction is
  // corrected by the returned sign: -1 with a sign of -1 becomes 1.
  _orientation = static_cast<short>(_orientation * sign);
  // The side faces around the pocket's face.
  const QorIContainer_var geometry = GeometryOf(iContainer);
  const QorBaseUnknown_var element(static_cast<QorBaseUnknown*>(QorIGeometricalElement_var(static_cast<QorBaseUnknown*>(iFeature))));
  _internSpecs.RemoveAll();
  // Walks all loops, so side faces around islands are found too. Each edge adds at most one side
  // face, and a face that borders several edges is added once for each.
  for (int l = 1; l <= face->GetNumberOfLoops(); ++l) {
    QorDomain* loop = face->GetLoop(l);
    for (int k = 1; loop && k <= loop->GetNumberOfCells(); ++k) {
      QorListPtrQorCell around;
      loop->GetCell(k)->GetBoundedCells(iBody, around);
      for (QorCell* c : around) {
        QorShFaceType type = QorShUnknownFace;
        QorFace* side = dynamic_cast<QorFace*>(c);
        if (side && QorShmTopoTools::IsATopBottomFace(QorFace_var(side), iFeature, type) && type == QorShSideFace) {
          _internSpecs.Append(Reference(geometry, side, iBody, element));
          break;
        }
      }
    }
  }
  return 0;
}

// Looks for references to reuse before making new ones, so a face already held by the second or
// third attribute keeps its existing object. The second attribute is searched first, and a new
// reference is made only when both fail.
long QorShmRecognizedObject::bRepDecodeModify(const QorISpecAttribute_var&, const QorISpecAttribute_var& iSecond,
                                              const QorISpecAttribute_var& iThird, const QorIContainer_var& iContainer,
                                              const QorIMfProcReport_var&, const QorBody_var& iBody,
                                              const QorISpecObject_var& iFeature)
{
  _baseFace = newBaseFace(iContainer);
  if (_baseFace && _shape) {
    QorListValQorBaseUnknown_var bodies;
    bodies.Append(QorBaseUnknown_var(_shape.Ptr()));
    // The outline is set directly as the result of the new base feature. The creation path stores
    // it through the report instead.
    QorMfSetResultBodies(_baseFace, bodies);
  }
  const QorIContainer_var geometry = GeometryOf(iContainer);
  const QorBaseUnknown_var element(static_cast<QorBaseUnknown*>(QorIGeometricalElement_var(static_cast<QorBaseUnknown*>(iFeature))));
  const auto decode = [&](const QorListValQorShmFaceContainer& iFaces, QorListValQorISpecObject_var& oReferences) {
    oReferences.RemoveAll();
    for (const QorShmFaceContainer& fc : iFaces)
      if (!SearchRSUR(fc.Ptr(), iSecond, iFeature, oReferences) && !SearchRSUR(fc.Ptr(), iThird, iFeature, oReferences))
        oReferences.Append(Reference(geometry, fc.Ptr(), iBody, element));
  };
  decode(_top, _topSpecs);
  decode(_bottom, _bottomSpecs);
  renewJournal();
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Recognition.

namespace
{
// Also serves as a type test: null means that there is no face or that its surface is not a plane.
QorPlane* PlaneOf(QorFace* iFace) { return iFace ? dynamic_cast<QorPlane*>(iFace->GetSurface()) : nullptr; }
QorCylinder* CylinderOf(QorFace* iFace) { return iFace ? dynamic_cast<QorCylinder*>(iFace->GetSurface()) : nullptr; }

QorMathPoint PointOf(QorFace* iFace)
{
  QorMathPoint p;
  iFace->GetSamplePoint(p);
  return p;
}

// A null body counts as 0 faces, so a boolean that returned nothing is not taken for a merge,
// which needs exactly 1.
int FaceCount(QorBody* iBody)
{
  QorListPtrQorCell faces;
  if (iBody) iBody->GetAllCells(faces, 2);
  return faces.Size();
}

double FirstFaceArea(QorBody* iBody)
{
  QorListPtrQorCell faces;
  if (iBody) iBody->GetAllCells(faces, 2);
  return faces.Size() ? std::abs(static_cast<QorFace*>(faces[1])->GetArea()) : 0.0;
}

// Clears the handle as well as the body, so calling it again on the same handle does nothing.
void RemoveBody(QorGeoFactory* iFactory, QorBody_var& ioBody)
{
  if (ioBody) iFactory->Remove(ioBody, 0);
  ioBody = QorBody_var();
}

// Three points of the edge on one line.
bool Straight(QorEdge* iEdge)
{
  QorEdgeCurve* c = iEdge->GetCurve();
  if (!c) return false;
  const double s0 = iEdge->GetStartParam().GetParam(), s1 = iEdge->GetEndParam().GetParam();
  const QorMathPoint a = c->EvalPoint(QorCrvParam(s0)), b = c->EvalPoint(QorCrvParam(s1)),
                     m = c->EvalPoint(QorCrvParam(0.5 * (s0 + s1)));
  // Measures how far the middle point lies from the chord. For a = (0,0,0), b = (10,0,0) and m =
  // (5,0.001,0) the cross product has length 0.01, and 0.01 / 10 = 0.001 exceeds the tolerance, so
  // the edge is not straight. A closed edge has a zero chord and is refused before the division.
  const QorMathVector ab = b - a;
  return ab.Norm() > 0.0 && (m - a).Cross(ab).Norm() / ab.Norm() < 1.0e-6;
}
} // namespace

// A thickness of -1 means not known yet. Run refuses to start until computeThicknessFromFace has
// replaced it. The usual order is then Run to sort the faces, nextWall for the walls,
// initBendRecognition with the walls found, and nextBend.
QorShmFacesRecognizeOperator::QorShmFacesRecognizeOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iBody,
                                                           int iReferenceFaceTag)
    : QorShmFacesRecognizeOperator(iFactory, iBody, iReferenceFaceTag, -1.0)
{
}

QorShmFacesRecognizeOperator::QorShmFacesRecognizeOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iBody,
                                                           int iReferenceFaceTag, double iThickness)
    : _body(iBody), _referenceTag(iReferenceFaceTag), _factory(iFactory), _thickness(iThickness)
{
}

// Removes the bodies kept by searchPockets. The wall list belongs to the caller, so only the
// pointer to it is dropped.
QorShmFacesRecognizeOperator::~QorShmFacesRecognizeOperator()
{
  for (QorBody_var& b : _work) RemoveBody(_factory, b);
  _walls = nullptr;
}

// Combines the face's sense on its surface with its orientation in the container: a plane normal
// (0,0,1) with senses -1 and 1 gives (0,0,-1). It fails for a non-planar face or an undetermined
// sense. The callers look for the facing side of the sheet at a positive distance along this
// normal.
long QorShmFacesRecognizeOperator::getNormal(const QorShmFaceContainer& iFace, QorMathVector& oNormal) const
{
  QorPlane* plane = PlaneOf(iFace.Ptr());
  const short s = iFace.Ptr() ? iFace->GetOrientationOnSurface() : 2;
  if (!plane || (s != 1 && s != -1)) return E_FAIL;
  oNormal = double(s * iFace.GetOrientation()) * plane->GetNormal().GetVector();
  return S_OK;
}

// Takes the thickness as the smallest distance from the reference face to a face of the same
// volume with the opposite normal. With such faces at 2 and 30 the result is 2. On failure
// _thickness is unchanged.
long QorShmFacesRecognizeOperator::computeThicknessFromFace()
{
  QorFace* face = _factory ? dynamic_cast<QorFace*>(_factory->FindGeometryFromTag(_referenceTag)) : nullptr;
  // The face must bound exactly one volume of the body, otherwise there is no single volume to
  // measure through.
  if (!face || face->GetNumberOfBoundedCells(_body) != 1) return E_FAIL;
  QorListPtrQorCell volumes;
  QorRawCollint orientations;
  face->GetBoundedCells(_body, volumes, &orientations);
  short o = 2;
  QorShmTopoTools::GetOrientation(QorCell_var(face), _body, o);
  QorMathVector n;
  if (getNormal(QorShmFaceContainer(QorFace_var(face), o), n) != S_OK) return E_FAIL;
  const QorMathPoint p0 = PointOf(face);
  QorListPtrQorCell faces;
  QorShmTopoTools::ExtractCell(QorCell_var(volumes[1]), faces, 2);
  double best = -1.0;
  for (QorCell* c : faces) {
    QorFace* other = static_cast<QorFace*>(c);
    short oo = 2;
    QorShmTopoTools::GetOrientation(QorCell_var(other), _body, oo);
    QorMathVector m;
    if (getNormal(QorShmFaceContainer(QorFace_var(other), oo), m) != S_OK) continue;
    const double dot = m.Dot(n);
    if (!(dot > -1.0 - _parallelTolerance && dot < -1.0 + _parallelTolerance)) continue;
    const QorMathVector pp = PointOf(other) - p0;
    const double G = pp.Norm(), d = pp.Dot(n);
    // G is the distance between the two sample points and d its part along the normal. The ratio
    // rejects faces lying mostly sideways: d = 2 with G = 50 gives 0.04 and is skipped, while G =
    // 10 gives 0.2 and counts. G is tested first to avoid a division by zero.
    if (G > 0.0 && d > 0.0 && d / G > 0.1 && (best < 0.0 || d < best)) best = d;
  }
  if (best < 0.0) return E_FAIL;
  _thickness = best;
  return S_OK;
}

// Sorts the faces of each volume into planar and cylindrical ones and ignores other surfaces. The
// later steps consume these two lists.
long QorShmFacesRecognizeOperator::Run()
{
  if (_thickness < 0.0) return E_FAIL;
  QorFace* reference = _referenceTag != -1 && _factory ? dynamic_cast<QorFace*>(_factory->FindGeometryFromTag(_referenceTag)) : nullptr;
  QorListPtrQorCell volumes;
  _body->GetAllCells(volumes, 3);
  for (QorCell* volume : volumes) {
    std::vector<std::pair<QorFace*, short>> faces;
    for (int s = 1; s <= volume->GetNumberOfBoundingDomains(); ++s) {
      QorDomain* shell = volume->GetBoundingDomain(s);
      for (int i = 1; shell && i <= shell->GetNumberOfCells(); ++i) {
        short o = 1;
        if (QorFace* face = dynamic_cast<QorFace*>(shell->GetCell(i, &o))) faces.emplace_back(face, o);
      }
    }
    // The reference face goes ahead of the other faces of its volume, because nextWall takes its
    // seed from the front of the list.
    for (auto& p : faces)
      if (p.first == reference) _planar.Append(QorShmFaceContainer(QorFace_var(p.first), p.second));
    for (auto& p : faces) {
      if (p.first == reference) continue;
      if (PlaneOf(p.first)) _planar.Append(QorShmFaceContainer(QorFace_var(p.first), p.second));
      else if (CylinderOf(p.first)) _cylindrical.Append(QorShmFaceContainer(QorFace_var(p.first), p.second));
    }
  }
  return S_OK;
}

// Moves a copy of the face onto the plane so that faces of both sides of a wall can be compared in
// one plane. The returned body belongs to the caller, who must remove it, and it is null when the
// transformation fails.
QorBody_var QorShmFacesRecognizeOperator::projectFaceOnPlane(const QorShmFaceContainer& iFace, QorPlane* iPlane, int* oPosition)
{
  const QorMathVector n = iPlane->GetNormal().GetVector();
  const double d = (PointOf(iFace.Ptr()) - iPlane->GetOrigin()).Dot(n);
  if (oPosition) {
    const double T = _thickness, e = _distanceTolerance;
    QorMathVector fn;
    // With a thickness of 2, a face at d = 2 gives 1 and one at d = -2 gives -1. At d = 0 the
    // face's normal decides: 1 if it agrees with the plane's, otherwise -1. A face at d = 5 gives
    // 2, meaning neither side.
    if (T - e < d && d < T + e) *oPosition = 1;
    else if (T - e < -d && -d < T + e) *oPosition = -1;
    else if (-e < d && d < e) *oPosition = getNormal(iFace, fn) == S_OK && fn.Dot(n) > 0.0 ? 1 : -1;
    else *oPosition = 2;
  }
  // Parallel planar faces project by a translation along the plane's normal.
  QorBody_var single(_factory->CreateBody());
  QorDomain* shell = single->CreateDomain(2, 3, 3);
  single->AddDomain(shell);
  shell->AddCell(iFace.Ptr(), 1);
  single->Complete();
  // For a plane at z = 0 and a face at z = 2, d is 2 and the copy moves by (0,0,-2). The wrapper
  // body is only the input of the move and is removed afterwards.
  QorTransfoManager move(QorMathTransformation(-d * n), _factory, 0);
  move.Add(single.Ptr());
  QorBody_var projected;
  if (move.Run() == 0) projected = dynamic_cast<QorBody*>(move.ReadImage(single.Ptr()));
  RemoveBody(_factory, single);
  return projected;
}

// Grows one wall from a seed. Parallel faces at the right distance become candidates, and those
// whose projections join the seed's outline are moved from _planar to the wall. S_FALSE means that
// the seed had no facing candidate.
long QorShmFacesRecognizeOperator::buildWall(int iSeed, QorShmRecognizedObject& ioObject)
{
  // A copy is needed, because the seed's entry is removed from _planar further down while the seed
  // is still in use.
  const QorShmFaceContainer seed = _planar[iSeed];
  QorMathVector n;
  if (getNormal(seed, n) != S_OK) return E_FAIL;
  const QorMathPoint p0 = PointOf(seed.Ptr());
  QorListValQorShmFaceContainer tops, bottoms;
  bottoms.Append(seed);
  for (int i = 1; i <= _planar.Size(); ++i) {
    if (i == iSeed) continue;
    QorMathVector m;
    if (getNormal(_planar[i], m) != S_OK) continue;
    const double dot = m.Dot(n);
    if (!(std::abs(dot) > 1.0 - _parallelTolerance && std::abs(dot) < 1.0 + _parallelTolerance)) continue;
    const double d = (PointOf(_planar[i].Ptr()) - p0).Dot(n);
    // With a thickness of 2, a face at d = 2 with the opposite normal is a top candidate, and one
    // at d = 0 with the same normal is a bottom candidate. Parallel faces at other distances
    // belong to something else.
    if (dot < 0.0 && _thickness - _distanceTolerance < d && d < _thickness + _distanceTolerance) tops.Append(_planar[i]);
    else if (dot > 0.0 && -_distanceTolerance < d && d < _distanceTolerance) bottoms.Append(_planar[i]);
  }
  if (tops.Size() == 0) {
    // Dropping the seed lets nextWall move on. Left at the front, it would be chosen again for
    // ever.
    _planar.RemovePosition(iSeed);
    return S_FALSE;
  }
  QorPlane* plane = PlaneOf(seed.Ptr());
  QorListValQorShmFaceContainer topFaces, bottomFaces;
  bottomFaces.Append(seed);
  bottoms.RemoveValue(seed);
  int position = 2;
  // The seed lies on its own plane, so the position reflects its normal against the plane's
  // normal. It becomes the wall's orientation below.
  QorBody_var outline = projectFaceOnPlane(seed, plane, &position);
  _planar.RemoveValue(seed);
  if (!outline) return E_INVALIDARG;
  // Faces merging into the outline move to the wall, tops then bottoms, until none merges.
  const auto merge = [&](QorListValQorShmFaceContainer& ioCandidates, QorListValQorShmFaceContainer& ioWall) -> int {
    int merged = 0;
    // Runs backwards because a merged candidate is removed from the list, which shifts the entries
    // after it.
    for (int i = ioCandidates.Size(); i >= 1; --i) {
      QorBody_var projected = projectFaceOnPlane(ioCandidates[i], plane, nullptr);
      if (!projected) continue;
      QorTopologicalOperator op(_factory);
      QorBody_var united(op.Union(outline, projected));
      RemoveBody(_factory, projected);
      // One face in the union means that the candidate joins the outline; a separate one would
      // leave two. The union then replaces the outline, and the body that is no longer needed is
      // removed in either case.
      if (FaceCount(united) == 1) {
        RemoveBody(_factory, outline);
        outline = united;
        ioWall.Append(ioCandidates[i]);
        _planar.RemoveValue(ioCandidates[i]);
        ioCandidates.RemovePosition(i);
        ++merged;
      } else {
        RemoveBody(_factory, united);
      }
    }
    return merged;
  };
  // Tops go first, since a wall needs at least one. Each merge enlarges the outline and may let
  // faces of the other side join in the next pass. The loop ends at the first pass that adds
  // nothing.
  for (;;) {
    if (merge(tops, topFaces) == 0) break;
    if (merge(bottoms, bottomFaces) == 0) break;
  }
  // Facing candidates existed but none overlapped the outline. The object stays unknown, and the
  // candidates remain in _planar for other seeds.
  if (topFaces.Size() == 0) {
    RemoveBody(_factory, outline);
    ioObject.setType('u');
    return S_OK;
  }
  if (topFaces.Size() + bottomFaces.Size() <= 1 || outline->GetNumberOfDomains() == 0) return E_INVALIDARG;
  if (FaceCount(outline) != 1) return E_UNEXPECTED;
  ioObject.setType('w');
  ioObject.setBottomList(bottomFaces);
  ioObject.setTopList(topFaces);
  ioObject.setShape(outline);
  ioObject.setOrientation(static_cast<short>(position == -1 ? -1 : 1));
  return searchPockets(ioObject);
}

// Looks across the inner loops of the wall's faces and pairs each face found on the bottom side
// with one from the top side. A pair of the same outline becomes a pocket chained after the wall.
long QorShmFacesRecognizeOperator::searchPockets(QorShmRecognizedObject& ioWall)
{
  // The faces across the holes of the wall's faces: from bottom faces, then from top faces.
  QorBody_var work(_factory->CreateBody());
  // Registered at once, so the destructor removes this body whichever way the method ends.
  _work.push_back(work);
  QorListValQorShmFaceContainer lists[2];
  const QorListValQorShmFaceContainer sides[2] = {ioWall.getBottomList(), ioWall.getTopList()};
  for (int k = 0; k < 2; ++k)
    for (const QorShmFaceContainer& fc : sides[k]) {
      QorFace* face = fc.Ptr();
      // Starts at 2 because the first loop is the face's outer boundary and not a hole.
      for (int l = 2; l <= face->GetNumberOfLoops(); ++l) {
        QorDomain* loop = face->GetLoop(l);
        QorEdge* first = loop && loop->GetNumberOfCells() ? dynamic_cast<QorEdge*>(loop->GetCell(1)) : nullptr;
        if (!first) continue;
        QorDomain* domain = work->CreateDomain(2, 3, 3);
        work->AddDomain(domain);
        QorListPtrQorCell cells;
        QorFace* across = QorTopTools::GetComplementaryCell(_body, face, first, cells, work, domain);
        if (across) lists[k].Append(QorShmFaceContainer(QorFace_var(across), fc.GetOrientation()));
      }
    }
  // A pocket needs a face from each side, so an empty list on either side ends the search without
  // an error.
  if (lists[0].Size() == 0 || lists[1].Size() == 0) return S_OK;
  QorListPtrQorCell outlineFaces;
  ioWall.getShape()->GetAllCells(outlineFaces, 2);
  QorPlane* plane = PlaneOf(static_cast<QorFace*>(outlineFaces[1]));
  if (!plane) return S_OK;
  // New pockets go to the end of the chain, so objects already linked to the wall are kept and
  // pockets follow in the order found.
  QorShmRecognizedObject* last = &ioWall;
  while (last->next()) last = last->next();
  while (lists[0].Size()) {
    const QorShmFaceContainer a = lists[0][1];
    lists[0].RemovePosition(1);
    QorBody_var pa = projectFaceOnPlane(a, plane, nullptr);
    for (int i = 1; pa && i <= lists[1].Size(); ++i) {
      QorBody_var pb = projectFaceOnPlane(lists[1][i], plane, nullptr);
      if (!pb) continue;
      QorTopologicalOperator op(_factory);
      QorBody_var united(op.Union(pa, pb)), common(op.Inter(pa, pb));
      RemoveBody(_factory, pb);
      const bool merged = FaceCount(united) == 1;
      // Equal areas of union and intersection mean that the two outlines coincide. Two equal 10 by
      // 10 faces give 100 and 100 and form a pocket. An 8 by 8 face inside a 10 by 10 one gives
      // 100 and 64, so the faces merge but no pocket is made.
      const bool same = merged && std::abs(FirstFaceArea(united) - FirstFaceArea(common)) < 0.1;
      RemoveBody(_factory, united);
      RemoveBody(_factory, common);
      if (!merged) continue;
      if (same) {
        QorShmRecognizedObject* pocket = new QorShmRecognizedObject('p');
        // The pocket's shape is built from the face itself and not from its projection, so it
        // stays where the face lies in the solid.
        QorBody_var shape(_factory->CreateBody());
        QorDomain* d = shape->CreateDomain(2, 3, 3);
        shape->AddDomain(d);
        d->AddCell(a.Ptr(), a.GetOrientation());
        shape->Complete();
        pocket->setShape(shape);
        pocket->setOrientation(a.GetOrientation());
        pocket->addBottom(a);
        pocket->addTop(lists[1][i]);
        last->setNext(pocket);
        last = pocket;
      }
      // The first top face that merges is used up even if the areas differ, and the search moves
      // on to the next bottom face.
      lists[1].RemovePosition(i);
      break;
    }
    RemoveBody(_factory, pa);
  }
  return S_OK;
}

// Tries seeds from the front until a wall is found or fewer than two planar faces remain. Every
// attempt that lets the loop go on has removed its seed, so the list shrinks and the loop ends.
// Pass an object of type 'u'; if it is still 'u' afterwards, there are no more walls.
long QorShmFacesRecognizeOperator::nextWall(QorShmRecognizedObject& ioObject)
{
  while (ioObject.getType() == 'u' && _planar.Size() >= 2) {
    const long rc = buildWall(1, ioObject);
    if (rc != S_OK && rc != S_FALSE) return rc;
  }
  return S_OK;
}

// Builds the wall from a given face instead of the first one. S_OK is also returned when the face
// is not in _planar or has no facing side, so check the object's type to see whether a wall was
// found.
long QorShmFacesRecognizeOperator::updateWall(const QorFace_var& iFace, QorShmRecognizedObject& ioObject)
{
  for (int i = 1; i <= _planar.Size(); ++i)
    if (_planar[i].Ptr() == iFace.Ptr()) {
      const long rc = buildWall(i, ioObject);
      return rc == S_FALSE ? S_OK : rc;
    }
  return S_OK;
}

// Faces taken out here can no longer start or join a wall.
long QorShmFacesRecognizeOperator::removePlanarFaces(const QorListPtrQorFace& iFaces)
{
  for (QorFace* face : iFaces)
    for (int i = _planar.Size(); i >= 1; --i)
      if (_planar[i].Ptr() == face) _planar.RemovePosition(i);
  return S_OK;
}

// Returns the wall's position, counted from 1, with side 1 for bottom and 0 for top. If no wall
// has the face the result is -1 and oSide is not written. That is also the answer until
// initBendRecognition has set the wall list.
int QorShmFacesRecognizeOperator::getWall(const QorFace_var& iFace, int& oSide) const
{
  for (int w = 1; _walls && w <= _walls->Size(); ++w) {
    QorShmRecognizedObject* wall = (*_walls)[w];
    for (const QorShmFaceContainer& fc : wall->getBottomList())
      if (fc.Ptr() == iFace.Ptr()) {
        oSide = 1;
        return w;
      }
    for (const QorShmFaceContainer& fc : wall->getTopList())
      if (fc.Ptr() == iFace.Ptr()) {
        oSide = 0;
        return w;
      }
  }
  return -1;
}

// Finds for each cylinder the two walls it connects and drops the cylinders that do not connect
// exactly two. The list is kept by address, so it must stay alive and keep its order while
// nextBend is used, since bends refer to walls by position.
long QorShmFacesRecognizeOperator::initBendRecognition(QorListPtrQorShmRecognizedObject& iWalls)
{
  _walls = &iWalls;
  for (int i = _cylindrical.Size(); i >= 1; --i) {
    QorShmFaceContainer& c = _cylindrical[i];
    c.wall1 = c.wall2 = -1;
    bool clash = false;
    QorListPtrQorCell edges;
    QorShmTopoTools::ExtractCell(QorCell_var(c.Ptr()), edges, 1);
    for (QorCell* e : edges) {
      QorEdge* edge = static_cast<QorEdge*>(e);
      QorListPtrQorCell across;
      edge->GetBoundedCells(_body, across);
      QorFace* other = nullptr;
      for (QorCell* a : across)
        if (a != c.Ptr() && a->GetDimension() == 2) other = static_cast<QorFace*>(a);
      // Only planar neighbours across a straight edge count, as a bend meets its walls along
      // straight lines. The curved edges at the ends of the bend are ignored.
      if (!other || !PlaneOf(other) || !Straight(edge)) continue;
      int side = 0;
      const int w = getWall(QorFace_var(other), side);
      if (w < 0) continue;
      if (c.wall1 == -1) {
        c.wall1 = w;
        c.side1 = side;
      } else if (c.wall1 == w) {
        // One cylinder must touch a given wall on one side only. If it meets the bottom of wall 1
        // and also its top, it cannot be a bend face.
        clash = clash || c.side1 != side;
      } else if (c.wall2 == -1) {
        c.wall2 = w;
        c.side2 = side;
      } else if (c.wall2 == w) {
        clash = clash || c.side2 != side;
      } else {
        clash = true;
      }
    }
    // Resetting both walls lets the next test drop clashing cylinders together with those that
    // touch fewer than two walls.
    if (clash) c.wall1 = c.wall2 = -1;
    if (c.wall2 == -1) {
      _cylindrical.RemovePosition(i);
      continue;
    }
    // Puts the lower wall first, so that nextBend can compare pairs directly. Walls 3 and 1 with
    // sides 0 and 1 become walls 1 and 3 with sides 1 and 0.
    if (c.wall1 > c.wall2) {
      std::swap(c.wall1, c.wall2);
      std::swap(c.side1, c.side2);
    }
  }
  return S_OK;
}

// Checks that the cylinders have one radius and are tangent to both walls, within 10 percent.
// oRadius is written only on success.
bool QorShmFacesRecognizeOperator::groupRadius(const QorListValQorShmFaceContainer& iGroup, int iWall1, int iSide1,
                                               int iWall2, int iSide2, double& oRadius)
{
  if (iGroup.Size() == 0 || !_walls) return false;
  QorPlane* planes[2] = {nullptr, nullptr};
  const int walls[2] = {iWall1, iWall2}, sides[2] = {iSide1, iSide2};
  for (int k = 0; k < 2; ++k) {
    QorShmRecognizedObject* wall = (*_walls)[walls[k]];
    // The first face stands for the whole side, since buildWall gathers faces of one side in the
    // same plane within tolerance.
    const QorListValQorShmFaceContainer faces = sides[k] == 1 ? wall->getBottomList() : wall->getTopList();
    if (faces.Size() == 0) return false;
    planes[k] = PlaneOf(faces[1].Ptr());
    if (!planes[k]) return false;
  }
  const double r = CylinderOf(iGroup[1].Ptr())->GetRadius();
  for (const QorShmFaceContainer& fc : iGroup) {
    QorCylinder* cyl = CylinderOf(fc.Ptr());
    if (!cyl || std::abs(cyl->GetRadius() - r) > 0.1 * r) return false;
    const QorMathAxis axis = cyl->GetAxis();
    for (QorPlane* plane : planes) {
      const QorMathVector n = plane->GetNormal().GetVector();
      if (std::abs(axis.GetThirdDirection().Dot(n)) > 0.1) return false;
      // A cylinder is tangent to a plane when its axis lies one radius away. For r = 5, a distance
      // between 4.5 and 5.5 is accepted.
      const double dist = std::abs((axis.GetOrigin() - plane->GetOrigin()).Dot(n));
      if (std::abs(dist - r) > 0.1 * r) return false;
    }
  }
  oRadius = r;
  return true;
}

// Pairs the inner and outer cylinders of one bend and fills the object with type 'b'. If a pair
// fails the radius or thickness checks, the call ends with S_OK and type 'u', and the cylinders of
// that pair are already gone from the list.
long QorShmFacesRecognizeOperator::nextBend(QorShmRecognizedObject& ioObject)
{
  while (ioObject.getType() == 'u' && _cylindrical.Size() >= 2) {
    // Copied because its entry leaves the list in the loop below. The seed matches its own group,
    // so each round removes at least one cylinder and the outer loop ends.
    const QorShmFaceContainer seed = _cylindrical[1];
    QorListValQorShmFaceContainer group, facing;
    for (int i = _cylindrical.Size(); i >= 1; --i) {
      const QorShmFaceContainer& c = _cylindrical[i];
      if (c.wall1 != seed.wall1 || c.wall2 != seed.wall2) continue;
      // Faces on the same sides as the seed join its group, and those on the opposite side of both
      // walls form the facing group. Mixed cases stay in the list. Inserting at the front while
      // walking backwards keeps the original order.
      if (c.side1 == seed.side1 && c.side2 == seed.side2) group.InsertAt(1, c);
      else if (c.side1 != seed.side1 && c.side2 != seed.side2) facing.InsertAt(1, c);
      else continue;
      _cylindrical.RemovePosition(i);
    }
    if (facing.Size() == 0) continue;
    double r1 = 0.0, r2 = 0.0;
    if (!groupRadius(group, seed.wall1, seed.side1, seed.wall2, seed.side2, r1) ||
        !groupRadius(facing, facing[1].wall1, facing[1].side1, facing[1].wall2, facing[1].side2, r2))
      return S_OK;
    // The two radii must differ by the sheet thickness within 10 percent. With a thickness of 2,
    // radii of 5 and 3 pass, while 5 and 4 do not.
    if (std::abs(std::abs(r1 - r2) - _thickness) > 0.1 * _thickness) return S_OK;
    const bool seedOuter = r1 > r2;
    // The outer cylinders are the top of the bend, whichever group the seed belongs to.
    const QorListValQorShmFaceContainer& top = seedOuter ? group : facing;
    ioObject.setType('b');
    ioObject.setTopList(top);
    ioObject.setBottomList(seedOuter ? facing : group);
    // Uses the inner radius enlarged by one percent: radii of 5 and 3 give 3.03.
    ioObject.setRadius(std::min(r1, r2) * 1.01);
    ioObject.setWall1(seed.wall1);
    ioObject.setWall2(seed.wall2);
    // The orientation is 1 when the outer cylinder meets the bottom side of the wall, and -1 when
    // it meets the top side.
    ioObject.setOrientationForWall1(top[1].side1 == 1 ? 1 : -1);
    ioObject.setOrientationForWall2(top[1].side2 == 1 ? 1 : -1);
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------
// Wall graph.

QOR_IMPLEMENT_INTERFACE(QorIShmMapMarks, QorBaseUnknown, "{5E2B9D41-7C30-4A8F-9B16-E4D07A25C3F8}", "SheetModeler")

QorIShmMapMarks_var QorShmMapMarks()
{
  QorBaseUnknown* object = QorCreateLateTypedObject("QorShmMapMarks");
  if (!object) return QorIShmMapMarks_var();
  QorIShmMapMarks_var marks(object);
  // The handle holds its own reference by now, so the one that came with the creation is given
  // back.
  object->Release();
  return marks;
}

QorShmBendCreator::QorShmBendCreator(const QorGeoFactory_var& iFactory, const QorIContainer_var& iContainer,
                                     const QorBody_var& iBody)
    : _body(iBody), _container(iContainer), _factory(iFactory)
{
}

// The nodes and arcs made by CreateGraph belong to the graph and are deleted with it.
QorShmBendCreator::~QorShmBendCreator() { _graph.DeleteAllComponents(); }

// Makes one node for each wall and an arc between two walls whose bodies intersect. Each pair is
// tested once, so 4 walls take 6 tests.
int QorShmBendCreator::CreateGraph(const QorListValQorISpecObject_var& iWalls)
{
  const int n = iWalls.Size();
  QorIShmMapMarks_var marks = QorShmMapMarks();
  std::vector<QorBody_var> made, bodies;
  std::vector<QorShGraphNode*> nodes;
  for (int i = 1; i <= n; ++i) {
    QorBody_var body;
    if (_factory) {
      body = QorBody_var(_factory->CreateBody());
      made.push_back(body);
    }
    const bool found = body && marks && _body && marks->GetBody(_container, iWalls[i], _body, body, 0) != 0;
    // A wall without a body gets a null entry, so that bodies and nodes share the same index. It
    // still has a node, but no arc.
    bodies.push_back(found ? body : QorBody_var());
    nodes.push_back(_graph.CreateNode(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iWalls[i]))));
  }
  if (_factory) {
    QorTopologicalOperator op(_factory);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (bodies[i] && bodies[j] && op.IsIntersecting(bodies[i], bodies[j])) _graph.CreateArc(nodes[i], nodes[j]);
  }
  // The bodies serve only the intersection tests, and the nodes refer to the wall features, so all
  // of them can go now, including those that were not filled.
  for (QorBody_var& b : made) _factory->Remove(b, 1);
  return 0;
}

// Call CreateGraph first. Three walls in a U have two arcs and form a tree, while four walls
// closed into a ring have four arcs and do not.
bool QorShmBendCreator::IsBasicAutoBend() { return QorShGraphAnalyser::IsATree(&_graph) != 0; }
