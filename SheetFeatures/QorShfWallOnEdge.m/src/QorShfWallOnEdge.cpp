// The wall on edge: its attributes, the analysis of the support edge (the skin and side faces meeting at
// it, the sketch axes from the angle and the sketch direction), the rectangular profile standing on the
// edge with its two set-back constraints, and the refresh of that profile from the values.
//
// The sketch axes are built from the normals of the skin and side faces taken away from the matter: the
// first axis runs along the edge, the second leaves the skin face at the angle; the sketch normal is then
// the side face's outward normal, so that a wall whose material lies over the support (MatterSide 1) has
// its thickness against the sketch normal.
#include "QorShfWallOnEdgeData.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfBendTools.h"

#include "QorISheetMetalParameters.h"
#include "QorIBend.h"
#include "QorIShfPrism.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIWall.h"
#include "QorIWallOnEdge.h"
#include "QorShmTopoTools.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathVector.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Holds no data of its own: each accessor reads or writes attributes of the feature behind
// GetImpl(), so values survive only there. Several methods return 1 even when they found nothing,
// and callers then test the output. BuildProfileSketch fixes the order in which sketch points and
// lines are created, and UpdateProfileSketch finds them again by index, so the two methods must
// change together.
class QorShfWallOnEdge : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfWallOnEdge)
public:
  int GetListOfSpecEdge(QorListValQorISpecObject_var& oEdges) { return GetList(Keys().ListOfSpecEdge, oEdges); }
  int SetListOfSpecEdge(const QorListValQorISpecObject_var& iEdges) { return SetList(Keys().ListOfSpecEdge, iEdges, true); }
  int GetListVertex(QorListValQorISpecObject_var& oVertices) { return GetList(Keys().ListVertex, oVertices); }
  int SetListVertex(const QorListValQorISpecObject_var& iVertices) { return SetList(Keys().ListVertex, iVertices, false); }
  int GetHeightParm(QorISpecObject_var& oParm) { return Held(Keys().Height, oParm); }
  int GetHeight(double& oHeight) { return Value(Keys().Height, oHeight); }
  int SetHeight(const double& iHeight);
  int GetAngleParm(QorISpecObject_var& oParm) { return Held(Keys().Angle, oParm); }
  int GetAngle(double& oAngle) { return Value(Keys().Angle, oAngle); }
  int GetFirstConstraint(QorISpecObject_var& oConstraint) { return Held(Keys().FirstConstraint, oConstraint); }
  int SetFirstConstraint(const QorISpecObject_var& iConstraint) { return SetHeld(Keys().FirstConstraint, iConstraint); }
  // Getter and setter share one routine: the pointer that is not null tells ConstraintValue
  // whether to read or to write.
  int GetFirstConstraintValue(double& oValue) { return ConstraintValue(Keys().FirstConstraint, &oValue, nullptr); }
  int SetFirstConstraintValue(const double& iValue) { return ConstraintValue(Keys().FirstConstraint, nullptr, &iValue); }
  int GetSecondConstraint(QorISpecObject_var& oConstraint) { return Held(Keys().SecondConstraint, oConstraint); }
  int SetSecondConstraint(const QorISpecObject_var& iConstraint) { return SetHeld(Keys().SecondConstraint, iConstraint); }
  int GetSecondConstraintValue(double& oValue) { return ConstraintValue(Keys().SecondConstraint, &oValue, nullptr); }
  int SetSecondConstraintValue(const double& iValue) { return ConstraintValue(Keys().SecondConstraint, nullptr, &iValue); }
  int GetLength1Parm(QorISpecObject_var& oParm) { return Held(Keys().Length1, oParm); }
  int GetLength1(double& oLength) { return Value(Keys().Length1, oLength); }
  int GetLength2Parm(QorISpecObject_var& oParm) { return Held(Keys().Length2, oParm); }
  int GetLength2(double& oLength) { return Value(Keys().Length2, oLength); }
  int GetOML(int& o) { return Integer(Keys().OML, &o, nullptr); }
  int SetOML(const int& i) { return Integer(Keys().OML, nullptr, &i); }
  int GetRefCotation(int& o) { return Integer(Keys().RefCotation, &o, nullptr); }
  int SetRefCotation(const int& i) { return Integer(Keys().RefCotation, nullptr, &i); }
  int GetUserBend(int& o) { return Integer(Keys().UserBend, &o, nullptr); }
  int SetUserBend(const int& i) { return Integer(Keys().UserBend, nullptr, &i); }
  int GetMatterSide(int& o) { return Integer(Keys().MatterSide, &o, nullptr); }
  int SetMatterSide(const int& i) { return Integer(Keys().MatterSide, nullptr, &i); }
  int GetSketchDirection(int& o) { return Integer(Keys().SketchDirection, &o, nullptr); }
  int SetSketchDirection(const int& i) { return Integer(Keys().SketchDirection, nullptr, &i); }
  int ComputeRemainingLengths(int iRefCotation, double iLength1, double iLength2, double& oFirst, double& oSecond);
  int BuildProfileSketch(QorISpecObject_var& oPlane, QorISpecObject_var& oSketch);
  int CreateSketchPlane(const QorISpecObject_var& iEdge, QorISpecObject_var& oPlane, const QorISpecObject_var& iResult,
                        const QorIContainer_var& iContainer);
  int GetEdgeDomain(const QorISpecObject_var& iEdge, QorWire_var& oWire);
  int FeaturizeEdgeVertices(const QorISpecObject_var& iEdge, QorISpecObject_var& oStart, QorISpecObject_var& oEnd);
  int CheckEdgeSelection();
  int ComputeSketchAxis(double& oLength, double oOrigin[3], double oFirst[3], double oSecond[3]);
  int GetEdgeExtremities(const QorISpecObject_var& iEdge, double oStart[3], double oEnd[3]);
  int GetGeneratedWall(const QorISpecObject_var& iFeature, QorISpecObject_var& oWall);
  int UpdateProfileSketch();
  int GetSupportWall(const QorISpecObject_var& iEdge, QorISpecObject_var& oWall);

private:
  static const QorShfAttributeNames<QorUnicodeString>& Keys() { return ShfAttributeNameTable; }
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  // The first entry of the edge list, or null when the list is empty. The axis, set-back and
  // profile computations all start from it.
  QorISpecObject_var SupportEdge();
  int GetList(const QorUnicodeString& iName, QorListValQorISpecObject_var& oList);
  int SetList(const QorUnicodeString& iName, const QorListValQorISpecObject_var& iList, bool iEdges);
  int Held(const QorUnicodeString& iName, QorISpecObject_var& oObject);
  int SetHeld(const QorUnicodeString& iName, const QorISpecObject_var& iObject);
  int Value(const QorUnicodeString& iName, double& oValue);
  // A null pointer skips that half of the work, so one call can read, write, or read the former
  // value before writing the new one.
  int ConstraintValue(const QorUnicodeString& iName, double* oValue, const double* iValue);
  int Integer(const QorUnicodeString& iName, int* oValue, const int* iValue);
};

QOR_IMPLEMENT_CLASS(QorShfWallOnEdge, QorExtensionAdapter, QorKindDataExtension, "WallOnEdge", "SheetFeatures")
QOR_TIE(QorIWallOnEdge, QorShfWallOnEdge)

// ---------------------------------------------------------------------------------------------------
// Geometry of the support edge.

QorListValQorBaseUnknown_var QorShfWallOnEdgeProjections(const QorISpecObject_var& iSketch)
{
  QorListValQorBaseUnknown_var found;
  QorINewDescendants_var children(static_cast<QorBaseUnknown*>(iSketch));
  // The list comes back by pointer and is deleted below, so its content is copied first. A sketch
  // without the descendants interface gives an empty list, which UpdateProfileSketch takes to mean
  // that the ends are plain points.
  QorListValQorBaseUnknown_var* listed = children ? children->ListChildren(QorI2DOperator::ClassName()) : nullptr;
  if (listed) found = *listed;
  delete listed;
  return found;
}

void QorShfRefreshProjection(const QorI2DOperator_var& iProjection, const QorISpecObject_var& iInput)
{
  if (!iProjection) return;
  // The input has to be in place before the update below, which resolves the projection. A null
  // input leaves the former one and still updates.
  if (iInput) iProjection->SetInputElement(iInput);
  if (QorISpecObject_var operation{static_cast<QorBaseUnknown*>(iProjection)}) operation->Update(QorIDomain_var());
}

QorISpecObject_var QorShfWallOnEdgeFoldedInput(const QorISpecObject_var& iWallOnEdge)
{
  // Goes from the feature to its folded component, then to the result that component receives.
  // That is the part as it stands before this wall, so the support edge can still be found there
  // with its two faces. The answer is null as soon as one step fails.
  QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(iWallOnEdge));
  QorISpecObject_var folded, input;
  if (feature) feature->GetComponent(QorShmViewFolded, folded);
  if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(folded)})
    component->GetResultIN(QorShmViewFolded, input);
  return input;
}

int QorShfWallOnEdgeEdge(const QorISpecObject_var& iEdge, const QorISpecObject_var& iResult, QorShfEdgeAtWall& oEdge)
{
  // Clears what the caller passed in, because the flags set further down are only ever added to a
  // fresh structure. A return of 1 means that the edge was located; whether it has a usable skin
  // and side is told separately by hasSkin and hasSide.
  oEdge = QorShfEdgeAtWall();
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iResult));
  QorListValQorBaseUnknown_var bodies = element ? element->GetBodies() : QorListValQorBaseUnknown_var();
  // Exactly one body is accepted. With none or several the body stays null and the function gives
  // up below, since the faces could not be looked up without ambiguity.
  oEdge.body = bodies.Size() == 1 ? QorBody_var(dynamic_cast<QorBody*>(bodies[1].Ptr())) : QorBody_var();
  QorIMfBRep_var reference(static_cast<QorBaseUnknown*>(iEdge));
  QorListPtr<QorCell> cells;
  // The cells are asked for in iResult and not in the latest state of the part, so the edge is
  // seen as it is in that result.
  if (reference) reference->GetCells(iResult, cells);
  if (cells.Size() == 0 || !oEdge.body) return 0;
  oEdge.edge = dynamic_cast<QorEdge*>(cells[1]);
  QorVertex* v0 = oEdge.edge ? oEdge.edge->GetStartVertex() : nullptr;
  QorVertex* v1 = oEdge.edge ? oEdge.edge->GetEndVertex() : nullptr;
  if (!v0 || !v1 || !v0->GetPoint() || !v1->GetPoint()) return 0;
  oEdge.start = v0->GetPoint()->GetMathPoint();
  oEdge.end = v1->GetPoint()->GetMathPoint();
  // Several cells (an edge cut in pieces): the ends of the whole run along the first cell's line.
  for (QorCell* c : cells) {
    auto* e = dynamic_cast<QorEdge*>(c);
    if (!e || e == oEdge.edge) continue;
    for (QorVertex* v : {e->GetStartVertex(), e->GetEndVertex()}) {
      if (!v || !v->GetPoint()) continue;
      const QorMathPoint p = v->GetPoint()->GetMathPoint();
      // Recomputed for each vertex because start and end may just have moved. With start at 0 and
      // end at 10, a vertex at 14 gives t = 1.4 and becomes the new end; a later vertex at 12 then
      // gives t = 0.86 and changes nothing.
      const QorMathVector d = oEdge.end - oEdge.start;
      const double t = (p - oEdge.start).Dot(d) / d.SquareNorm();
      // Only points outside the present run extend it. Those with t between 0 and 1 are inner cuts
      // and are ignored, so the order of the cells does not matter.
      if (t < 0) oEdge.start = p;
      if (t > 1) oEdge.end = p;
    }
  }
  // Straight: the middle of the first cell's curve lies on its chord.
  QorEdgeCurve* curve = oEdge.edge->GetCurve();
  if (!curve) return 0;
  const double t0 = oEdge.edge->GetStartParam().GetParam(), t1 = oEdge.edge->GetEndParam().GetParam();
  // Evaluated at the middle of the parameter range, which need not be the middle of the length.
  // That is enough here, since only the distance from the chord is measured.
  const QorMathPoint middle = curve->EvalPoint(QorCrvParam(0.5 * (t0 + t1)));
  const QorMathPoint a = v0->GetPoint()->GetMathPoint(), b = v1->GetPoint()->GetMathPoint();
  const QorMathVector chord = b - a;
  const double length = chord.Norm();
  // Removes from the vector a-middle its component along the chord, which leaves the perpendicular
  // distance.
  const QorMathVector off = (middle - a) - chord * ((middle - a).Dot(chord) / (length * length));
  // The tolerance grows with the length: 5e-4 for a chord of 500, but not below 1e-6 for chords
  // shorter than 1. A chord of zero length is never straight. Only the first cell is tested, not
  // the other pieces.
  oEdge.straight = length > 0 && off.Norm() <= 1e-6 * std::max(1.0, length);
  // The skin and side faces at the edge, with their normals away from the matter.
  QorListPtrQorCell bounded;
  oEdge.edge->GetBoundedCells(oEdge.body, bounded);
  QorListPtrQorCell faces;
  for (QorCell* c : bounded)
    if (c->GetDimension() == 2) faces.Append(c);
  // An edge with one face, or with three and more, is reported as located but with both flags
  // false, so ComputeSketchAxis and CheckEdgeSelection turn it down.
  if (faces.Size() != 2) return 1;
  const QorMathPoint at = a + chord * 0.5;
  for (QorCell* c : faces) {
    QorShFaceType type = QorShUnknownFace;
    QorShmTopoTools::IsATopBottomFace(QorFace_var(static_cast<QorFace*>(c)), iResult, type);
    QorMathDirection n;
    // The normal is taken at the middle of the first cell and points away from the body's matter.
    // The signs in ComputeSketchAxis depend on this; a plain surface normal could put the wall on
    // the wrong side.
    QorShmTopoTools::GetVectorInverseMatter(QorFace_var(static_cast<QorFace*>(c)), at, oEdge.body, n);
    const QorMathVector v(n.GetX(), n.GetY(), n.GetZ());
    // The flags make the result independent of the order in which the two faces come: the first
    // skin and the first side are kept, and a second of the same kind falls through to the last
    // branch.
    if (type == QorShTopBottomFace && !oEdge.hasSkin) {
      oEdge.skinNormal = v;
      oEdge.hasSkin = true;
    } else if (type != QorShTopBottomFace && !oEdge.hasSide) {
      oEdge.sideNormal = v;
      oEdge.hasSide = true;
    } else {
      oEdge.hasSkin = oEdge.hasSide = false;  // two skins or two sides: no sheet edge
      return 1;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Attributes.

QorISpecObject_var QorShfWallOnEdge::SupportEdge()
{
  // These lists count from 1, so edges[1] is the first edge.
  QorListValQorISpecObject_var edges;
  GetListOfSpecEdge(edges);
  return edges.Size() > 0 ? edges[1] : QorISpecObject_var();
}

int QorShfWallOnEdge::GetList(const QorUnicodeString& iName, QorListValQorISpecObject_var& oList)
{
  // Emptied before the attribute is looked up, so a missing attribute gives an empty list and
  // still returns 1. Null entries are skipped, so the list can be shorter than the attribute.
  oList.RemoveAll();
  QorISpecAttribute_var a = QorShmAttr(Self(), iName);
  for (int i = 1; a && i <= a->Size(); ++i) {
    QorISpecObject_var o(a->GetSpecObject(i), QorAdopt);
    if (o) oList.Append(o);
  }
  return 1;
}

int QorShfWallOnEdge::SetList(const QorUnicodeString& iName, const QorListValQorISpecObject_var& iList, bool iEdges)
{
  QorISpecAttribute_var a = QorShmAttr(Self(), iName);
  // An empty list is not a way to clear the attribute: it leaves the present content untouched and
  // reports success.
  if (!a || iList.Size() == 0) return 1;
  QorListValQorISpecObject_var former;
  GetList(iName, former);
  // The former content has been copied above, so the attribute can be emptied before the dropped
  // objects are deleted; it then no longer refers to them.
  a->RemoveAll();
  QorListValQorBaseUnknown_var gone;
  for (int i = 1; i <= former.Size(); ++i)
    if (!iList.Locate(former[i])) gone.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(former[i])));
  if (gone.Size()) (void)QorSpecDelete(gone);
  for (int i = 1; i <= iList.Size(); ++i) {
    const QorISpecObject_var& o = iList[i];
    if (!o) continue;
    if (!iEdges) {
      QorISpecObject_var father(o->GetFather(), QorAdopt);
      // An object that already belongs to another father is left out of the list. One without a
      // father, or already under this feature, is accepted. Edges skip this test and are appended
      // whatever their father.
      if (father && father != Self()) continue;
    }
    QorShfAppendObject(Self(), iName, o);
    QorShfAddDescendant(Self(), o);
  }
  return 1;
}

// A return of 1 only says that the attribute exists; the object may still be null. Value therefore
// tests both.
int QorShfWallOnEdge::Held(const QorUnicodeString& iName, QorISpecObject_var& oObject)
{
  oObject = QorISpecObject_var();
  QorISpecAttribute_var a = QorShmAttr(Self(), iName);
  if (!a) return 0;
  oObject = QorShmHeld(a);
  return 1;
}

int QorShfWallOnEdge::SetHeld(const QorUnicodeString& iName, const QorISpecObject_var& iObject)
{
  // Unlike Integer, this adds the attribute when it is missing, so the constraints can be stored
  // on a feature that does not have them yet.
  QorISpecAttribute_var a = QorShfAttrOrAdd(Self(), iName, 23, QorAttrNeutral);
  if (!a) return 0;
  a->SetSpecObject(iObject, 0, 0, 0);
  return 1;
}

int QorShfWallOnEdge::Value(const QorUnicodeString& iName, double& oValue)
{
  // Set to zero before the lookup, because callers such as UpdateProfileSketch ignore the return
  // code and go on with whatever is here.
  oValue = 0.0;
  QorISpecObject_var parm;
  if (!Held(iName, parm) || !parm) return 0;
  oValue = QorShfStoredValue(parm);
  return 1;
}

int QorShfWallOnEdge::SetHeight(const double& iHeight)
{
  QorISpecObject_var parm;
  Held(Keys().Height, parm);
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(parm));
  // The parameter must exist already: SetHeight changes its stored value but does not create it,
  // and returns 0 when there is none.
  if (!stored) return 0;
  stored->SetStoredValue(iHeight);
  return 1;
}

int QorShfWallOnEdge::ConstraintValue(const QorUnicodeString& iName, double* oValue, const double* iValue)
{
  if (oValue) *oValue = 0.0;
  QorISpecObject_var held;
  Held(iName, held);
  QorICst_var constraint(static_cast<QorBaseUnknown*>(held));
  // The attribute may hold a constraint or directly the parameter that drives it.
  // BuildProfileSketch stores the parameter; a constraint is also followed to its parameter, so
  // both forms read and write the same way.
  QorIRweParm_var parm = constraint ? constraint->GetValueParameter() : QorIRweParm_var(static_cast<QorBaseUnknown*>(held));
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(parm));
  if (!stored) return 0;
  // Read before the write below, so a call with both pointers gets the former value.
  if (oValue) *oValue = stored->GetStoredValue();
  if (iValue) stored->SetStoredValue(*iValue);
  return 1;
}

int QorShfWallOnEdge::Integer(const QorUnicodeString& iName, int* oValue, const int* iValue)
{
  if (oValue) *oValue = 0;
  QorISpecAttribute_var a = QorShmAttr(Self(), iName);
  if (!a) return 0;
  // An attribute that exists without a value reads as 0 and returns 1, while a missing attribute
  // reads as 0 and returns 0. For the options read here, unset and 0 are thus the same case.
  if (oValue && a->IsValuated()) *oValue = a->GetInteger(0);
  if (iValue) a->SetInteger(*iValue, 0);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The support edge and the sketch axes.

int QorShfWallOnEdge::GetEdgeExtremities(const QorISpecObject_var& iEdge, double oStart[3], double oEnd[3])
{
  // Returns 1 in every case and leaves the outputs untouched when the wire or its end points are
  // missing. Callers therefore preset both ends to zero and take a distance of 0 between them as
  // "not found".
  QorWire_var wire;
  GetEdgeDomain(iEdge, wire);
  QorVertex *start = nullptr, *end = nullptr;
  if (wire) wire->GetEndVertices(start, end);
  if (start && end && start->GetPoint() && end->GetPoint()) {
    start->GetPoint()->GetMathPoint().GetCoord(oStart);
    end->GetPoint()->GetMathPoint().GetCoord(oEnd);
  }
  return 1;
}

int QorShfWallOnEdge::GetEdgeDomain(const QorISpecObject_var& iEdge, QorWire_var& oWire)
{
  QorIMfBRep_var reference(static_cast<QorBaseUnknown*>(iEdge));
  QorBody* body = reference ? reference->GetBody() : nullptr;
  // Accepts a body made of a single domain of dimension 1. For other bodies oWire is left as the
  // caller passed it.
  if (body && body->GetNumberOfDomains() == 1 && body->GetDomain(1)->GetDimension() == 1)
    oWire = QorWire_var(dynamic_cast<QorWire*>(body->GetDomain(1)));
  return 1;
}

int QorShfWallOnEdge::FeaturizeEdgeVertices(const QorISpecObject_var& iEdge, QorISpecObject_var& oStart,
                                            QorISpecObject_var& oEnd)
{
  QorShfEdgeAtWall at;
  const QorISpecObject_var input = QorShfWallOnEdgeFoldedInput(Self());
  // The return code stays 1 on failure; the caller has to look at the two outputs.
  if (!QorShfWallOnEdgeEdge(iEdge, input, at) || !at.edge) return 1;
  QorIContainer_var container(Self()->GetFeatContainer(), QorAdopt);
  QorISpecObject_var made[2];
  for (int k = 0; k < 2; ++k) {
    QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(container, at.edge->GetVertex(k), at.body.Ptr())));
    made[k] = access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
    // Leaves before either output is assigned, so the caller gets both vertices or none.
    if (!made[k]) return 1;
  }
  // Updates start only once both features exist, so a failure on the second vertex does not leave
  // the first one updated for nothing.
  for (QorISpecObject_var& v : made) v->Update(QorIDomain_var());
  oStart = made[0];
  oEnd = made[1];
  return 1;
}

// Finds the wall by its geometry: the skin face at the edge is decoded to the feature that
// produced it. No edge gives a null wall and a return of 1; an edge without a matching skin face
// returns 0.
int QorShfWallOnEdge::GetSupportWall(const QorISpecObject_var& iEdge, QorISpecObject_var& oWall)
{
  oWall = QorISpecObject_var();
  if (!iEdge) return 1;
  QorShfEdgeAtWall at;
  const QorISpecObject_var input = QorShfWallOnEdgeFoldedInput(Self());
  if (!QorShfWallOnEdgeEdge(iEdge, input, at) || !at.edge) return 0;
  QorListPtrQorCell bounded;
  at.edge->GetBoundedCells(at.body, bounded);
  QorIContainer_var container(Self()->GetFeatContainer(), QorAdopt);
  for (QorCell* c : bounded) {
    if (c->GetDimension() != 2) continue;
    QorShFaceType type = QorShUnknownFace;
    QorShmTopoTools::IsATopBottomFace(QorFace_var(static_cast<QorFace*>(c)), input, type);
    // Side faces are passed over, so the support is looked for only among the features that made a
    // skin at this edge.
    if (type != QorShTopBottomFace) continue;
    QorIBRepAccess_var access = QorBRepDecode(container, c, at.body.Ptr());
    QorISpecObject_var producer = access ? access->GetFeature() : QorISpecObject_var();
    if (!QorIWall_var(static_cast<QorBaseUnknown*>(producer))) continue;
    // When the producer is a component, its father is the feature wanted. ComputeRemainingLengths
    // compares the result with the two walls of a bend, so returning the component here could make
    // that comparison fail.
    oWall = QorIShmComponent_var(static_cast<QorBaseUnknown*>(producer)) ? QorShmFather(producer) : producer;
    return 1;
  }
  return 0;
}

int QorShfWallOnEdge::ComputeSketchAxis(double& oLength, double oOrigin[3], double oFirst[3], double oSecond[3])
{
  oLength = 0.0;
  QorISpecObject_var edge = SupportEdge();
  if (!edge) return 0;
  QorShfEdgeAtWall at;
  if (!QorShfWallOnEdgeEdge(edge, QorShfWallOnEdgeFoldedInput(Self()), at)) return 0;
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  GetEdgeExtremities(edge, p1, p2);
  QorMathPoint a(p1[0], p1[1], p1[2]), b(p2[0], p2[1], p2[2]);
  // Equal ends are the mark of GetEdgeExtremities having found nothing, as both were preset to
  // zero.
  if (a.DistanceTo(b) == 0.0) {  // the edge feature's own wire is not at hand: its ends in the part
    a = at.start;
    b = at.end;
  }
  oLength = a.DistanceTo(b);
  (a + (b - a) * 0.5).GetCoord(oOrigin);
  // The length and the origin, at the middle of the edge, are already filled in at this point;
  // only the two directions are missing when 0 is returned.
  if (!at.hasSkin || !at.hasSide) return 0;
  double angle = 0.0;
  int direction = 0;
  GetAngle(angle);
  GetSketchDirection(direction);
  // Direction 1 measures the angle from the other side: 60 degrees gives theta = 120. The second
  // axis is then 0.87 ns + 0.5 nl instead of 0.87 ns - 0.5 nl. At 90 degrees both directions give
  // the skin normal itself.
  const double theta = (direction == 1 ? 180.0 - angle : angle) * QorDegreeToRadian;
  const QorMathVector& ns = at.skinNormal;
  const QorMathVector& nl = at.sideNormal;
  QorMathVector first = ns.Cross(nl), second = ns * std::sin(theta) - nl * std::cos(theta);
  // Parallel normals have no cross product and so define no direction along the edge. The test
  // also protects the two divisions below.
  if (first.Norm() == 0.0 || second.Norm() == 0.0) return 0;
  first = first * (1.0 / first.Norm());
  second = second * (1.0 / second.Norm());
  first.GetCoord(oFirst);
  second.GetCoord(oSecond);
  return 1;
}

int QorShfWallOnEdge::CheckEdgeSelection()
{
  // Both options go back to their starting values before the edge is examined, so a refused
  // selection resets them too. A caller that wants to keep its own values must set them after this
  // call.
  SetMatterSide(1);
  SetSketchDirection(0);
  QorISpecObject_var edge = SupportEdge();
  QorShfEdgeAtWall at;
  if (!edge || !QorShfWallOnEdgeEdge(edge, QorShfWallOnEdgeFoldedInput(Self()), at)) return 0;
  return at.hasSkin && at.hasSide ? 1 : 0;
}

// Returns 1 even when no plane could be made, and oPlane is then left as it was. The edge and the
// result passed in are not used.
int QorShfWallOnEdge::CreateSketchPlane(const QorISpecObject_var&, QorISpecObject_var& oPlane,
                                        const QorISpecObject_var&, const QorIContainer_var& iContainer)
{
  // The axes always come from the first support edge and the part before the wall on edge; without
  // them no plane is made.
  double length = 0.0, o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {1, 0, 0};
  QorIWsmFactory_var planes(static_cast<QorBaseUnknown*>(iContainer));
  if (!planes || !ComputeSketchAxis(length, o, x, y)) return 1;
  oPlane = planes->CreatePlane(QorMathPoint(o[0], o[1], o[2]), QorMathDirection(x[0], x[1], x[2]),
                               QorMathDirection(y[0], y[1], y[2]));
  if (oPlane) oPlane->Update(QorIDomain_var());
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Set-backs.

bool QorShfSameFeature(const QorISpecObject_var& iA, const QorISpecObject_var& iB)
{
  // Two null objects are not the same feature. Without this a missing wall on a bend would match a
  // missing support.
  return iA && iB && iA->IsEqual(iB);
}

// Gives at most two bends, in the order in which the parameters list them and not by their place
// on the edge. ComputeRemainingLengths sorts them to the ends afterwards, through
// QorShfAssignBendPoints.
void QorAdjacentBends(const QorISpecObject_var& iWallOnEdge, const QorISpecObject_var& iSupport,
                      QorISpecObject_var& oFirst, QorISpecObject_var& oSecond)
{
  oFirst = oSecond = QorISpecObject_var();
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(iSupport)));
  QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(iWallOnEdge));
  QorListValQorISpecObject_var bends;
  if (!iSupport || !parameters || !factory) return;
  parameters->GetPreviousBends(iWallOnEdge, bends);
  for (int i = 1; i <= bends.Size() && !oSecond; ++i) {
    unsigned char good = 0;
    QorShfBendTools::IsAGoodBend(bends[i], iSupport, iSupport, good);
    if (!good) continue;
    QorListPtrQorCurve lines;
    QorRawCollint orientations;
    // The lines are created only to learn whether the bend has some in the folded view. They are
    // counted, then removed at once so that they do not stay behind in the factory.
    QorShfBendTools::GetBKLines(factory, bends[i], QorShmViewFolded, lines, orientations, nullptr);
    const bool counts = lines.Size() > 0;
    for (QorCurve* line : lines) factory->Remove(line);
    if (!counts) continue;
    (oFirst ? oSecond : oFirst) = bends[i];
  }
}

namespace {
// The adjacent bend at one end of the support edge: where the edge line meets the plane of the bend's
// other wall, on the skin chosen by the reference code.
struct BendPoint {
  QorISpecObject_var bend;
  QorMathPoint at;
  // Stays false when there is no bend, or when its plane is missing or parallel to the edge; that
  // end is then measured from the end of the edge.
  bool found = false;
};

// The plane of the wall across the bend (origin, normal), moved by the thickness onto its other skin when
// the reference asks for it; 0 for a reference without a plane.
int BendReferencePlane(int iRefCotation, const QorISpecObject_var& iBend, const QorISpecObject_var& iOther, int iCode,
                       QorMathPoint& oOrigin, QorMathVector& oNormal)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iOther));
  if (!bend || !prism) return 0;
  int o = 0;
  // The code tells which wall of the bend is the one across: 1 for the first, 2 for the second.
  // The orientation read must belong to that same wall.
  if (iCode == 1) bend->GetOrientation1(o);
  else bend->GetOrientation2(o);
  // Reference 1 takes the wall's plane as it is for orientation 1 and moves it for -1; reference 2
  // does the opposite. Other pairs fit neither line and give no plane.
  const bool moved = (o == 1 && iRefCotation == 2) || (o == -1 && iRefCotation == 1);
  const bool asIs = (o == -1 && iRefCotation == 2) || (o == 1 && iRefCotation == 1);
  if (!moved && !asIs) return 0;
  QorPlane_var plane;
  prism->GetPlane(plane);
  if (!plane) return 0;
  // Copied out before the plane is removed from the factory below, as the origin and normal are
  // still needed after that.
  const QorMathPlane math = plane->GetMathPlane();
  if (QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(iOther)))
    factory->Remove(plane.Ptr());
  oOrigin = math.GetOrigin();
  const QorMathDirection& n = math.GetNormal();
  oNormal = QorMathVector(n.GetX(), n.GetY(), n.GetZ());
  if (moved) {
    double t = 0.0, d[3] = {0, 0, 0};
    int s = 1;
    bend->GetThickness(t);
    prism->GetDirection(d);
    prism->GetOrientedNormal(s);
    // The shift is one thickness along the prism's direction, reversed by the sign of its oriented
    // normal: a thickness of 2 with s = -1 moves the origin by 2 against d. The normal does not
    // change, as the two skins are parallel.
    oOrigin = oOrigin + QorMathVector(d[0], d[1], d[2]) * (t * s);
  }
  return 1;
}

// The solver leaves the profile's corners within its tolerance of where the set-backs put them, elsewhere at each
// solve from where it started: the same values would give walls a few nanometres apart, whose end faces the
// assembly then merges with the bend's or not. The corners are set where the set-backs and the height put them:
// the first (the base line's start) at its set-back from the edge's end, the second at its set-back from the
// edge's start, each on the side the solver chose; a coordinate the solver left farther away stays.
void ExactCorners(const QorI2DCurve_var& iBase, const QorI2DCurve_var& iSecondSide, const QorI2DCurve_var& iFirstSide,
                  double iStart, double iEnd, double iFirst, double iSecond, double iHeight)
{
  if (!iBase || !iSecondSide || !iFirstSide) return;
  const QorI2DPoint_var a = iBase->GetStartPoint(), b = iBase->GetEndPoint(), c = iSecondSide->GetEndPoint(),
                        d = iFirstSide->GetStartPoint();
  if (!a || !b || !c || !d) return;
  // Returns the first target within tolerance of the solved value, otherwise the solved value
  // itself. For a target of 100 the tolerance is 1e-4, so 99.99995 becomes exactly 100, while
  // 100.5 stays.
  const auto exact = [](double iSolved, std::initializer_list<double> iAt) {
    for (double at : iAt)
      if (std::fabs(iSolved - at) <= 1e-6 * std::max(1.0, std::fabs(at))) return at;
    return iSolved;
  };
  double au = 0, av = 0, bu = 0, bv = 0, cu = 0, cv = 0, du = 0, dv = 0;
  a->GetCoordinates(au, av);
  b->GetCoordinates(bu, bv);
  c->GetCoordinates(cu, cv);
  d->GetCoordinates(du, dv);
  // A set-back is a distance and does not say on which side it lies, so both positions are
  // offered. With the end at 50 and a set-back of 90, a solved value of -40.000001 is close to -40
  // and not to 140.
  const double first = exact(au, {iEnd - iFirst, iEnd + iFirst}), second = exact(bu, {iStart + iSecond, iStart - iSecond});
  // The upper corners must stand above the lower ones. If one does not, nothing at all is changed,
  // as setting only part of the corners would tilt a side.
  if (exact(du, {first}) != first || exact(cu, {second}) != second) return;
  a->SetCoordinates(first, exact(av, {0.0}));
  b->SetCoordinates(second, exact(bv, {0.0}));
  c->SetCoordinates(second, exact(cv, {iHeight}));
  d->SetCoordinates(first, exact(dv, {iHeight}));
}

// The point of the line (origin, direction) on the plane; 0 when the line runs parallel to it.
int LineOnPlane(const QorMathPoint& iOrigin, const QorMathVector& iDirection, const QorMathPoint& iPlaneOrigin,
                const QorMathVector& iNormal, QorMathPoint& oPoint)
{
  const double across = iDirection.Dot(iNormal);
  // The limit is relative to both lengths, so the answer depends on the angle alone and not on how
  // long the edge is. It also keeps the division below away from zero.
  if (std::fabs(across) <= 1e-9 * iDirection.Norm() * iNormal.Norm()) return 0;
  // For a direction of (10, 0, 0) from the origin and a plane at x = -3 with normal (1, 0, 0), the
  // factor is -0.3 and the point is at x = -3. It may lie outside the edge, which is the usual
  // case for a bend beyond its end.
  oPoint = iOrigin + iDirection * ((iPlaneOrigin - iOrigin).Dot(iNormal) / across);
  return 1;
}
}  // namespace

// Turns the lengths wanted at each end into the distances that drive the sketch, each measured
// from the opposite end. On an edge of 100 with lengths 10 and 5 and no bend the results are 90
// and 95: the first corner is then 10 from the start, the second 5 from the end.
int QorShfWallOnEdge::ComputeRemainingLengths(int iRefCotation, double iLength1, double iLength2, double& oFirst,
                                              double& oSecond)
{
  QorISpecObject_var edge = SupportEdge();
  if (!edge) return 0;
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  GetEdgeExtremities(edge, p1, p2);
  QorMathPoint P1(p1[0], p1[1], p1[2]), P2(p2[0], p2[1], p2[2]);
  // The ends of the edge as it stands before the wall on edge; without them, the picked edge's own ends.
  QorShfEdgeAtWall at;
  QorWallOnEdgeEnds ends;
  if (QorShfWallOnEdgeEdge(edge, QorShfWallOnEdgeFoldedInput(Self()), at) && at.edge) {
    ends.e1 = at.start;
    ends.e2 = at.end;
    ends.found = true;
  }
  if (P1.DistanceTo(P2) == 0.0 && ends.found) {
    P1 = ends.e1;
    P2 = ends.e2;
  }
  if (!ends.found) {
    ends.e1 = P1;
    ends.e2 = P2;
  }
  // The two sources may run along the edge in opposite directions. The folded ends are put in the
  // order of the picked ones, so that e1 goes with P1 and Length1 below.
  if ((P2 - P1).Dot(ends.e2 - ends.e1) < 0) std::swap(ends.e1, ends.e2);

  // Measured from adjacent bends: the plane of the wall across each bend met on the edge line.
  BendPoint bends[2];
  // Reference 0 measures from the ends of the edge, so the bends are not even searched.
  if (iRefCotation != 0 && ends.found) {
    QorISpecObject_var support;
    GetSupportWall(edge, support);
    QorAdjacentBends(Self(), support, bends[0].bend, bends[1].bend);
    const QorMathVector along = at.end - at.start;
    for (BendPoint& b : bends) {
      QorIBend_var bend(static_cast<QorBaseUnknown*>(b.bend));
      if (!bend) continue;
      QorISpecObject_var w1, w2;
      bend->GetWall1(w1);
      bend->GetWall2(w2);
      // The code names the wall that is not the support: when the support is the bend's first
      // wall, the one across is the second. A bend that does not touch the support gives 0 and is
      // not used.
      const int code = QorShfSameFeature(w1, support) ? 2 : QorShfSameFeature(w2, support) ? 1 : 0;
      QorMathPoint origin;
      QorMathVector normal;
      // A plane parallel to the edge meets it nowhere: that end keeps the edge's end.
      b.found = code != 0 &&
                BendReferencePlane(iRefCotation, b.bend, code == 2 ? w2 : w1, code, origin, normal) &&
                LineOnPlane(at.start, along, origin, normal, b.at);
    }
  }
  const QorWallOnEdgeBendCode code = QorShfAssignBendPoints(ends, bends[0].found, bends[0].at, bends[1].found, bends[1].at);
  const double x = P1.DistanceTo(P2);
  // Without a bend the folded end itself is measured, which gives 0 when it coincides with the
  // picked one. With a bend plane 3 beyond the start of an edge of 100, o1 is -3 and a length of
  // 10 gives 100 - (-3 + 10) = 93, so the corner stands 7 from the start and 10 from the plane.
  const double o1 = QorShfSignedOffset(P1, ends.e1, code.atStart ? code.start : ends.e1, P2);
  const double o2 = QorShfSignedOffset(P2, ends.e2, code.atEnd ? code.end : ends.e2, P1);
  oFirst = x - (o1 + iLength1);
  oSecond = x - (o2 + iLength2);
  return 1;
}

QorWallOnEdgeBendCode QorShfAssignBendPoints(const QorWallOnEdgeEnds& iEnds, bool iFirst, const QorMathPoint& iX1,
                                             bool iSecond, const QorMathPoint& iX2)
{
  QorWallOnEdgeBendCode code;
  if (!iFirst && !iSecond) return code;
  // Runs from start to end; the sign of a dot product with it tells whether a point lies before or
  // after an end of the edge.
  const QorMathVector v = iEnds.e2 - iEnds.e1;
  QorMathPoint x1 = iX1, x2 = iX2;
  bool first = iFirst, second = iSecond;
  // One bend: at the start when its point lies behind the start, else at the end.
  if (first && !second && (x1 - iEnds.e1).Dot(v) > 0) {
    // Point and flag change places together, otherwise the flag would announce a point that was
    // never computed. On an edge from 0 to 100, a single first bend at 103 lies past the start and
    // so moves to the end.
    std::swap(x1, x2);
    std::swap(first, second);
  } else if (!first && second && (x2 - iEnds.e2).Dot(v) < 0) {
    std::swap(x1, x2);
    std::swap(first, second);
  } else if (first && second && (x1 - iEnds.e1).Dot(v) > 0) {
    // With two bends only the first is tested: if it is not at the start, the two are exchanged.
    // Both flags are true, so they need no swap.
    std::swap(x1, x2);
  }
  code.atStart = first;
  code.atEnd = second;
  code.start = x1;
  code.end = x2;
  return code;
}

double QorShfSignedOffset(const QorMathPoint& iP, const QorMathPoint& iE, const QorMathPoint& iX,
                          const QorMathPoint& iOther)
{
  const double d = iX.DistanceTo(iP);
  // The folded end at the picked one gives no side: the inside of the edge does.
  const QorMathVector inward = iE.DistanceTo(iP) > 1e-9 ? iE - iP : iOther - iP;
  // Positive towards the inside of the edge when the two ends coincide. For iP and iE at 0, iOther
  // at 100 and iX at -3, the product is negative and the result is -3. The sign is what lets
  // ComputeRemainingLengths lengthen or shorten the wall.
  return inward.Dot(iX - iP) < 0 ? -d : d;
}

// ---------------------------------------------------------------------------------------------------
// The profile.

double QorShfProfileHeight(double iHeight, double iThickness, int iOML, int iSketchDirection)
{
  // For a height of 20 and a thickness of 2: OML 0 with direction 0 gives 18, OML set with
  // direction 1 gives 22, and the two other combinations keep 20. The result has no sign; the
  // callers negate it for a reversed direction.
  if (iOML == 0 && iSketchDirection == 0) return iHeight - iThickness;
  if (iOML != 0 && iSketchDirection == 1) return iHeight + iThickness;
  return iHeight;
}

namespace {
// Gives 0 when the feature has no sheet metal parameters, in which case QorShfProfileHeight
// returns the height unchanged.
double Thickness(const QorISpecObject_var& iFeature)
{
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(iFeature)));
  double t = 0.0;
  if (parameters) parameters->GetThickness(t);
  return t;
}

QorBaseUnknown_var Unknown(QorBaseUnknown* iObject) { return QorBaseUnknown_var(iObject); }
}  // namespace

// Creates the plane and the sketch once; later changes go through UpdateProfileSketch. Needs a
// straight edge with one skin and one side. A return of 0 can still leave oPlane or oSketch set,
// as the last test comes after both are made.
int QorShfWallOnEdge::BuildProfileSketch(QorISpecObject_var& oPlane, QorISpecObject_var& oSketch)
{
  oPlane = QorISpecObject_var();
  oSketch = QorISpecObject_var();
  QorISpecObject_var edge = SupportEdge();
  QorShfEdgeAtWall at;
  if (!edge || !QorShfWallOnEdgeEdge(edge, QorShfWallOnEdgeFoldedInput(Self()), at) || !at.straight) return 0;
  double length = 0.0, o[3], x[3], y[3];
  if (!ComputeSketchAxis(length, o, x, y)) return 0;
  QorISpecObject_var vs, ve;
  FeaturizeEdgeVertices(edge, vs, ve);
  // The vertices are optional: if one could not be made, the list keeps its former content and the
  // profile is built all the same.
  if (vs && ve) {
    QorListValQorISpecObject_var vertices;
    vertices.Append(vs);
    vertices.Append(ve);
    SetListVertex(vertices);
  }
  QorIContainer_var container(Self()->GetFeatContainer(), QorAdopt);
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(container));
  if (!sketches) return 0;
  CreateSketchPlane(edge, oPlane, QorShfWallOnEdgeFoldedInput(Self()), container);
  const QorMathPoint origin(o[0], o[1], o[2]);
  oSketch = sketches->CreateSketch(origin, QorMathDirection(x[0], x[1], x[2]), QorMathDirection(y[0], y[1], y[2]),
                                   QorISpecObject_var());
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(oSketch));
  if (!sketch) return 0;
  sketch->OpenEdition();
  QorI2DWFFactory_var wf = sketch->GetWFFactory();
  // The edge's ends in the sketch (on its horizontal axis), fixed.
  const QorMathVector first(x[0], x[1], x[2]);
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  GetEdgeExtremities(edge, p1, p2);
  QorMathPoint P1(p1[0], p1[1], p1[2]), P2(p2[0], p2[1], p2[2]);
  if (P1.DistanceTo(P2) == 0.0) {
    P1 = at.start;
    P2 = at.end;
  }
  // Abscissas along the first axis, counted from the middle of the edge: an edge of 100 gives -50
  // and 50, with the sign depending on which way the axis runs.
  double us = (P1 - origin).Dot(first), ue = (P2 - origin).Dot(first);
  // The edge's ends are the points of the edge's projection, resolved in the part before the wall on
  // edge (its line is not kept: the profile's base lies on it); without it, fixed points at the ends.
  QorISketchProperties_var properties(static_cast<QorBaseUnknown*>(sketch));
  if (properties) properties->SetPropertyMode(2);
  QorI2DPoint_var ps, pe;
  QorListValQorBaseUnknown_var outputs;
  QorI2DOperator_var projection = wf->CreateProjection(edge, outputs, 0);
  if (projection && outputs.Size() >= 2) {
    ps = QorI2DPoint_var(outputs[1]);
    pe = QorI2DPoint_var(outputs[2]);
    // Only the first two outputs serve as ends; the others are removed so that they do not show up
    // among the lines that UpdateProfileSketch takes by index.
    for (int i = 3; i <= outputs.Size(); ++i) wf->Remove(outputs[i]);
    QorShfRefreshProjection(projection, QorShfWallOnEdgeFoldedInput(Self()));
  }
  if (ps && pe) {
    double v = 0.0;
    // Read after the refresh above, so us and ue match the projected points, and the base and top
    // corners created from them start in the right place.
    ps->GetCoordinates(us, v);
    pe->GetCoordinates(ue, v);
  } else {
    ps = wf->CreatePoint(us, 0.0);
    pe = wf->CreatePoint(ue, 0.0);
    for (const QorI2DPoint_var& p : {ps, pe}) {
      QorI2DWFGeometry_var g(static_cast<QorBaseUnknown*>(p));
      if (g) sketch->SetFixed(g->GetElementId(), 1);
    }
  }
  // The supporting line is created before the four sides. It therefore takes the first place in
  // the sketch's list of lines, and UpdateProfileSketch starts at the second.
  QorI2DLine_var lc = wf->CreateLine(ps, ue - us, 0.0);
  // The lower corners begin exactly on the ends of the edge, so the wall is as long as the edge
  // until the set-backs are given other values.
  QorI2DPoint_var a = wf->CreatePoint(us, 0.0), b = wf->CreatePoint(ue, 0.0);
  for (QorBaseUnknown* p : {static_cast<QorBaseUnknown*>(ps), static_cast<QorBaseUnknown*>(pe),
                            static_cast<QorBaseUnknown*>(a), static_cast<QorBaseUnknown*>(b)})
    wf->CreateConstraint(Unknown(static_cast<QorBaseUnknown*>(lc)), Unknown(p), QorBaseUnknown_var(), 7, 0, 1);
  // The constraints cross over: the first ties the end of the edge to corner a at the start, the
  // second ties the start to corner b at the end. ComputeRemainingLengths subtracts from the full
  // length for this reason, and ExactCorners follows the same pairing.
  QorICst_var firstCst = wf->CreateConstraint(Unknown(static_cast<QorBaseUnknown*>(pe)),
                                              Unknown(static_cast<QorBaseUnknown*>(a)), QorBaseUnknown_var(), 1, 0, 1);
  QorICst_var secondCst = wf->CreateConstraint(Unknown(static_cast<QorBaseUnknown*>(ps)),
                                               Unknown(static_cast<QorBaseUnknown*>(b)), QorBaseUnknown_var(), 1, 0, 1);
  // The constraints are reached through the parameters that drive them.
  SetFirstConstraint(QorISpecObject_var(static_cast<QorBaseUnknown*>(firstCst ? firstCst->GetValueParameter() : QorIRweParm_var())));
  SetSecondConstraint(QorISpecObject_var(static_cast<QorBaseUnknown*>(secondCst ? secondCst->GetValueParameter() : QorIRweParm_var())));
  int direction = 0, oml = 0;
  GetSketchDirection(direction);
  GetOML(oml);
  double height = 0.0;
  GetHeight(height);
  // A direction other than 0 draws the profile on the negative side of the base: height 20,
  // thickness 2, direction 1 and OML set give -22.
  const double h = (direction ? -1.0 : 1.0) * QorShfProfileHeight(height, Thickness(Self()), oml, direction);
  QorI2DPoint_var c = wf->CreatePoint(ue, h), d = wf->CreatePoint(us, h);
  // The loop runs a, b, c, d and back to a. Both the order of creation and the sense of each line
  // matter: later code takes c as the end of l2 and the start of l3, and d as the end of l3 and
  // the start of l4.
  QorI2DLine_var l1 = wf->CreateLine(a, b), l2 = wf->CreateLine(b, c), l3 = wf->CreateLine(c, d),
                 l4 = wf->CreateLine(d, a);
  for (const auto& [line, kind] : {std::pair{l1, 12}, std::pair{l2, 100}, std::pair{l3, 12}, std::pair{l4, 100}})
    wf->CreateConstraint(Unknown(static_cast<QorBaseUnknown*>(line)), QorBaseUnknown_var(), QorBaseUnknown_var(), kind,
                         0, 0);
  if (properties) properties->SetPropertyMode(0);
  sketch->CloseEdition(0);
  // The sketch is closed before this test, so a failed constraint or line does not leave it open
  // for edition.
  return firstCst && secondCst && l1 && l2 && l3 && l4 ? 1 : 0;
}

int QorShfWallOnEdge::GetGeneratedWall(const QorISpecObject_var& iFeature, QorISpecObject_var& oWall)
{
  oWall = QorISpecObject_var();
  // A null feature stands for this one. Of several generated walls the first listed is returned,
  // and 0 means that none has been generated yet.
  QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(iFeature ? iFeature : Self()));
  QorListValQorISpecObject_var walls;
  if (automatic) automatic->ListGeneratedFeatures(QorIWall::ClassName(), walls);
  if (walls.Size() > 0) oWall = walls[1];
  return oWall ? 1 : 0;
}

// Works in a fixed order: set-back values, edge ends, upper corners, solve, exact corners, update.
// The set-backs are written even if no wall exists yet, and the method then returns 0.
int QorShfWallOnEdge::UpdateProfileSketch()
{
  int direction = 0, oml = 0, reference = 0;
  double l1 = 0.0, l2 = 0.0, height = 0.0;
  GetSketchDirection(direction);
  GetOML(oml);
  GetRefCotation(reference);
  GetLength1(l1);
  GetLength2(l2);
  GetHeight(height);
  double r1 = 0.0, r2 = 0.0;
  const bool remaining = ComputeRemainingLengths(reference, l1, l2, r1, r2) != 0;
  // When the lengths cannot be computed, the constraints keep their former values, and the solved
  // corners are left as they are further down.
  if (remaining) {
    SetFirstConstraintValue(r1);
    SetSecondConstraintValue(r2);
  }
  QorISpecObject_var wall, sketchFeature;
  GetGeneratedWall(Self(), wall);
  if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(wall)}) prism->GetSketch(sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  if (!sketch) return 0;
  QorListValQorBaseUnknown_var lines;
  sketch->GetGeometry("QorI2DLine", lines);
  // Needs the supporting line and the four sides. A profile with fewer lines is not touched, since
  // the indexes below would no longer mean the same sides.
  if (lines.Size() < 5) return 0;
  const double v = (direction ? -1.0 : 1.0) * QorShfProfileHeight(height, Thickness(Self()), oml, direction);
  // The edge's ends, the first two points of the profile, follow the edge as it stands now.
  QorListValQorBaseUnknown_var points;
  sketch->GetGeometry("QorI2DPoint", points);
  QorISpecObject_var edge = SupportEdge();
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  if (edge) GetEdgeExtremities(edge, p1, p2);
  QorMathPoint P1(p1[0], p1[1], p1[2]), P2(p2[0], p2[1], p2[2]);
  QorShfEdgeAtWall at;
  if (P1.DistanceTo(P2) == 0.0 && edge && QorShfWallOnEdgeEdge(edge, QorShfWallOnEdgeFoldedInput(Self()), at) && at.edge) {
    P1 = at.start;
    P2 = at.end;
  }
  QorMathPoint origin;
  QorMathDirection h, unusedV;
  // The sketch's own axis is used, not one computed afresh, because the point coordinates are
  // relative to the sketch as it now stands.
  sketch->GetAbsoluteAxis(origin, h, unusedV);
  const QorMathVector along(h.GetX(), h.GetY(), h.GetZ());
  // Projected ends follow the edge by themselves.
  QorListValQorBaseUnknown_var projections = QorShfWallOnEdgeProjections(sketchFeature);
  for (int i = 1; i <= projections.Size(); ++i)
    QorShfRefreshProjection(QorI2DOperator_var(projections[i]), QorShfWallOnEdgeFoldedInput(Self()));
  sketch->OpenEdition();
  // Only ends made as plain points are moved by hand. Moving projected ones would work against the
  // projection, which has just been refreshed.
  if (projections.Size() == 0 && points.Size() >= 2 && P1.DistanceTo(P2) > 0.0) {
    QorI2DPoint_var ps(points[1]), pe(points[2]);
    if (ps) ps->SetCoordinates((P1 - origin).Dot(along), 0.0);
    if (pe) pe->SetCoordinates((P2 - origin).Dot(along), 0.0);
  }
  double u = 0.0, unused = 0.0;
  // Second, third and fourth side of the loop, counted after the supporting line and the base:
  // right side, top, left side, seen from corner a to corner b.
  QorI2DCurve_var l2c(lines[3]), l3c(lines[4]), l4c(lines[5]);
  if (!l2c || !l3c || !l4c) {
    // The edition opened above must be closed on this way out as well.
    sketch->CloseEdition(0);
    return 0;
  }
  // The four moves below change the height only: each keeps the abscissa it finds, as the
  // horizontal places follow from the constraints. Both upper corners are moved on each of the two
  // lines that meet there, so the loop stays closed.
  l2c->GetEndPoint()->GetCoordinates(u, unused);
  l2c->MoveEnd(u, v);
  l3c->GetStartPoint()->GetCoordinates(u, unused);
  l3c->MoveStart(u, v);
  l3c->GetEndPoint()->GetCoordinates(u, unused);
  l3c->MoveEnd(u, v);
  l4c->GetStartPoint()->GetCoordinates(u, unused);
  l4c->MoveStart(u, v);
  // Has to come after the new values and heights, and before the corners are set exactly: a solve
  // afterwards would shift them again within its tolerance.
  sketch->Solve();
  // Needs both the set-backs computed above and a real edge; without them there is no exact
  // position to aim at.
  if (remaining && P1.DistanceTo(P2) > 0.0)
    ExactCorners(QorI2DCurve_var(lines[2]), l2c, l4c, (P1 - origin).Dot(along), (P2 - origin).Dot(along), r1, r2, v);
  sketch->CloseEdition(0);
  // Done once the edition is closed, so the sketch is updated with its final corners.
  sketchFeature->Update(QorIDomain_var());
  return 1;
}
