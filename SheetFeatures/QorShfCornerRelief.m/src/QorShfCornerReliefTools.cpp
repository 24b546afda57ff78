// Corner-relief geometry: boundary and middle lines of two bend zones in the flat pattern, the points of
// the circular, rectangular and triangular profiles, their closed wires and the relief solid; the corner
// relief made where two bends meet.
#include "QorShfCornerReliefTools.h"
#include "QorShfBendTools.h"
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorShmTopoTools.h"
#include "ShfAttributeNameTable.h"

#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <cmath>
#include <memory>
#include <vector>

// Computes where two bend zones meet in the flat pattern, builds a relief profile there, extrudes
// it to a solid, and creates the relief feature that joins two bends. The Compute...Relief methods
// share one path: fetch each bend's boundary lines, keep those meeting the plane, merge them,
// derive a middle line, then cross the two middle lines. Their results feed the matching
// Create...Wire method, whose closed wire CreateReliefSolid turns into a face and then a prism.
// Temporary curves belong to a Zones object during one computation. Geometric failures end in
// Fail, while CreateCornerRelief reports through its return code.
QorShfCornerReliefTools::~QorShfCornerReliefTools() = default;

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

using Line = QorShfCornerReliefTools::Line;

double Tolerance(QorGeoFactory* iFactory) { return iFactory ? iFactory->GetResolution(0) : 1e-3; }

QorMathDirection Unit(const QorMathVector& iVector)
{
  QorMathVector v = iVector;
  v.Normalize();
  return QorMathDirection(v.GetX(), v.GetY(), v.GetZ());
}

QorMathVector Vec(const QorMathDirection& iDirection)
{
  return QorMathVector(iDirection.GetX(), iDirection.GetY(), iDirection.GetZ());
}

QorMathPoint Shift(const QorMathPoint& iPoint, double iScale, const QorMathVector& iVector)
{
  return QorMathPoint(iPoint.GetX() + iScale * iVector.GetX(), iPoint.GetY() + iScale * iVector.GetY(),
                      iPoint.GetZ() + iScale * iVector.GetZ());
}

double Distance(const QorMathPoint& iA, const QorMathPoint& iB) { return (iB - iA).Norm(); }

QorLine* AsLine(QorCurve* iCurve) { return dynamic_cast<QorLine*>(iCurve); }

// The crossing of two lines, evaluated on the second; false when they are parallel or pass apart.
bool Cross(const Line& iFirst, const Line& iSecond, double iTolerance, QorMathPoint& oPoint)
{
  // Both directions must be unit vectors, because 1 - b * b is the squared sine of their angle
  // just for those. For a first line through (0,0) along (1,0) and a second through (5,-3) along
  // (0,1), w is (5,-3), b is 0, s is 3 and t is 5, so both give the point (5,0).
  const QorMathVector d1 = Vec(iFirst.direction), d2 = Vec(iSecond.direction);
  const QorMathVector w = iSecond.origin - iFirst.origin;
  const double b = d1.Dot(d2), denom = 1 - b * b;
  if (denom <= iTolerance * iTolerance) return false;
  const double s = (d1.Dot(w) * b - d2.Dot(w)) / denom;  // parameter on the second line
  const double t = (d1.Dot(w) - b * d2.Dot(w)) / denom;  // on the first
  if (std::fabs(s) > 1e10 || std::fabs(t) > 1e10) return false;
  oPoint = Shift(iSecond.origin, s, d2);
  // In space two lines can miss each other, so the nearest points on both must agree within the
  // tolerance.
  return Distance(oPoint, Shift(iFirst.origin, t, d1)) <= iTolerance;
}

// Does not return, which is why the wire and solid builders clean up before they test their
// result.
[[noreturn]] void Fail(const char* iWhat)
{
  QOR_SHF_UPDATE_FAIL((std::string("Build of Corner Relief : ") + iWhat).c_str());
}

// The curves of one bend zone: its straight boundary lines in the flat bend body that meet the plane,
// merged, their middle line and groups. Every curve made stays listed in ioMade for the caller.
struct Zone {
  Line middle;
  // The first group holds the longest line and those on its carrier, the second the lines parallel
  // to it at a distance. Both point at curves listed in ioMade and are void once that list is
  // removed.
  QorListPtrQorCurve collinear, offset;
};

void ZoneOf(QorGeoFactory* iFactory, QorBody* iFlatBendBody, const QorPlane* iPlane, const QorISpecObject_var& iBend,
            Zone& oZone, QorListPtrQorCurve& ioMade)
{
  QorListPtrQorCurve lines;
  QorRawCollint orientations;
  QorShfBendTools::GetBKLines(iFactory, iBend, 1, lines, orientations, iFlatBendBody);
  // Listed before anything can fail, so the owner of the list knows these curves even when the
  // bend turns out to have no usable line.
  for (QorCurve* c : lines) ioMade.Append(c);
  // A line meets the plane when its ends are not both strictly on one side of it.
  const double tolerance = Tolerance(iFactory);
  const QorMathPlane plane = iPlane->GetAxis();
  const QorMathVector n = Vec(plane.GetNormal());
  QorListPtrQorCurve kept;
  for (QorCurve* c : lines) {
    QorLine* line = AsLine(c);
    if (!line) continue;
    // Signed distances of the two ends from the plane. With a tolerance of 0.001, ends at 0.5 and
    // 2 drop the line, while ends at 0 and 5 or at -1 and 1 keep it.
    const double a = n.Dot(line->GetStartPoint() - plane.GetOrigin());
    const double b = n.Dot(line->GetEndPoint() - plane.GetOrigin());
    if ((a > tolerance && b > tolerance) || (a < -tolerance && b < -tolerance)) continue;
    kept.Append(c);
  }
  if (kept.Size() == 0) Fail("A bend has no boundary line in the flat pattern.");
  QorListPtrQorCurve created;
  QorShfCornerReliefTools::MergeCollinearLines(iFactory, kept, created);
  for (QorCurve* c : created) ioMade.Append(c);
  QorShfCornerReliefTools::ComputeMiddleLine(iFactory, kept, oZone.middle, oZone.collinear, oZone.offset);
}

void RemoveCurves(QorGeoFactory* iFactory, QorListPtrQorCurve& ioCurves)
{
  for (QorCurve* c : ioCurves)
    if (c) iFactory->Remove(c);
  ioCurves.RemoveAll();
}

// The two zones of the first two bends of the list.
struct Zones {
  explicit Zones(QorGeoFactory* iFactory) : factory(iFactory) {}
  QorGeoFactory* factory;
  QorListPtrQorCurve made;
  Zone first, second;
  QorISpecObject_var bend1, bend2;
  // Removes the curves the zones were built from, so the pointers in first and second are void
  // after this. Results that outlive the object must be copied out as points, directions or
  // lengths.
  ~Zones() { RemoveCurves(factory, made); }
};

void ComputeZones(QorGeoFactory* iFactory, QorBody* iFlatBendBody, const QorPlane* iPlane,
                  const QorListValQorISpecObject_var& iBends, Zones& ioZones)
{
  // The lists count from 1. Further bends are ignored, so the first two entries must be the pair
  // to relieve.
  if (iBends.Size() < 2 || !iBends[1] || !iBends[2]) Fail("Fewer than two bends.");
  if (!iFactory || !iFlatBendBody || !iPlane) Fail("No flat bend.");
  ioZones.bend1 = iBends[1];
  ioZones.bend2 = iBends[2];
  ZoneOf(iFactory, iFlatBendBody, iPlane, ioZones.bend1, ioZones.first, ioZones.made);
  ZoneOf(iFactory, iFlatBendBody, iPlane, ioZones.bend2, ioZones.second, ioZones.made);
}

QorMathPoint Crossing(QorGeoFactory* iFactory, const Zones& iZones)
{
  QorMathPoint x;
  if (!Cross(iZones.first.middle, iZones.second.middle, Tolerance(iFactory), x))
    Fail("The middle lines of the bends do not cross.");
  return x;
}

// The plane's parameters of a point as a point on its surface.
QorSurParam Param(const QorPlane* iPlane, const QorMathPoint& iPoint)
{
  double u = 0, v = 0;
  iPlane->GetAxis().Projection(iPoint, u, v);
  return QorSurParam(u, v);
}

// A closed wire of the lines through the points, in order, in the plane's parameter space.
int PolygonWire(QorGeoFactory* iFactory, const QorPlane* iPlane, const std::vector<QorMathPoint>& iPoints,
                QorBody_var& oWire, QorTpkJournalList* iJournal)
{
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  QorSurface* surface = const_cast<QorPlane*>(iPlane);
  for (size_t i = 0; i < iPoints.size(); ++i) {
    const QorMathPoint& a = iPoints[i];
    // The modulo closes the loop: with 4 points the last segment runs from point 3 back to point
    // 0.
    const QorMathPoint& b = iPoints[(i + 1) % iPoints.size()];
    // Coinciding neighbours are refused, since a segment of no length has no direction; a
    // rectangle with a zero side ends here.
    if (Distance(a, b) <= Tolerance(iFactory)) Fail("The relief profile is degenerate.");
    curves.Append(iFactory->CreatePLine(surface, Param(iPlane, a), Param(iPlane, b)));
    orientations.Append(1);
  }
  std::unique_ptr<QorWireOperator> op(new QorWireOperator(iFactory, curves, orientations, nullptr, 1, iJournal));
  op->ForceWireClosure();
  const int run = op->Run();
  // Run answers 0 on success. The body is fetched while the operator still exists, and the input
  // curves go after the operator that was built on them.
  QorBody* wire = run == 0 ? op->GetResult() : nullptr;
  if (wire) wire->Complete();
  op.reset();
  for (QorCurve* c : curves) iFactory->Remove(c);
  if (iJournal) iJournal->Tass();
  if (!wire) Fail("The relief profile is no closed wire.");
  oWire = QorBody_var(wire);
  return 1;
}
}  // namespace

// Joins parallel lines that share an end until no such pair is left, rewriting ioLines in place. A
// joined line may itself be joined again, so oCreated can also hold intermediate lines. Nothing is
// removed from the factory: disposing of the old segments and the new lines is left to the caller.
int QorShfCornerReliefTools::MergeCollinearLines(QorGeoFactory* iFactory, QorListPtrQorCurve& ioLines,
                                                 QorListPtrQorCurve& oCreated)
{
  if (!iFactory) return 1;
  const double tolerance = Tolerance(iFactory);
  // Each merge changes the list and its numbering, so the search starts again from the top. It
  // ends because a merge replaces two lines by one.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 1; i <= ioLines.Size() && !merged; ++i) {
      QorLine* li = AsLine(ioLines[i]);
      if (!li) continue;
      const QorMathPoint si = li->GetStartPoint(), ei = li->GetEndPoint();
      const QorMathVector ai = Vec(li->GetDirection());
      for (int j = 1; j <= ioLines.Size() && !merged; ++j) {
        QorLine* lj = AsLine(ioLines[j]);
        if (j == i || !lj) continue;
        const QorMathPoint sj = lj->GetStartPoint(), ej = lj->GetEndPoint();
        // The absolute value accepts lines drawn in opposite senses. Parallel lines with a common
        // end lie on one carrier, so no separate offset test is needed.
        const double k = ai.Dot(Vec(lj->GetDirection()));
        if (1 - std::fabs(k) > tolerance) continue;
        const QorMathPoint* ends = nullptr;
        QorMathPoint from, to;
        // The two ends that touch are dropped and the other two remain; ends merely marks that a
        // case matched. Segments (0,0)-(10,0) and (25,0)-(10,0) touch at their second ends, so the
        // joined line runs from (0,0) to (25,0).
        if (Distance(si, sj) <= tolerance) from = ei, to = ej, ends = &from;
        else if (Distance(si, ej) <= tolerance) from = ei, to = sj, ends = &from;
        else if (Distance(ei, sj) <= tolerance) from = si, to = ej, ends = &from;
        else if (Distance(ei, ej) <= tolerance) from = si, to = sj, ends = &from;
        if (!ends) continue;
        QorLine* joined = iFactory->CreateLine(from, to);
        oCreated.Append(joined);
        // Both pointers are read before the first removal, which would shift the positions i and j
        // refer to.
        QorCurve* ci = ioLines[i];
        QorCurve* cj = ioLines[j];
        ioLines.RemoveValue(ci);
        ioLines.RemoveValue(cj);
        ioLines.Append(joined);
        merged = true;
      }
    }
  }
  return 1;
}

// Splits the lines parallel to the longest one into those on its carrier and those beside it, then
// lays the middle line halfway between the first line of both groups. The output lists are
// appended to, so pass them empty. Fails unless both groups get a line.
int QorShfCornerReliefTools::ComputeMiddleLine(QorGeoFactory* iFactory, const QorListPtrQorCurve& iLines, Line& oMiddle,
                                               QorListPtrQorCurve& oCollinear, QorListPtrQorCurve& oOffset)
{
  const double tolerance = Tolerance(iFactory);
  QorLine* reference = nullptr;
  double longest = -1;
  for (QorCurve* c : iLines) {
    QorLine* line = AsLine(c);
    if (!line) continue;
    const double length = Distance(line->GetStartPoint(), line->GetEndPoint());
    if (length > longest) longest = length, reference = line;
  }
  if (!reference) Fail("A bend has no boundary line in the flat pattern.");
  const QorMathVector r = Vec(reference->GetDirection());
  const QorMathPoint o = reference->GetOrigin();
  for (QorCurve* c : iLines) {
    QorLine* line = AsLine(c);
    if (!line || 1 - std::fabs(Vec(line->GetDirection()).Dot(r)) > tolerance) continue;
    // Collinear: the origin lies on the reference line. An angle test between O and P would take a
    // line a few millimetres off a long reference for a collinear one.
    const QorMathPoint p = line->GetOrigin();
    const QorMathVector op = p - o;
    if (Distance(p, o) <= tolerance || (op - op.Dot(Vec(Unit(r))) * Vec(Unit(r))).Norm() <= tolerance)
      oCollinear.Append(c);
    else
      oOffset.Append(c);
  }
  if (oCollinear.Size() == 0 || oOffset.Size() == 0) Fail("A bend zone has no two boundary lines.");
  const QorMathPoint p1 = AsLine(oCollinear[1])->GetOrigin(), p2 = AsLine(oOffset[1])->GetOrigin();
  // h is the foot of p2 on the line through p1. With p1 (0,0), r (1,0) and p2 (30,4), h is (30,0),
  // d is 4 and the middle line passes through (30,2).
  const QorMathPoint h = Shift(p1, (p2 - p1).Dot(r), r);
  const double d = Distance(p2, h);
  oMiddle.origin = Shift(p2, d / 2, Vec(Unit(h - p2)));
  oMiddle.direction = Unit(r);
  return 1;
}

int QorShfCornerReliefTools::ComputeRoundRelief(QorGeoFactory* iFactory, QorBody* iFlatBendBody, const QorPlane* iPlane,
                                                const QorListValQorISpecObject_var& iBends, QorMathPoint& oCentre)
{
  Zones zones(iFactory);
  ComputeZones(iFactory, iFlatBendBody, iPlane, iBends, zones);
  oCentre = Crossing(iFactory, zones);
  return 1;
}

int QorShfCornerReliefTools::ComputeRectangleRelief(QorGeoFactory* iFactory, QorBody* iFlatBendBody,
                                                    const QorPlane* iPlane, const QorListValQorISpecObject_var& iBends,
                                                    QorMathPoint& oCentre, double& oL1, QorMathDirection& oD1,
                                                    double& oL2, QorMathDirection& oD2)
{
  // A length that stays 0 makes corners coincide, which CreateRectangleWire answers with a
  // failure.
  oL1 = oL2 = 0.0;
  Zones zones(iFactory);
  ComputeZones(iFactory, iFlatBendBody, iPlane, iBends, zones);
  oCentre = Crossing(iFactory, zones);
  QorIBend_var(static_cast<QorBaseUnknown*>(zones.bend1))->GetBendLength(oL1);
  QorIBend_var(static_cast<QorBaseUnknown*>(zones.bend2))->GetBendLength(oL2);
  oD1 = zones.first.middle.direction;
  oD2 = zones.second.middle.direction;
  return 1;
}

int QorShfCornerReliefTools::ComputeTriangleRelief(QorGeoFactory* iFactory, QorBody* iFlatBendBody,
                                                   const QorPlane* iPlane, const QorListValQorISpecObject_var& iBends,
                                                   QorMathPoint& oApex, double& oLeg, QorMathDirection& oU1,
                                                   QorMathDirection& oU2)
{
  Zones zones(iFactory);
  ComputeZones(iFactory, iFlatBendBody, iPlane, iBends, zones);
  QorMathPoint e1, e2;
  ComputeTriangleApex(iFactory, zones.first.middle, zones.first.collinear, zones.first.offset, zones.second.middle,
                      zones.second.collinear, zones.second.offset, oApex, e1, e2);
  // Both legs take twice the longer distance, so they reach past both ends: distances 3 and 5 give
  // legs of 10.
  oLeg = 2 * std::max(Distance(e1, oApex), Distance(e2, oApex));
  // A zero vector has no direction, so this test has to come before the two Unit calls.
  if (Distance(e1, oApex) <= Tolerance(iFactory) || Distance(e2, oApex) <= Tolerance(iFactory))
    Fail("The relief profile is degenerate.");
  oU1 = Unit(e1 - oApex);
  oU2 = Unit(e2 - oApex);
  return 1;
}

// Finds the apex where the inner boundary lines cross, the inner line of a zone being the one that
// faces the other bend, and the near ends of the two outer lines. Take bend 1 along x with edges y
// = 2 and y = -2, bend 2 along y with edges x = 2 and x = -2, all running from 5 to 50. The apex
// is (2,2) and the ends are (5,-2) and (-2,5), both 5 away, so ComputeTriangleRelief gets a leg of
// 10.
int QorShfCornerReliefTools::ComputeTriangleApex(QorGeoFactory* iFactory, const Line& iMiddle1,
                                                 const QorListPtrQorCurve& iCollinear1, const QorListPtrQorCurve& iOffset1,
                                                 const Line& iMiddle2, const QorListPtrQorCurve& iCollinear2,
                                                 const QorListPtrQorCurve& iOffset2, QorMathPoint& oApex,
                                                 QorMathPoint& oEnd1, QorMathPoint& oEnd2)
{
  const double tolerance = Tolerance(iFactory);
  QorMathPoint x;
  if (!Cross(iMiddle1, iMiddle2, tolerance, x)) Fail("The middle lines of the bends do not cross.");
  // The ends of a group's lines nearest to a far point.
  auto nearest = [](const QorListPtrQorCurve& iGroup, const QorMathPoint& iFar) {
    QorMathPoint best;
    double d = 1e10;
    for (QorCurve* c : iGroup) {
      QorLine* line = AsLine(c);
      if (!line) continue;
      for (const QorMathPoint& p : {line->GetStartPoint(), line->GetEndPoint()})
        if (Distance(p, iFar) < d) d = Distance(p, iFar), best = p;
    }
    return best;
  };
  struct Ends {
    QorMathPoint farMinus, farPlus, aMinus, aPlus, bMinus, bPlus;
  };
  auto endsOf = [&](const Line& iMiddle, const QorListPtrQorCurve& iCollinear, const QorListPtrQorCurve& iOffset) {
    Ends e;
    // Points on the middle line so far out that the nearest end of a group is its outermost end on
    // that side.
    e.farMinus = Shift(iMiddle.origin, -1e7, Vec(iMiddle.direction));
    e.farPlus = Shift(iMiddle.origin, 1e7, Vec(iMiddle.direction));
    e.aMinus = nearest(iCollinear, e.farMinus);
    e.aPlus = nearest(iCollinear, e.farPlus);
    e.bMinus = nearest(iOffset, e.farMinus);
    e.bPlus = nearest(iOffset, e.farPlus);
    return e;
  };
  Ends one = endsOf(iMiddle1, iCollinear1, iOffset1), two = endsOf(iMiddle2, iCollinear2, iOffset2);
  // 1 means that the minus end of the bend is the one near the crossing, 2 the plus end. h and k
  // then point from that end along the bend, away from the crossing.
  const int c = Distance(one.aMinus, x) <= Distance(one.aPlus, x) ? 1 : 2;
  const int b = Distance(two.aMinus, x) <= Distance(two.aPlus, x) ? 1 : 2;
  const QorMathVector h = (c == 2 ? -1.0 : 1.0) * Vec(iMiddle1.direction);
  const QorMathVector k = (b == 2 ? -1.0 : 1.0) * Vec(iMiddle2.direction);
  const QorMathVector n = Vec(Unit(h.Cross(k)));
  // Each bend's groups taken so that "a" lies on the side the normal gives.
  auto side = [&](Ends& ioEnds, const QorMathDirection& iDirection) {
    // farMinus lies on the middle line, so m leans slightly to the side of group a, and its cross
    // product with the direction points along n or against it. In the example, bend 1 with a at y
    // = 2 gives -z against an n of +z, so the groups are swapped and a becomes y = -2.
    const QorMathVector m = Vec(Unit(ioEnds.aMinus - ioEnds.farMinus));
    const QorMathVector w = Vec(Unit(m.Cross(Vec(iDirection))));
    if (w.Dot(n) < 0) {
      std::swap(ioEnds.aMinus, ioEnds.bMinus);
      std::swap(ioEnds.aPlus, ioEnds.bPlus);
    }
  };
  side(one, iMiddle1.direction);
  side(two, iMiddle2.direction);
  // Group a now lies to the right of the middle direction, seen with n pointing at the viewer, so
  // which group is inner depends on the end that is near. In the example c and b are 1, giving y =
  // 2 for line1 and x = 2 for line2.
  const Line line1{c == 1 ? one.bMinus : one.aMinus, iMiddle1.direction};
  const Line line2{b == 1 ? two.aMinus : two.bMinus, iMiddle2.direction};
  if (!Cross(line1, line2, tolerance, oApex)) Fail("The inner boundary lines of the bends do not cross.");
  // The outer group's end on the side of the crossing, hence Minus for 1 and Plus for 2.
  oEnd1 = c == 1 ? one.aMinus : one.bPlus;
  oEnd2 = b == 1 ? two.bMinus : two.aPlus;
  return 1;
}

int QorShfCornerReliefTools::CreateCircleWire(QorGeoFactory* iFactory, const QorPlane* iPlane,
                                              const QorMathPoint& iCentre, double iRadius, QorBody_var& oWire,
                                              QorTpkJournalList* iJournal)
{
  // Written as a negated comparison so that a NaN radius fails as well as a zero or negative one.
  if (!(iRadius > Tolerance(iFactory))) Fail("Radius <= 0.");
  const QorSurParam centre = Param(iPlane, iCentre);
  QorCircle* circle = iFactory->CreateCircle(iPlane, iRadius, centre.GetU(), centre.GetV(), 0.0, 2 * QorPI);
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  curves.Append(circle);
  orientations.Append(1);
  std::unique_ptr<QorWireOperator> op(new QorWireOperator(iFactory, curves, orientations, nullptr, 1, iJournal));
  op->ForceWireClosure();
  QorBody* wire = op->Run() == 0 ? op->GetResult() : nullptr;
  if (wire) wire->Complete();
  op.reset();
  iFactory->Remove(circle);
  if (iJournal) iJournal->Tass();
  if (!wire) Fail("The relief profile is no closed wire.");
  oWire = QorBody_var(wire);
  return 1;
}

int QorShfCornerReliefTools::CreateRectangleWire(QorGeoFactory* iFactory, const QorPlane* iPlane,
                                                 const QorMathPoint& iCentre, double iL1, const QorMathDirection& iD1,
                                                 double iL2, const QorMathDirection& iD2, QorBody_var& oWire,
                                                 QorTpkJournalList* iJournal)
{
  const QorMathVector d1 = Vec(iD1), d2 = Vec(iD2);
  // Half lengths to both sides of the centre: 10 along x and 4 along y around (0,0) give (-5,-2),
  // (5,-2), (5,2) and (-5,2). The corners must go round in this order, or sides would cross.
  auto corner = [&](double s1, double s2) { return Shift(Shift(iCentre, s1 * iL1 / 2, d1), s2 * iL2 / 2, d2); };
  return PolygonWire(iFactory, iPlane, {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)}, oWire, iJournal);
}

int QorShfCornerReliefTools::CreateTriangleWire(QorGeoFactory* iFactory, const QorPlane* iPlane,
                                                const QorMathPoint& iApex, double iLeg, const QorMathDirection& iU1,
                                                const QorMathDirection& iU2, QorBody_var& oWire,
                                                QorTpkJournalList* iJournal)
{
  return PolygonWire(iFactory, iPlane, {iApex, Shift(iApex, iLeg, Vec(iU1)), Shift(iApex, iLeg, Vec(iU2))}, oWire,
                     iJournal);
}

int QorShfCornerReliefTools::CreateReliefSolid(QorGeoFactory* iFactory, QorPlane* iPlane, const QorBody_var& iWire,
                                               double iThickness, QorBody_var& oSolid, QorTpkJournalList* iJournal)
{
  std::unique_ptr<QorShellFromWireOperator> shell(CreateShellFromClosedWire(iFactory, iWire.Ptr(), iPlane, iJournal));
  QorBody* face = shell && shell->Run() == 0 ? shell->GetResult() : nullptr;
  if (face) face->Complete();
  shell.reset();
  if (iJournal) iJournal->Tass();
  if (!face) Fail("The relief profile bounds no face.");
  const QorMathDirection normal = iPlane->GetNormal();
  std::unique_ptr<QorTopCreatePrism> prism(new QorTopCreatePrism(iFactory, face, normal, 0.0, iThickness, iJournal));
  QorBody* solid = prism->Run() == 0 ? prism->GetResult() : nullptr;
  if (solid) solid->Complete();
  prism.reset();
  QorListPtrQorCell faces;
  // The face cells are collected while the body still exists, since the journal is told of them
  // after it is removed.
  QorShmTopoTools::ExtractCell(face, faces, 2);
  iFactory->Remove(face);
  if (iJournal) {
    QorListPtrQorGeometry deleted;
    for (QorCell* f : faces) deleted.Append(f);
    iJournal->Report(QorTpkDeletion, deleted, deleted);
    iJournal->Tass();
  }
  if (!solid) Fail("The relief profile cannot be extruded.");
  oSolid = QorBody_var(solid);
  return 1;
}

// Both directions are tried, so a relief listed on just one of the bends is found too. The answer
// is 1 either way, and oRelief keeps its old value when there is none, so the caller must clear it
// first.
int QorShfCornerReliefTools::GetCommonCornerRelief(const QorISpecObject_var& iBend1, const QorISpecObject_var& iBend2,
                                                   QorISpecObject_var& oRelief)
{
  for (const auto& [from, other] : {std::pair{iBend1, iBend2}, std::pair{iBend2, iBend1}}) {
    QorIBend_var bend(static_cast<QorBaseUnknown*>(from));
    QorListValQorISpecObject_var reliefs;
    if (bend) bend->GetCornerRelieves(reliefs);
    for (int i = 1; i <= reliefs.Size(); ++i) {
      QorICornerRelief_var relief(static_cast<QorBaseUnknown*>(reliefs[i]));
      QorListValQorISpecObject_var bends;
      if (relief) relief->GetBends(bends);
      for (int j = 1; j <= bends.Size(); ++j)
        if (bends[j] && other && bends[j]->IsEqual(other)) {
          oRelief = reliefs[i];
          return 1;
        }
    }
  }
  return 1;
}

int QorShfCornerReliefTools::RemoveFromList(const QorISpecObject_var& iObject, QorListValQorISpecObject_var& ioList)
{
  QorListValQorISpecObject_var kept;
  // Drops every entry equal to the object, duplicates included; null entries stay, and a null
  // object removes nothing.
  for (int i = 1; i <= ioList.Size(); ++i)
    if (!(ioList[i] && iObject && ioList[i]->IsEqual(iObject))) kept.Append(ioList[i]);
  ioList = kept;
  return 1;
}

int QorShfCornerReliefTools::CountCommonElements(const QorListValQorISpecObject_var& iList1,
                                                 const QorListValQorISpecObject_var& iList2, int& oCount)
{
  oCount = 0;
  // Counts pairs, not distinct objects: {A, A} against {A} gives 2. Null entries do not count.
  for (int i = 1; i <= iList1.Size(); ++i)
    for (int j = 1; j <= iList2.Size(); ++j)
      if (iList1[i] && iList2[j] && iList1[i]->IsEqual(iList2[j])) ++oCount;
  return 1;
}

namespace {
// The "CornerRelief" startup: a form feature (its dual shape is one of its features) with its settings, the bends it joins (not an input: the
// bend that builds it takes it as one), its folded dual shape and the modification mark.
QorISpecObject_var ReliefStartUp(const QorIContainer_var& iContainer)
{
  const char* type = "CornerRelief";
  // A start-up already in the container is used as it is; the attributes below are added just when
  // it is first made.
  QorISpecObject_var startUp(FindStartUp("QorISpecObject", type, type, iContainer), QorAdopt);
  if (startUp) return startUp;
  QorISpecObject_var super(FindStartUp("QorISpecObject", "MechanicalFormFeature", "MechanicalFormFeature", iContainer), QorAdopt);
  if (!super) return startUp;
  startUp = QorISpecObject_var(CreateStartUp(type, type, "QorISpecObject", iContainer, "MechanicalFormFeature", super), QorAdopt);
  if (!startUp) return startUp;
  QorISpecAttribute_var(startUp->AddAttribute(Keys().CornerReliefType, 23, 0), QorAdopt);
  QorISpecAttribute_var(startUp->AddAttribute(Keys().CornerReliefRadius, 23, 0), QorAdopt);
  QorISpecAttribute_var(startUp->AddAttribute(Keys().Bends, 25, 23, 0), QorAdopt);
  QorISpecAttribute_var(startUp->AddAttribute(Keys().DualShape, 23, 0), QorAdopt);
  QorISpecAttribute_var(startUp->AddAttribute(Keys().ForceUpdate, 8, 1), QorAdopt);
  startUp->MakeDefinitionReady();
  return startUp;
}
}  // namespace

// Makes the relief between two bends and records it on both. Answers 0 with a null oRelief when
// either object is no bend, or when the start-up or its instance cannot be had.
int QorShfCornerReliefTools::CreateCornerRelief(const QorISpecObject_var& iBend, const QorISpecObject_var& iOther,
                                                QorISpecObject_var& oRelief)
{
  oRelief = QorISpecObject_var();
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend)), other(static_cast<QorBaseUnknown*>(iOther));
  if (!bend || !other) return 0;
  QorIContainer_var container(iBend->GetFeatContainer(), QorAdopt);
  QorISpecObject_var startUp = ReliefStartUp(container);
  if (!startUp) return 0;
  QorISpecObject_var relief(startUp->Instanciate(QorUnicodeString(), container, 0), QorAdopt);
  if (!relief) return 0;

  // The settings: the bend's own when it carries them, else the part's.
  QorICornerRelief_var settings(static_cast<QorBaseUnknown*>(iBend));
  QorISpecObject_var parm;
  if (!settings || !settings->GetCornerReliefTypeParm(parm))
    settings = QorICornerRelief_var(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(iBend)));
  // Type 1 and radius 0 stand when neither the bend nor the part gives settings.
  int type = 1;
  double radius = 0.0;
  if (settings) {
    settings->GetCornerReliefType(type);
    settings->GetCornerReliefRadius(radius);
  }
  QorIRweParmFactory_var parms = QorShfParmFactory(static_cast<QorBaseUnknown*>(container));
  if (parms) {
    QorShfSetObject(relief, Keys().CornerReliefType, parms->CreateInteger(Keys().CornerReliefType, type).Ptr());
    QorIRweParm_var length = parms->CreateLength(Keys().CornerReliefRadius, 0.0);
    QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(length));
    if (stored) stored->SetStoredValue(radius);
    QorShfSetObject(relief, Keys().CornerReliefRadius, length.Ptr());
  }
  QorICornerRelief_var data(static_cast<QorBaseUnknown*>(relief));
  if (data) {
    data->SetBends(iBend);
    data->SetBends(iOther);
  }
  // Both bends list the relief, which is what GetCommonCornerRelief searches, but the building of
  // it is assigned to iBend alone.
  bend->SetCornerRelieves(relief);
  other->SetCornerRelieves(relief);
  bend->SetBuildCornerRelieves(relief);
  oRelief = relief;
  return 1;
}
