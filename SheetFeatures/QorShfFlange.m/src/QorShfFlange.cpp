// The swept flange's data: its guides and profile, the checks of both, the sweep direction and K-factor of
// the last folded build, and what the unfolding asks of it.
#include "QorShfFlangeParts.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfWallLike.h"

#include "QorIFlangeSketchGenerator.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfPrism.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMember.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIStamp.h"
#include "QorShmGraph.h"
#include "QorShmTopoTools.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathVector.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

// The data lives in attributes of the flange feature, and the same class also extends its folded
// and flat builds, so Attr and Flange lead from either back to the feature. The folded build
// writes the sweep direction and K-factor, which the getters then read back. The two Check methods
// return 0 when the data is good and otherwise the number of the problem, unlike the getters,
// where 1 stands for success.
class QorShfFlange : public QorShfWallLikeMap {
  QOR_DECLARE_CLASS(QorShfFlange)
public:
  // QorIFlange (GetShePart from QorShfWallLikeMap).
  int GetThickness(double& oThickness);
  int GetReferenceDirection(QorMathDirection& oDirection);
  int GetGuideWire(QorGeoFactory* iFactory, QorBody_var& oWire);
  int GetListGuideCurve(QorListValQorISpecObject_var& oCurves);
  int GetProfileBody(QorBody_var& oBody);
  int GetSketchProfile(QorISpecObject_var& oProfile);
  int GetProfileSketch(QorISpecObject_var& oSketch);
  int GetOrientThickFlange(int& oOrientation);
  // Returns the stored direction and, in oValue, the K-factor kept beside it as fourth value.
  int GetSweepDirectionAt(QorMathVector& oDirection, double& oValue);
  int CheckGuideCurves();
  int CheckProfile();
  int IsValidGuideElement(const QorIBRepAccess_var& iElement);
  int SetListGuideCurve(const QorListValQorISpecObject_var& iCurves);
  int AddGuideCurve(const QorISpecObject_var& iCurve);
  int RemoveGuideCurve(const QorISpecObject_var& iCurve);
  int SetSketchProfile(const QorISpecObject_var& iProfile);
  int SetOrientThickFlange(int iOrientation);
  int SetSweepDirection(QorMathDirection iDirection, const double* iValue);
  int GetGuideEdges(int iMode, QorListValQorISpecObject_var& ioEdges);
  int GetListTransfo(QorIShmMapListTransfo_var& oListTransfo);
  using QorShfWallLikeMap::GetListTransfo;
  int GetSweepDirection(double& oValue);
  int GetSweepDirectionAndKFactor(QorMathDirection& oDirection, double& oKFactor);
  int GetGuideEdges(QorListValQorISpecObject_var& ioEdges);
  // QorIShmMapRequirements, with the answers of QorShfWallLikeMap.
  int GetAxis(QorMathAxis&) { return 1; }

private:
  // The flange feature: the object itself, or the father of a component.
  QorISpecObject_var Flange() const { return SheetFeature(); }
  // The attribute on the object, else on the flange.
  QorISpecAttribute_var Attr(const QorUnicodeString& iName) const;
  QorGeoFactory* Factory() const;
  // Deletes the object itself, not just its link to the flange, so callers take it out of the
  // guide list first.
  void Delete(const QorISpecObject_var& iElement);
};

QOR_IMPLEMENT_CLASS(QorShfFlange, QorExtensionAdapter, QorKindDataExtension, "Flange", "SheetFeatures")
QOR_EXTENSION_OF(QorShfFlange, "Flange_FD")
QOR_EXTENSION_OF(QorShfFlange, "Flange_FP")
QOR_TIE(QorIShmMapRequirements, QorShfFlange)

#include "QorIFlangeTie.h"
QOR_TIE(QorIFlange, QorShfFlange)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

QorISpecObject_var FoldedInputResult(const QorISpecObject_var& iFlange)
{
  QorIShmShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(iFlange));
  return shape ? shape->GetResultIN(0) : QorISpecObject_var();
}

// Number of connected chains the edges make (edges sharing an end point within the resolution).
int Chains(const QorListPtrQorCell& iEdges, double iResolution)
{
  const int n = iEdges.Size();
  // A union-find over the edges: each starts as its own chain, and chains merge as shared ends are
  // found. Indexes here count from 0 while the list counts from 1, hence the i + 1 and j + 1
  // below.
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  auto ends = [](QorCell* c, int k) {
    auto* e = dynamic_cast<QorEdge*>(c);
    QorVertex* v = e ? e->GetVertex(k) : nullptr;
    QorPoint* p = v ? v->GetPoint() : nullptr;
    return p ? p->GetMathPoint() : QorMathPoint();
  };
  // Each pair of edges is compared once, in the four combinations of their ends, since neighbours
  // may run in opposite senses. The cost grows with the square of the number of edges.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          if (ends(iEdges[i + 1], a).DistanceTo(ends(iEdges[j + 1], b)) <= iResolution) parent[root(i)] = root(j);
  int chains = 0;
  // One root remains for each chain. With edges AB, BC and DE, B merges the first two, parent
  // becomes {1, 1, 2}, and the roots 1 and 2 give two chains.
  for (int i = 0; i < n; ++i) chains += root(i) == i;
  return chains;
}

// The faces of the sheet's top or bottom that meet at a vertex of the body.
std::vector<QorCell*> SheetFacesAt(QorVertex* iVertex, QorBody* iBody, const QorISpecObject_var& iInput)
{
  std::vector<QorCell*> faces;
  QorListPtrQorCell edges;
  // The search goes from the vertex to its edges in the body, then from each edge to the faces
  // around it.
  if (iVertex) iVertex->GetBoundedCells(iBody, edges);
  for (QorCell* e : edges) {
    QorListPtrQorCell around;
    e->GetBoundedCells(iBody, around);
    for (QorCell* c : around) {
      auto* face = dynamic_cast<QorFace*>(c);
      QorShFaceType type = QorShUnknownFace;
      // Two edges of the vertex can share a face, so a face already listed is passed over before
      // the costlier test. Both the call's answer and the type it returns must agree.
      if (face && std::find(faces.begin(), faces.end(), c) == faces.end() &&
          QorShmTopoTools::IsATopBottomFace(QorFace_var(face), iInput, type) && type == QorShTopBottomFace)
        faces.push_back(c);
    }
  }
  return faces;
}

// Whether an edge of the body runs straight across the sheet's thickness: a line along the normal of a face of
// the sheet's top or bottom at one of its ends (a wall's end edge). A relief's or a corner's edge does not.
bool AcrossTheThickness(QorEdge* iEdge, QorBody* iBody, const QorISpecObject_var& iInput)
{
  QorPoint* start = iEdge->GetVertex(0) ? iEdge->GetVertex(0)->GetPoint() : nullptr;
  QorPoint* end = iEdge->GetVertex(1) ? iEdge->GetVertex(1)->GetPoint() : nullptr;
  if (!start || !end) return false;
  // Straight: as long as the segment between its ends.
  const QorMathVector chord = end->GetMathPoint() - start->GetMathPoint();
  const double length = chord.Norm();
  // The tolerance is relative: an edge whose ends are 100 apart may be longer by 0.00001 at most.
  // A closed edge has a chord of length 0 and is refused here, which also keeps the later
  // comparison meaningful.
  if (length <= 0 || std::fabs(iEdge->GetLength() - length) > 1e-7 * length) return false;
  for (int k = 0; k < 2; ++k) {
    // One end is enough: the edge counts if the normal fits at either of them.
    QorVertex* vertex = iEdge->GetVertex(k);
    const QorMathPoint at = (k ? end : start)->GetMathPoint();
    for (QorCell* c : SheetFacesAt(vertex, iBody, iInput)) {
      QorSurface* surface = static_cast<QorFace*>(c)->GetSurface();
      QorSurParam uv;
      if (!surface || !surface->GetParam(at, uv)) continue;
      const QorMathVector normal = surface->EvalNormal(uv);
      const double n = normal.Norm();
      // The dot product equals n * length * |cos|, so the lengths need no normalising, and the
      // absolute value accepts a normal pointing either way. The factor 1 - 1e-9 allows about
      // 0.000045 radians between chord and normal.
      if (n > 0 && std::fabs(normal.Dot(chord)) >= (1. - 1e-9) * n * length) return true;
    }
  }
  return false;
}

// What the first guide that bounds no face of the sheet's top or bottom is: 28, an edge across the thickness; 29,
// an edge where two side faces meet along the sheet (a bend's relief, a corner); 0 when every guide bounds such a
// face. A flange runs along an edge of the top or bottom face only.
int GuideOffTheSheetFaces(const QorListValQorISpecObject_var& iGuides, const QorISpecObject_var& iInput)
{
  QorBody_var body = QorShfSingleBody(iInput);
  // Without a body nothing can be classified; 0 lets the checks fall back on their general code
  // 16.
  if (!body) return 0;
  QorListPtrQorCell edges;
  QorShmTopoTools::CreateAListOfEdgesFromListSpecObjects(iGuides, iInput, edges);
  for (QorCell* c : edges) {
    auto* edge = dynamic_cast<QorEdge*>(c);
    QorFace_var face;
    // Passes over cells that are not edges of this body and guides that do bound a top or bottom
    // face.
    if (!edge || !body->Contains(edge) ||
        QorShmTopoTools::GetFaceSupportedTheEdge(QorEdge_var(edge), body, iInput, face))
      continue;
    // The first offending guide decides the code; later ones are not looked at.
    return AcrossTheThickness(edge, body.Ptr(), iInput) ? 28 : 29;
  }
  return 0;
}

// The unit tangent of an edge along a wire at its start (iAtEnd false) or end.
QorMathVector Tangent(QorEdge* iEdge, short iOrientation, bool iAtEnd)
{
  QorEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return QorMathVector();
  // Along the wire, a reversed edge starts where its curve ends. With orientation -1 and iAtEnd
  // false, both sides are false, so useEnd is true and the end parameter is evaluated.
  const bool useEnd = (iOrientation >= 0) == iAtEnd;
  QorMathPoint p;
  QorMathVector d;
  curve->Eval(useEnd ? iEdge->GetEndParam() : iEdge->GetStartParam(), p, d);
  // A zero derivative is left as it is. Its dot product with the neighbour is then 0, which the
  // wire test below treats as not tangent for a small tolerance.
  if (d.Norm() > 0) d = d * (1.0 / d.Norm());
  // The derivative follows the curve's own sense, so it is turned round for an edge the wire runs
  // backwards.
  return iOrientation >= 0 ? d : d * -1.0;
}

// Whether consecutive edges of the wire's one domain meet tangent (either sense).
bool Tangent(const QorBody_var& iWire, double iTolerance)
{
  // Edges in separate domains do not follow one another, so such a wire is refused outright.
  if (iWire->GetNumberOfDomains() > 1) return false;
  QorDomain* domain = iWire->GetNumberOfDomains() == 1 ? iWire->GetDomain(1) : nullptr;
  const int n = domain ? domain->GetNumberOfCells() : 0;
  // Compares the pairs (1, 2) up to (n - 1, n); a wire of one edge has no pair and passes.
  for (int i = 1; i < n; ++i) {
    short o1 = 1, o2 = 1;
    auto* e1 = dynamic_cast<QorEdge*>(domain->GetCell(i, &o1));
    auto* e2 = dynamic_cast<QorEdge*>(domain->GetCell(i + 1, &o2));
    if (!e1 || !e2) return false;
    // The end of one edge is set against the start of the next, both taken along the wire, so s is
    // the cosine of the angle at the joint.
    const double s = Tangent(e1, o1, true).Dot(Tangent(e2, o2, false));
    // The tolerance bears on the cosine, not the angle: 0.001 lets through about 2.6 degrees.
    if (1 - std::fabs(s) > iTolerance) return false;
  }
  return true;
}
}  // namespace

QorISpecAttribute_var QorShfFlange::Attr(const QorUnicodeString& iName) const
{
  // The object's own attribute wins if it exists, valuated or not. A build without the attribute
  // reads the flange's, so the getters give the same data from both.
  QorISpecAttribute_var a = QorShmAttr(Self(), iName);
  return a ? a : QorShmAttr(Flange(), iName);
}

QorGeoFactory* QorShfFlange::Factory() const
{
  QorISpecObject_var flange = Flange();
  QorIContainer_var container(flange->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  QorGeoFactory* factory = part ? part->GetGeometricContainer() : nullptr;
  // The part container's geometric factory is preferred; the general lookup serves when the
  // feature's container gives none.
  return factory ? factory : QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(flange));
}

int QorShfFlange::GetThickness(double& oThickness)
{
  // The thickness is a parameter of the sheet-metal part, not of the flange. Without those
  // parameters the method returns 0.
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(Flange())));
  return parameters && parameters->GetThickness(oThickness) ? 1 : 0;
}

int QorShfFlange::GetReferenceDirection(QorMathDirection& oDirection)
{
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(Flange())));
  QorISpecObject_var reference;
  if (parameters) parameters->GetReferenceFeature(reference);
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(reference));
  double d[3] = {0, 0, 0};
  // oDirection is written only if the reference feature is a prism that gives its direction; the
  // return value is 0 either way, so it does not tell the cases apart.
  if (prism && prism->GetDirection(d)) oDirection = QorMathDirection(d[0], d[1], d[2]);
  return 0;
}

int QorShfFlange::GetGuideWire(QorGeoFactory* iFactory, QorBody_var& oWire)
{
  // The output is cleared first, so a caller never keeps an earlier wire after a failure.
  oWire = QorBody_var();
  QorListValQorISpecObject_var guides;
  GetListGuideCurve(guides);
  QorBody_var wire;
  if (!iFactory || !QorShmTopoTools::CreateAWireFromList(QorGeoFactory_var(iFactory), Flange(), guides, wire) ||
      !wire) {
    // A wire can exist even though the construction reported failure; it is removed so that it
    // does not stay behind in the factory.
    if (iFactory && wire) iFactory->Remove(wire.Ptr());
    return 0;
  }
  // The wire now belongs to the caller and still lives in iFactory. The two checks keep it in a
  // QorShfHeldBody together with that factory.
  oWire = wire;
  return 1;
}

int QorShfFlange::GetListGuideCurve(QorListValQorISpecObject_var& oCurves)
{
  oCurves.RemoveAll();
  QorISpecAttribute_var list = Attr(Keys().ListGuideCurve);
  for (int i = 1; list && i <= list->Size(); ++i) {
    QorISpecObject_var curve(list->GetSpecObject(i), QorAdopt);
    // Null entries are dropped, so a place in oCurves can differ from the place in the attribute.
    // The answer is 1 even for an empty list; callers test the size.
    if (curve) oCurves.Append(curve);
  }
  return 1;
}

int QorShfFlange::GetProfileBody(QorBody_var& oBody)
{
  QorISpecObject_var profile;
  GetSketchProfile(profile);
  // Cleared before the lookup, so a flange without a profile yields an empty body while the method
  // still returns 1.
  oBody = QorBody_var();
  if (profile) QorShfTools::GetBody(profile, oBody);
  return 1;
}

int QorShfFlange::GetSketchProfile(QorISpecObject_var& oProfile)
{
  oProfile = QorShmHeld(Attr(Keys().Sketch_Profile));
  return oProfile ? 1 : 0;
}

int QorShfFlange::GetProfileSketch(QorISpecObject_var& oSketch)
{
  oSketch = QorISpecObject_var();
  // The owner of the attribute at the end of the profile's link chain: the generator that draws it.
  QorISpecAttribute_var a = Attr(Keys().Sketch_Profile);
  // Follows the links from attribute to attribute up to the last one. The limit of 64 steps ends
  // the walk even if the links form a loop.
  for (int guard = 0; a && guard < 64; ++guard) {
    QorISpecAttribute_var next(a->GetLinkedAttribute(), QorAdopt);
    if (!next) break;
    a = next;
  }
  QorISpecObject_var owner(a ? a->GetOwner() : nullptr, QorAdopt);
  // Being the owner is not enough: it must answer as a sketch generator, otherwise it is dropped
  // and the object held at the end of the chain is tried the same way.
  if (QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(owner))) oSketch = owner;
  if (!oSketch) {
    QorISpecObject_var held = QorShmHeld(a);
    if (QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(held))) oSketch = held;
  }
  return oSketch ? 1 : 0;
}

int QorShfFlange::GetOrientThickFlange(int& oOrientation)
{
  QorISpecAttribute_var a = Attr(Keys().OrientThickFlange);
  // The short keeps the sign that the flat build multiplies by the thickness: -1 with a thickness
  // of 2 gives -2. An attribute not yet valuated reads as 0.
  oOrientation = a && a->IsValuated() ? static_cast<short>(a->GetInteger(0)) : 0;
  return 1;
}

int QorShfFlange::SetOrientThickFlange(int iOrientation)
{
  if (QorISpecAttribute_var a = Attr(Keys().OrientThickFlange)) a->SetInteger(static_cast<short>(iOrientation), 0);
  return 1;
}

int QorShfFlange::SetSweepDirection(QorMathDirection iDirection, const double* iValue)
{
  QorISpecAttribute_var a = Attr(Keys().StrDirSweep);
  if (!a) return 1;
  QorListValdouble values;
  values.Append(iDirection.GetX());
  values.Append(iDirection.GetY());
  values.Append(iDirection.GetZ());
  // The order is X, Y, Z, then the K-factor, and GetSweepDirectionAndKFactor relies on it. A null
  // iValue is stored as 0.
  values.Append(iValue ? *iValue : 0.0);
  a->SetListDouble(values);
  return 1;
}

int QorShfFlange::GetSweepDirectionAndKFactor(QorMathDirection& oDirection, double& oKFactor)
{
  QorISpecAttribute_var a = Attr(Keys().StrDirSweep);
  QorListValdouble* values = a ? a->GetListDouble() : nullptr;
  // Until a folded build has stored the four values the method returns 0 and leaves both outputs
  // untouched, so callers must test the answer before using them.
  const bool any = values && values->Size() >= 4;
  if (any) {
    oDirection = QorMathDirection((*values)[1], (*values)[2], (*values)[3]);
    oKFactor = (*values)[4];
  }
  // The list handed out by GetListDouble is released here, on the failing path too, so the values
  // have to be copied out before this line.
  delete values;
  return any ? 1 : 0;
}

int QorShfFlange::GetSweepDirectionAt(QorMathVector& oDirection, double& oValue)
{
  QorMathDirection d;
  // oDirection stays as the caller left it when nothing has been stored.
  if (!GetSweepDirectionAndKFactor(d, oValue)) return 0;
  oDirection = QorMathVector(d.GetX(), d.GetY(), d.GetZ());
  return 1;
}

int QorShfFlange::GetSweepDirection(double& oValue)
{
  QorMathDirection d;
  return GetSweepDirectionAndKFactor(d, oValue);
}

// Returns 9 without a guide, 28 or 29 for a guide off the sheet's top and bottom faces, 16 for
// another wire failure, 11 unless the edges form one chain, 10 for a joint that is not tangent,
// and 0 when the guides are good. The first problem met is the one reported.
int QorShfFlange::CheckGuideCurves()
{
  QorListValQorISpecObject_var guides;
  GetListGuideCurve(guides);
  if (guides.Size() == 0) return 9;
  QorGeoFactory* factory = Factory();
  QorShfHeldBody wire;
  wire.factory = factory;
  if (!GetGuideWire(factory, wire.body)) {
    // Looked at only after the wire has failed, to replace the general 16 by a more exact reason
    // where there is one.
    const int off = GuideOffTheSheetFaces(guides, FoldedInputResult(Flange()));
    return off ? off : 16;
  }
  QorListPtrQorCell edges;
  QorShmTopoTools::CreateAListOfEdgesFromListSpecObjects(guides, FoldedInputResult(Flange()), edges);
  const double resolution = factory ? factory->GetResolution(0) : 1e-3;
  // The chain test comes before tangency, so that guides lying apart are reported as such and not
  // as a tangency problem.
  if (edges.Size() == 0 || Chains(edges, resolution) != 1) return 11;
  if (!Tangent(wire.body, resolution)) return 10;
  return 0;
}

// Checks that the profile starts or ends on a guide and leaves it tangent to the sheet. The codes
// are 8 without a profile or curve, 9 without guides, 28, 29 or 16 as in CheckGuideCurves, 13 when
// neither end lies on a guide, and 12 when the supporting face is missing or the tangency fails.
// The folded build stops on anything but 0.
int QorShfFlange::CheckProfile()
{
  QorGeoFactory* factory = Factory();
  const double tolerance = factory ? factory->GetResolution(0) : 1e-3;
  QorISpecObject_var profile;
  if (!GetSketchProfile(profile)) return 8;
  QorISpecObject_var input = FoldedInputResult(Flange());
  QorBody_var partBody = QorShfSingleBody(input);
  QorBody* part = partBody.Ptr();
  QorBody_var profileBody;
  QorShfTools::GetBody(profile, profileBody);
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  if (profileBody) QorShmTopoTools::GetCurves(profileBody, curves, orientations);
  // Releases the curves taken by GetCurves on each of the returns below. It holds the list by
  // reference and is declared after it, so it runs while the list still exists.
  struct Release {
    QorListPtrQorCurve& curves;
    ~Release()
    {
      for (QorCurve* c : curves) c->Release();
    }
  } release{curves};
  QorListValQorISpecObject_var guides;
  GetListGuideCurve(guides);
  if (guides.Size() == 0) return 9;
  QorShfHeldBody wire;
  wire.factory = factory;
  if (!GetGuideWire(factory, wire.body)) {
    const int off = GuideOffTheSheetFaces(guides, input);
    return off ? off : 16;
  }
  if (curves.Size() == 0) return 8;  // a profile without a curve cannot start on a guide

  // The profile's start, else its end, on a guide edge.
  QorEdge_var edge;
  QorMathPoint point;
  QorMathVector tangent;
  // The loop stops at the first end that finds an edge, so point and tangent remain those of that
  // end for the tangency test further down.
  for (int end = 0; end < 2 && !edge; ++end) {
    QorCurve* c = end == 0 ? curves[1] : curves[curves.Size()];
    const int orientation = end == 0 ? orientations[1] : orientations[orientations.Size()];
    QorCrvParam start, stop;
    c->GetLimits(start, stop);
    // The curve's own sense may oppose the profile's. The profile's start on a reversed curve
    // gives true == false, so the stop limit is evaluated; its end on a reversed curve gives false
    // == false and takes the start limit.
    const bool atStart = (end == 0) == (orientation == 1);
    c->Eval(atStart ? start : stop, point, tangent);
    short guideOrientation = 0;
    QorShmTopoTools::FindCommonEdgeGuideWithOriginProfile(factory, wire.body, point, edge, guideOrientation);
  }
  if (!edge) return 13;
  // The part is tested this late so that faults of the profile or guides are reported before the
  // lack of a sheet.
  if (!part) return 12;
  QorFace_var face;
  QorShmTopoTools::GetFaceSupportedTheEdge(edge, QorBody_var(part), input, face);
  QorSurface* surface = face ? face->GetSurface() : nullptr;
  if (!surface) return 12;
  QorSurParam uv;
  surface->GetParam(point, uv);
  QorMathVector normal = surface->EvalNormal(uv);
  const double length = tangent.Norm();
  // The tangent must lie in the face's plane, perpendicular to its normal. With normal (0, 0, 1),
  // a tangent (0, 5, 0) gives 0 and passes, while (0, 3, 4) gives 4 / 5 = 0.8 and is refused. A
  // zero tangent is refused before the division.
  if (length <= 0 || std::fabs(tangent.Dot(normal)) / length > tolerance) return 12;
  return 0;
}

int QorShfFlange::IsValidGuideElement(const QorIBRepAccess_var& iElement)
{
  QorISpecObject_var feature = iElement ? iElement->GetFeature() : QorISpecObject_var();
  QorBaseUnknown* f = static_cast<QorBaseUnknown*>(feature);
  const bool sheetMetal = QorIShmComponent_var(f) || QorIShmMember_var(f);
  const bool flangeOrStamp = QorIFlange_var(f) || QorIStamp_var(f);
  // Both conditions are needed for a refusal: the feature that made the element is a sheet-metal
  // component or member, and it is also a flange or a stamp. An element of another feature can
  // serve as a guide.
  return sheetMetal && flangeOrStamp ? 0 : 1;
}

void QorShfFlange::Delete(const QorISpecObject_var& iElement)
{
  if (!iElement) return;
  QorListValQorBaseUnknown_var gone;
  gone.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iElement)));
  (void)QorSpecDelete(gone);
}

int QorShfFlange::SetListGuideCurve(const QorListValQorISpecObject_var& iCurves)
{
  // An empty list changes nothing: the former guides stay, so this method cannot be used to clear
  // them.
  if (iCurves.Size() == 0) return 1;
  QorISpecAttribute_var list = Attr(Keys().ListGuideCurve);
  if (!list) return 1;
  QorListValQorISpecObject_var former;
  // The former guides are read before the list is emptied, as they come from the same attribute.
  GetListGuideCurve(former);
  // Emptied before the deletions, so the attribute no longer refers to a guide being deleted.
  list->RemoveAll();
  for (int i = 1; i <= former.Size(); ++i)
    if (!iCurves.Locate(former[i])) Delete(former[i]);
  // The new order is the caller's. From A, B to B, C: the list is emptied, A is deleted, then B
  // and C are appended; B survives because it is in both lists.
  for (int i = 1; i <= iCurves.Size(); ++i) AddGuideCurve(iCurves[i]);
  return 1;
}

int QorShfFlange::AddGuideCurve(const QorISpecObject_var& iCurve)
{
  if (!iCurve) return 1;
  // The curve is both listed as a guide and attached to the flange as a descendant. Duplicates are
  // not looked for here.
  QorShfAppendObject(Flange(), Keys().ListGuideCurve, iCurve);
  QorShfAddDescendant(Flange(), iCurve);
  return 1;
}

int QorShfFlange::RemoveGuideCurve(const QorISpecObject_var& iCurve)
{
  QorISpecAttribute_var list = Attr(Keys().ListGuideCurve);
  if (!iCurve || !list || list->Size() == 0) return 1;
  // Taken out of the list before it is deleted, in the same order as in SetListGuideCurve.
  list->RemoveValue(iCurve);
  Delete(iCurve);
  return 1;
}

int QorShfFlange::SetSketchProfile(const QorISpecObject_var& iProfile)
{
  // The former profile is only replaced, not deleted, unlike a guide that leaves the list.
  if (QorISpecAttribute_var a = Attr(Keys().Sketch_Profile)) a->SetSpecObject(iProfile, 0, 0, 0);
  return 1;
}

// The mode has no influence on the answer.
int QorShfFlange::GetGuideEdges(int, QorListValQorISpecObject_var& ioEdges) { return GetGuideEdges(ioEdges); }

// Despite its name, this returns features: for each usable guide, the one that made the sheet face
// the guide bounds. It returns 0 only without guides; with guides it returns 1 even if none led to
// a feature.
int QorShfFlange::GetGuideEdges(QorListValQorISpecObject_var& ioEdges)
{
  QorListValQorISpecObject_var guides;
  GetListGuideCurve(guides);
  if (guides.Size() == 0) return 0;
  QorISpecObject_var folded;
  if (QorIShmFeature_var feature{static_cast<QorBaseUnknown*>(Flange())}) feature->GetComponent(QorShmViewFolded, folded);
  QorISpecObject_var input;
  // The guides are looked up on the part as the folded build receives it, before the flange's own
  // sheet is added.
  if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(folded)})
    component->GetResultIN(QorShmViewFolded, input);
  QorBody_var inputBody = QorShfSingleBody(input);
  QorBody* body = inputBody.Ptr();
  QorIContainer_var container(Flange()->GetFeatContainer(), QorAdopt);
  for (int i = 1; body && i <= guides.Size(); ++i) {
    QorIMfBRep_var guide(static_cast<QorBaseUnknown*>(guides[i]));
    QorListPtr<QorCell> cells;
    if (guide) guide->GetCells(input, cells);
    // A guide is represented by its first cell; if that is not an edge, no faces are collected and
    // the guide is skipped.
    QorEdge* edge = cells.Size() ? dynamic_cast<QorEdge*>(cells[1]) : nullptr;
    QorListPtrQorCell faces;
    if (edge) edge->GetBoundedCells(body, faces);
    QorListPtrQorCell bounded;
    for (QorCell* c : faces)
      if (c->GetDimension() == 2) bounded.Append(c);
    if (bounded.Size() < 2) continue;  // a guide along fewer than two faces carries no sheet
    unsigned char topBottom = 0;
    QorShfTools::IsATopBottomFace(dynamic_cast<QorFace*>(bounded[1]), input, topBottom);
    // When the first face is not a top or bottom face, the second is taken without a test of its
    // own.
    QorCell* face = topBottom ? bounded[1] : bounded[2];
    QorIBRepAccess_var access = QorBRepDecode(container, face, body);
    QorISpecObject_var producer = access ? access->GetFeature() : QorISpecObject_var();
    if (!producer) continue;
    QorISpecObject_var father = QorShmFather(producer);
    // A producer that is a component has its feature as father. Otherwise the feature is sought
    // one level higher, as the father's father.
    QorISpecObject_var owner = QorIShmComponent_var(static_cast<QorBaseUnknown*>(producer)) ? father : QorShmFather(father);
    // Two guides along the same wall add that wall twice; callers that need distinct features must
    // filter them.
    if (owner) ioEdges.Append(owner);
  }
  return 1;
}

int QorShfFlange::GetListTransfo(QorIShmMapListTransfo_var& oListTransfo)
{
  // Asked of the flange and not of the object itself, so a call through one of its builds reaches
  // the same list.
  oListTransfo = QorShfListTransfoOf(Flange());
  return 1;
}
