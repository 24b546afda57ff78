// Geometric questions asked of a sketch: its result's profiles, box centre and curves, its circles and
// the kind of its geometry.
#include "QorIShfSketch.h"
#include "QorIShfSketchDisplay.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorMathematics/QorMathBox.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// Answers geometric questions about a sketch from two sources. Result supplies the body the sketch
// produced, whose domains and edges give the profile count, the closed-profile test, the box
// centre and the oriented curves. Geometry supplies the sketch's own 2D elements, from which a
// circle is found and the profile type derived. Queries on the body return 0 when there is none,
// while those on the 2D elements return 1 even for an empty sketch. The class keeps no data of its
// own, so each call reads the sketch afresh.
class QorShfSketch : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfSketch)
public:
  virtual int GetNbBodies(int& oCount);
  virtual int IsSingleBody(unsigned char& oSingle);
  virtual int GetBoundingBoxCentre(double oCentre[3]);
  virtual int GetCurves(QorListPtrQorCurve& oCurves, QorRawCollint& oOrientations);
  virtual int FindCircle(unsigned char& oFound, QorI2DCircle_var& oCircle);
  virtual int HasCircle(unsigned char& oFound);
  virtual int GetProfileType(int& oType);
  virtual int GetBoundingBox(double oCentre[3]);
  // Hands 1 (any non-zero mode) or 0 to the sketch's check-mode display setting; 0 when the sketch has
  // no display settings (the user-interface side of the library is absent).
  virtual int SetCheckMode(int iMode);

  // Counts of the sketch's 2D geometry: curves, lines and circles.
  void CountGeometryOfType(int& oCurves, int& oLines, int& oCircles);

private:
  QorBody* Result();
  QorListValQorBaseUnknown_var Geometry();
};

QOR_IMPLEMENT_CLASS(QorShfSketch, QorExtensionAdapter, QorKindDataExtension, "PRTSketch", "SheetFeatures")
QOR_TIE(QorIShfSketch, QorShfSketch)
QOR_IMPLEMENT_INTERFACE(QorIShfSketchDisplay, QorBaseUnknown, "{61D48ADF-A970-4D8B-9A34-C7D9EEB4002D}", "SheetFeatures")

int QorShfSketch::SetCheckMode(int iMode)
{
  QorIShfSketchDisplay_var display(GetImpl());
  return display && SUCCEEDED(display->SetCheckMode(iMode ? 1 : 0)) ? 1 : 0;
}

// The first body the sketch lists among its implementation values.
QorBody* QorShfSketch::Result()
{
  // The list is owned and deleted here, but the body goes out as a plain pointer: no reference is
  // added for the caller, and no caller in this class releases one.
  QorISpecObject_var sketch(GetImpl());
  if (!sketch) return nullptr;
  std::unique_ptr<QorListValQorBaseUnknown_var> values(sketch->GetImplementationValue("QorBody"));
  for (int i = 1; values && i <= values->Size(); ++i)
    if (QorBody* body = dynamic_cast<QorBody*>((*values)[i].Ptr())) return body;
  return nullptr;
}

QorListValQorBaseUnknown_var QorShfSketch::Geometry()
{
  QorListValQorBaseUnknown_var list;
  QorISketch_var sketch(GetImpl());
  // Without a sketch interface the list stays empty, so FindCircle finds nothing and
  // GetProfileType ends at 5.
  if (sketch) sketch->GetGeometry("QorI2DWFGeometry", list);
  return list;
}

int QorShfSketch::GetNbBodies(int& oCount)
{
  oCount = 0;
  QorBody* body = Result();
  if (!body) return 0;
  // A body without domains gives count 0 with status 1; a missing body gives count 0 with status
  // 0.
  oCount = body->GetNumberOfDomains();
  return 1;
}

namespace {
// The wire's edges as chords (a straight edge one, a curved one 32), in the wire's order.
std::vector<std::pair<QorMathPoint, QorMathPoint>> Chords(QorDomain* iWire)
{
  std::vector<std::pair<QorMathPoint, QorMathPoint>> chords;
  for (int c = 1; c <= iWire->GetNumberOfCells(); ++c) {
    auto* edge = dynamic_cast<QorEdge*>(iWire->GetCell(c));
    QorCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve || !edge->GetStartVertex() || !edge->GetEndVertex()) continue;
    const QorMathPoint a = edge->GetStartVertex()->GetMathPoint(), b = edge->GetEndVertex()->GetMathPoint();
    // An arc is longer than the distance between its ends, so equal lengths mean a straight edge.
    // On a full circle the ends coincide and the distance is 0, which still makes it curved.
    const bool straight = std::fabs(edge->GetLength() - (b - a).Norm()) <= 1e-9;
    const int n = straight ? 1 : 32;
    const double t0 = edge->GetStartParam().GetParam(), t1 = edge->GetEndParam().GetParam();
    QorMathPoint previous = curve->EvalPoint(QorCrvParam(t0));
    for (int k = 1; k <= n; ++k) {
      // Multiplying before dividing keeps the step in floating point, where k / n alone would be 0
      // until the last k. With t0 = 0, t1 = 2 and n = 32, k = 8 gives 0.5.
      const QorMathPoint next = curve->EvalPoint(QorCrvParam(t0 + (t1 - t0) * k / n));
      chords.emplace_back(previous, next);
      previous = next;
    }
  }
  return chords;
}

// Two chords of a plane cross when each one's ends lie strictly on both sides of the other; chords that
// share an end (neighbours along the wire) do not.
bool ChordsCross(const std::pair<QorMathPoint, QorMathPoint>& iP, const std::pair<QorMathPoint, QorMathPoint>& iQ)
{
  const double tolerance = 1e-9;
  for (const QorMathPoint& p : {iP.first, iP.second})
    for (const QorMathPoint& q : {iQ.first, iQ.second})
      if ((p - q).Norm() <= 1e-7) return false;
  const QorMathVector u = iP.second - iP.first, v = iQ.second - iQ.first;
  // Ends on opposite sides of a chord give opposed cross products, hence a negative dot product,
  // whatever the plane's orientation in space. For P from (0,0) to (2,0) and Q from (1,-1) to
  // (1,1), a1 and a2 are -2 and 2 along z, b1 and b2 are 2 and -2, and both dots are -4: they
  // cross. Both tests are needed, since one alone also accepts a chord that only meets the other's
  // extension.
  const QorMathVector a1 = u.Cross(iQ.first - iP.first), a2 = u.Cross(iQ.second - iP.first);
  const QorMathVector b1 = v.Cross(iP.first - iQ.first), b2 = v.Cross(iP.second - iQ.first);
  return a1.Dot(a2) < -tolerance && b1.Dot(b2) < -tolerance;
}
}  // namespace

// One closed profile: a wire that does not cross itself.
int QorShfSketch::IsSingleBody(unsigned char& oSingle)
{
  oSingle = 0;
  QorBody* body = Result();
  // Several profiles give status 0, not just oSingle 0; an open or self-crossing single wire gives
  // status 1 with oSingle 0.
  if (!body || body->GetNumberOfDomains() != 1) return 0;
  QorDomain* domain = body->GetDomain(1);
  if (!domain || !domain->IsAWire()) return 0;
  oSingle = static_cast<QorWire*>(domain)->IsClosed() ? 1 : 0;
  const auto chords = Chords(domain);
  // Each pair is tested once, and an open wire skips the loops because oSingle is already 0. The
  // cost grows with the square of the chords: four curved edges make 128 chords and up to 8128
  // pairs.
  for (std::size_t i = 0; oSingle && i < chords.size(); ++i)
    for (std::size_t j = i + 1; oSingle && j < chords.size(); ++j)
      if (ChordsCross(chords[i], chords[j])) oSingle = 0;
  return 1;
}

// Hands back the middle of the box, not its corners. Without a body oCentre is left untouched, so
// the status must be read first.
int QorShfSketch::GetBoundingBox(double oCentre[3])
{
  QorBody* body = Result();
  if (!body) return 0;
  QorMathBox box;
  body->GetBoundingBox(box);
  if (box.IsEmpty()) {
    oCentre[0] = oCentre[1] = oCentre[2] = 0;
    return 1;
  }
  oCentre[0] = (box.GetLow().GetX() + box.GetHigh().GetX()) / 2;
  oCentre[1] = (box.GetLow().GetY() + box.GetHigh().GetY()) / 2;
  oCentre[2] = (box.GetLow().GetZ() + box.GetHigh().GetZ()) / 2;
  return 1;
}

int QorShfSketch::GetBoundingBoxCentre(double oCentre[3]) { return GetBoundingBox(oCentre); }

int QorShfSketch::GetCurves(QorListPtrQorCurve& oCurves, QorRawCollint& oOrientations)
{
  QorBody* body = Result();
  if (!body) return 0;
  for (int d = 1; d <= body->GetNumberOfDomains(); ++d) {
    QorDomain* wire = body->GetDomain(d);
    for (int c = 1; wire && c <= wire->GetNumberOfCells(); ++c) {
      short inWire = 1;
      QorEdge* edge = dynamic_cast<QorEdge*>(wire->GetCell(c, &inWire));
      short onEdge = 1;
      QorEdgeCurve* curve = edge ? edge->GetCurve(&onEdge) : nullptr;
      if (!curve) continue;
      // One reference is added for each curve appended, and it stays with the list handed to the
      // caller.
      curve->AddRef();
      oCurves.Append(curve);
      // Combines the edge's sense in the wire with the curve's sense on the edge, so two reversals
      // cancel: -1 times -1 gives 1. Both lists grow together, which keeps curve and orientation
      // at the same position.
      oOrientations.Append(inWire * onEdge);
    }
  }
  return 1;
}

int QorShfSketch::FindCircle(unsigned char& oFound, QorI2DCircle_var& oCircle)
{
  oFound = 0;
  int curves = 0;
  QorListValQorBaseUnknown_var geometry = Geometry();
  for (int i = 1; i <= geometry.Size(); ++i) {
    QorI2DWFGeometry_var element(geometry[i]);
    if (!element || !element->IsOfType("2DCurve")) continue;
    // Only a circle that is the sketch's sole curve counts. A second curve of any kind resets
    // oFound but leaves oCircle set, so callers must go by oFound.
    if (++curves == 1) {
      if (std::string(element->GetTypeName()) == "2DCircle") {
        oFound = 1;
        oCircle = QorI2DCircle_var(geometry[i]);
      }
    } else {
      oFound = 0;
      break;
    }
  }
  return 1;
}

int QorShfSketch::HasCircle(unsigned char& oFound)
{
  QorI2DCircle_var circle;
  return FindCircle(oFound, circle);
}

void QorShfSketch::CountGeometryOfType(int& oCurves, int& oLines, int& oCircles)
{
  oCurves = oLines = oCircles = 0;
  QorListValQorBaseUnknown_var geometry = Geometry();
  for (int i = 1; i <= geometry.Size(); ++i) {
    QorI2DWFGeometry_var element(geometry[i]);
    if (!element) continue;
    if (element->IsOfType("2DCurve")) ++oCurves;
    if (element->IsOfType("2DLine")) ++oLines;
    if (element->IsOfType("2DCircle")) ++oCircles;
  }
}

int QorShfSketch::GetProfileType(int& oType)
{
  oType = 0;
  int n = 0, l = 0, c = 0;
  CountGeometryOfType(n, l, c);
  // When lines and circles account for all curves, lines alone give 0, one circle 1, several
  // circles 2, a mix 3 and no curve 5. Otherwise other curves are present: 3 if lines or circles
  // accompany them, else 4. For example, n = 4 with l = 3 and c = 0 gives 3.
  if (l + c == n)
    oType = l > 0 ? (c > 0 ? 3 : 0) : (c == 0 ? 5 : (c == 1 ? 1 : 2));
  else
    oType = l > 0 ? 3 : (c > 0 ? 3 : 4);
  return 1;
}
