// Display of segments strings: section bodies mitred at the turns and bends as mitre pieces, or lines and
// arcs in line display, with marks where segments do not meet cleanly.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"
#include "QorIRouNode.h"
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouString.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouSectionReps.h"
#include "QorRouSegmentsStringServices.h"
#include "QorRouVisExtensions.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorVisAccuracy.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Draws a string of segments in three passes over one SegmentData per segment. The first reads the
// nodes and settles where lines and bodies end and how neighbours meet. The second marks junctions
// that do not meet and may move line ends, so it must precede the third, which draws lines and
// arcs or builds bodies through Create3DSegmentRep, carrying the end plane of one body on as the
// start plane of the next. BuildRep sets _mode before its helpers read it, and SetGraphicAttribut
// colours the bodies collected in _reps.
QorTrace traceDisplay1("RoutableDisplay1", "RoutableDisplay1 Trace ", 0, "STDERR", 1024);
QorTrace traceDisplay2("RoutableDisplay2", "RoutableDisplay2 Trace ", 0, "STDERR", 1024);
QorTrace traceDisplay3("RoutableDisplay3", "RoutableDisplay3 Trace ", 0, "STDERR", 1024);

QorMathPointf F(const QorMathPoint& p) { return QorMathPointf(p); }

QorMathVector Unit(const QorMathVector& v)
{
  QorMathVector u = v;
  u.Normalize();
  return u;
}

bool Finite(const QorMathPoint& p)
{
  return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

Qor3DLineRep* Line(const QorMathPoint& a, const QorMathPoint& b, int iColor, int iThickness, int iLineType,
                   int iPickMode)
{
  auto* l = new Qor3DLineRep(F(a), F(b));
  // A negative colour or pick mode and a thickness or line type of 0 or less leave the attribute
  // as it was created.
  if (iColor >= 0) l->SetColor(iColor);
  if (iThickness > 0) l->SetThickness(iThickness);
  if (iLineType > 0) l->SetLineType(iLineType);
  if (iPickMode >= 0) l->SetPickMode(iPickMode);
  return l;
}

// Working data of one segment.
struct SegmentData {
  QorMathPlane visuPlane;
  QorMathVector direction{1, 0, 0};
  QorMathPoint startLine, endLine, startBody, endBody;
  int status = SuprtLinesIntAndCntrLinesInt;  // of the junction after the segment
  double bend = 0.0;                           // of the junction after the segment
  int drawLine = 1;
  // Stays false when a node is missing; the later passes then skip the segment and its junctions.
  bool read = false;
};

// The centre lines of the junction meet, or the turn between them fits its radius.
bool Meets(int iStatus) { return iStatus == SuprtLinesIntAndCntrLinesInt || iStatus == TurnFits; }
}  // namespace

QOR_IMPLEMENT_CLASS(QorRouSegmentsStringVis, QorAsmPart3DView, QorKindDataExtension, "RoutableSegmentsString",
                    "QorRoutable")
QOR_TIE(QorI3DGeoVisu, QorRouSegmentsStringVis)

QorRouSegmentsStringVis::QorRouSegmentsStringVis() {}
QorRouSegmentsStringVis::~QorRouSegmentsStringVis() {}

double QorRouSegmentsStringVis::GetThicknessForFlatVisualization() { return 1.0; }

double QorRouSegmentsStringVis::ComputeDefaultSag(double iSize)
{
  // In proportional mode the size scales the sag, so an accuracy of 0.01 and a size of 50 give
  // 0.5; otherwise the size has no influence.
  double sag = QorGet3DAccuracyMode() ? double(QorGet3DProportionnalAccuracy()) * iSize
                                      : double(QorGet3DFixedAccuracy());
  if (traceDisplay3.IsActive(3)) traceDisplay3.TraPrint(3, "Discretization sag =" + std::to_string(sag));
  return sag;
}

// Returns null for a section that is neither round nor rectangular or whose size is unusable, so
// callers test the result before adding it to the bag. Bodies made here are entered in _reps,
// which is how SetGraphicAttribut finds them.
QorRep* QorRouSegmentsStringVis::Create3DSegmentRep(const QorIRouSegment_var&, const QorIRouSection_var& iSection,
                                                    const QorMathPlane& iVisuPlane, const QorMathVector& iDirection,
                                                    const QorMathPlane& iPlaneA, const QorMathPlane& iPlaneB,
                                                    unsigned char iCapAtStart, unsigned char iCapAtEnd)
{
  QorRouShapePrismRep* rep = nullptr;
  QorIRouRoundSection_var round(iSection);
  QorIRouRectSection_var rect(iSection);
  if (round) {
    double d = 0.0;
    round->GetDiameter(d);
    // Written as a negation so that NaN, which fails the comparison, is rejected too.
    if (!(d > 0.0) || !std::isfinite(d)) return nullptr;
    rep = new QorRouRoundSectionRep(d, 0.0, 0.0, 0.0, iVisuPlane, iDirection, ComputeDefaultSag(d / 2.0), iPlaneA,
                                    iPlaneB, iCapAtStart, iCapAtEnd);
  } else if (rect) {
    double h = 0.0, w = 0.0;
    // In centre line display the real height gives way to the flat thickness of 1.0; in other
    // modes h stays 0.
    if (_mode == QorRouVisuRealSection) rect->GetHeight(h);
    else if (_mode == QorRouVisuCenterLine) h = GetThicknessForFlatVisualization();
    rect->GetWidth(w);
    if (!std::isfinite(h) || !std::isfinite(w)) return nullptr;
    rep = new QorRouRectSectionRep(h, w, 0.0, 0.0, 0.0, 0.0, iVisuPlane, iDirection, 0.005, iPlaneA, iPlaneB,
                                   iCapAtStart, iCapAtEnd);
  } else {
    return nullptr;
  }
  rep->Create();
  QorGraphicAttributeSet& a = rep->GetGraphicAttributeSet();
  a.SetFirstWord(a.GetFirstWord() | 0x30u);
  if (std::find(_reps.begin(), _reps.end(), rep) == _reps.end()) _reps.push_back(rep);
  return rep;
}

QorRep* QorRouSegmentsStringVis::Create3DArcRep(const QorMathPoint& iP, const QorMathVector& iU,
                                                const QorMathVector& iV, double iRadius, double iAngleDegrees)
{
  QorMathVector n = iU.Cross(iV);
  // Parallel directions span no plane and give a null cross product, so there is no arc.
  if (n.Normalize() == 0) return nullptr;
  QorMathVector x = iU.Cross(n);
  if (x.Normalize() == 0) return nullptr;
  // For iU = (1, 0, 0) and iV = (0, 1, 0), n is (0, 0, 1) and x is (0, -1, 0), so the centre lies
  // iRadius along +y from iP. From there x points back at iP, where the arc begins at angle 0.
  QorMathPoint centre = iP - iRadius * x;
  return new Qor3DArcCircleRep(F(centre), QorMathDirectionf(QorMathDirection(n)), QorMathDirectionf(QorMathDirection(x)),
                               float(iRadius), 0.0f, float(iAngleDegrees * QorDegreeToRadian));
}

void QorRouSegmentsStringVis::DrawSmartRoute(const QorMathPoint& iP1, const QorMathVector& iD1,
                                             const QorMathPoint& iP2, const QorMathVector& iD2, Qor3DBagRep* ioBag)
{
  if (iD1.Norm() <= QorMathNullVectorLength || iD2.Norm() <= QorMathNullVectorLength) return;
  QorListValQorMathPoint route;
  const int modes[2] = {2, 0};
  QorRouSegmentsStringServices::SmartRoute(iP1, QorMathDirection(iD1), iP2, QorMathDirection(-iD2), 0, modes,
                                           iP1.DistanceTo(iP2), route);
  // The bridge runs from P1 to P2 through the route's points.
  if (route.Size() == 0 || route[1].DistanceTo(iP1) > QorMathLengthTolerance) route.InsertAt(1, iP1);
  // The list counts from 1 and is not empty here, because an empty route has just received iP1.
  if (route[route.Size()].DistanceTo(iP2) > QorMathLengthTolerance) route.Append(iP2);
  for (int i = 1; i < route.Size(); ++i) ioBag->AddChild(Line(route[i], route[i + 1], 245, 6, 3, -1));
}

void QorRouSegmentsStringVis::DrawSuprtCntrLines(const QorMathLine& iSupport, const QorMathLine& iCentre,
                                                 Qor3DBagRep* ioBag)
{
  ioBag->AddChild(Line(iSupport.EvalPoint(0), iSupport.EvalPoint(1), 245, 2, -1, 1));
  ioBag->AddChild(Line(iCentre.EvalPoint(0), iCentre.EvalPoint(1), 244, 2, 4, 1));
  for (double t : {0.0, 1.0}) {
    auto* mark = new Qor3DPointRep(F(iCentre.EvalPoint(t)), 1);
    mark->SetPickMode(1);
    ioBag->AddChild(mark);
  }
}

void QorRouSegmentsStringVis::DrawLine(const QorMathPoint& iP1, const QorMathPoint& iP2, Qor3DBagRep* ioBag)
{
  ioBag->AddChild(Line(iP1, iP2, 244, 2, 4, 1));
}

void QorRouSegmentsStringVis::DrawCircles(const QorIRouSection_var& iSection, const QorMathPoint& iP1,
                                          const QorMathPlane& iPlane1, const QorMathPoint& iP2,
                                          const QorMathPlane& iPlane2, Qor3DBagRep* ioBag, double& oSize)
{
  oSize = 0.0;
  QorIRouRoundSection_var round(iSection);
  QorIRouRectSection_var rect(iSection);
  if (round) round->GetDiameter(oSize);
  else if (rect) {
    double h = 0.0, w = 0.0;
    rect->GetHeight(h);
    rect->GetWidth(w);
    oSize = std::max(h, w);
  }
  const QorMathPoint* points[2] = {&iP1, &iP2};
  const QorMathPlane* planes[2] = {&iPlane1, &iPlane2};
  for (int k = 0; k < 2; ++k) {
    // The radius is 0.75 of the size, so a round section 40 across gets a circle of radius 30
    // around its own 20.
    auto* circle = new Qor3DArcCircleRep(F(*points[k]), QorMathDirectionf(planes[k]->GetNormal()),
                                         QorMathDirectionf(planes[k]->GetFirstDirection()), float(0.75 * oSize), 0.0f,
                                         float(2.0 * QorPI));
    circle->SetColor(251);
    circle->SetLineType(4);
    circle->SetThickness(4);
    circle->SetPickMode(1);
    ioBag->AddChild(circle);
    auto* mark = new Qor3DPointRep(F(*points[k]), 1);
    mark->SetPickMode(1);
    ioBag->AddChild(mark);
  }
}

QorRep* QorRouSegmentsStringVis::BuildRep()
{
  auto* bag = static_cast<Qor3DBagRep*>(QorAsmPart3DView::BuildRep());
  _reps.clear();
  QorIRouString_var string(GetImpl());
  QorIRouSegmentsString_var segments(GetImpl());
  if (!string || !segments) {
    if (traceDisplay3.IsActive(3)) traceDisplay3.TraPrint(3, "Element is not a Routable : no visualization ");
    return bag;
  }
  try {
    QorRouStringVisuMode mode = QorRouVisuRealSection;
    string->GetVisuMode(mode);
    _mode = mode;
    QorIRouSection_var section;
    string->GetSection(section);
    QorListValQorIRouSegment_var list;
    segments->ListSegments(list);
    const int m = list.Size();
    std::vector<SegmentData> s(static_cast<size_t>(m), SegmentData{});
    const QorIMovable_var none;
    const int lineKind = _mode == QorRouVisuNodePoints ? 0 : 1;

    // First pass: where each segment's line and body end.
    for (int i = 0; i < m; ++i) {
      SegmentData& d = s[size_t(i)];
      QorIRouNode_var n1, n2;
      // The segment list counts from 1, s from 0.
      if (!list[i + 1] || FAILED(list[i + 1]->GetNodes(n1, n2)) || !n1 || !n2) continue;
      QorMathPoint p1, p2;
      n1->GetPoint(none, p1);
      n2->GetPoint(none, p2);
      QorMathLine line;
      list[i + 1]->GetVisuPlane(p1, d.visuPlane, line);
      // The viewing line gives the direction, the two nodes are the fallback, and coinciding nodes
      // leave (1, 0, 0).
      if (line.GetVector().Norm() > QorMathNullVectorLength) d.direction = Unit(line.GetVector());
      else if (p1.DistanceTo(p2) > 0.0) d.direction = Unit(p2 - p1);
      d.read = true;
      QorRouNodeGeomStatus st = QorRouGeomStatusNone;
      if (i == 0) {
        if (_mode == QorRouVisuNodePoints) d.startLine = p1;
        else {
          QorMathPoint before;
          n1->GetCenterLinePoint(none, before, d.startLine, st);
        }
        d.startBody = d.startLine;
      } else {
        // A node belongs to both segments that meet there, so the start of segment i also settles
        // the end and the junction state of segment i - 1. The outer ends of the string are set
        // separately for the first and last segment.
        SegmentData& prev = s[size_t(i - 1)];
        QorMathPoint endPrev, start;
        if (_mode == QorRouVisuNodePoints) n1->GetSupportLinePoint(none, endPrev, start, st);
        else n1->GetCenterLinePoint(none, endPrev, start, st);
        prev.endLine = prev.endBody = endPrev;
        d.startLine = d.startBody = start;
        prev.status = st;
        if (st == SuprtLinesIntAndCntrLinesInt) n1->GetBendRadius(prev.bend);
        else if (st == SuprtLinesInt && _mode == QorRouVisuNodePoints) n1->GetSupportBendRadius(prev.bend);
        // A radius that is not finite is treated as no bend, which keeps it out of the turn and
        // arc computations.
        if (!std::isfinite(prev.bend)) prev.bend = 0.0;
      }
      if (i == m - 1) {
        if (_mode == QorRouVisuNodePoints) d.endLine = p2;
        else {
          QorMathPoint after;
          n2->GetCenterLinePoint(none, d.endLine, after, st);
        }
        d.endBody = d.endLine;
      }
      if (i > 0 && s[size_t(i - 1)].bend > 0.0) {
        SegmentData& prev = s[size_t(i - 1)];
        QorMathPoint t1, t2;
        QorRouNodeGeomStatus turn = QorRouGeomStatusNone;
        n1->HasValidTurn(lineKind, none, t1, t2, turn);
        prev.endBody = t1;
        d.startBody = t2;
        int status = turn;
        // The turn uses up more than the segment if its first point lies behind the body's start:
        // with direction (1, 0, 0), a start at x = 10 and t1 at x = 8 the product is -2. startBody
        // already includes the turn before, so two turns that overlap on a short segment are
        // caught.
        if ((prev.endBody - prev.startBody).Dot(prev.direction) < 0.0) status = TurnDoesNotFit;
        if (status == TurnFits) {
          prev.endLine = t1;
          d.startLine = t2;
          prev.status = TurnFits;
        } else {
          prev.status = TurnDoesNotFit;
        }
      }
      if (traceDisplay3.IsActive(3)) {
        QorMathLine support, centre;
        if (SUCCEEDED(list[i + 1]->GetLimitedSupportLine(none, support)) &&
            SUCCEEDED(list[i + 1]->GetLimitedCenterLine(none, centre)))
          DrawSuprtCntrLines(support, centre, bag);
      }
    }

    // Second pass: marks at the junctions where the segments do not meet.
    for (int i = 0; i < m; ++i) {
      SegmentData& d = s[size_t(i)];
      if (i + 1 < m && d.read && s[size_t(i + 1)].read) {
        SegmentData& next = s[size_t(i + 1)];
        if (d.status == SuprtLinesSkew) {
          // gap, u and w have to be taken before the ends are moved just below. Each line becomes
          // a stub three gaps long, so a gap of 5 leaves 15 from the outer ends, and the route
          // joins those outer ends.
          const double gap = std::max(d.startLine.DistanceTo(next.startBody), d.endLine.DistanceTo(next.endBody));
          const QorMathVector u = d.endLine.DistanceTo(d.startLine) > 0.0 ? Unit(d.endLine - d.startLine) : d.direction;
          const QorMathVector w =
              next.endLine.DistanceTo(next.startLine) > 0.0 ? Unit(next.endLine - next.startLine) : next.direction;
          d.endLine = d.startLine + 3.0 * gap * u;
          next.startLine = next.endLine - 3.0 * gap * w;
          DrawSmartRoute(d.startLine, u, next.endLine, w, bag);
        } else if (d.status == SuprtLinesIntAndCntrLinesSkew) {
          double size = 0.0;
          DrawCircles(section, d.endLine, d.visuPlane, next.startLine, next.visuPlane, bag, size);
          DrawLine(d.startLine, d.endLine + size * d.direction, bag);
          DrawLine(next.endLine, next.startLine - size * next.direction, bag);
        }
      }
      if (d.startLine.DistanceTo(d.endLine) < 1e-10) d.drawLine = 0;
    }

    // Third pass: lines and arcs, or section bodies with their mitres and bend pieces.
    const bool lines = _mode == QorRouVisuNodePoints || !section;
    QorMathPlane carried;
    bool hasCarried = false;
    for (int i = 0; i < m; ++i) {
      SegmentData& d = s[size_t(i)];
      if (!d.read || !Finite(d.startLine) || !Finite(d.endLine)) {
        // A skipped segment breaks the chain: the next body must not start on a plane left from
        // further back.
        hasCarried = false;
        continue;
      }
      const bool hasNext = i + 1 < m && s[size_t(i + 1)].read;
      const QorMathVector u = d.direction;
      const QorMathVector un = hasNext ? s[size_t(i + 1)].direction : u;
      const double R = hasNext ? d.bend : 0.0;
      // Held in degrees and converted where radians are needed. Parallel directions count as no
      // turn, so no mitre plane or bend axis is sought for them.
      const double theta = u.IsParallel(un) ? 0.0 : u.AngleTo(un);
      if (traceDisplay3.IsActive(3)) traceDisplay3.TraPrint(3, "TurnAngleDeg=" + std::to_string(theta));
      if (lines) {
        if (d.drawLine) bag->AddChild(Line(d.startLine, d.endLine, -1, 3, -1, -1));
        if (R > 0.0 && theta > 0.0) {
          if (QorRep* arc = Create3DArcRep(d.endBody, u, un, R, theta)) {
            arc->SetThickness(3);
            if (d.status == TurnDoesNotFit) {
              arc->SetColor(251);
              arc->SetLineType(3);
            } else {
              arc->SetColor(247);
            }
            bag->AddChild(arc);
          }
        }
        continue;
      }
      QorMathPlane visu = d.visuPlane;
      if (_mode == QorRouVisuCenterLine) {
        QorMathPlane orientation;
        if (SUCCEEDED(list[i + 1]->GetOrientationPlane(none, orientation)))
          visu.SetOrigin(orientation.Projection(visu.GetOrigin()));
      }
      // Sharing the previous end plane makes both bodies stop at the same cut. Where the junction
      // does not meet, the body gets a square start of its own.
      const QorMathPlane start = (i > 0 && hasCarried && Meets(s[size_t(i - 1)].status))
                                     ? carried
                                     : QorMathPlane(d.startLine, u);
      QorMathPlane end(d.endLine, u);
      QorMathLine axis;
      bool haveAxis = false;
      int pieces = 0;
      double step = 0.0;  // degrees, the rotation's unit
      if (hasNext && Meets(d.status) && theta > 0.0) {
        if (R > 0.0) {
          pieces = QorRouShapePrismRep::ComputeDiscretisationAngle(R, theta * QorDegreeToRadian,
                                                                   ComputeDefaultSag(R) / 11.0);
          // The straight bodies on both sides take half a step each and the pieces a full one. For
          // 90 degrees and 5 pieces the step is 15, with cuts at 7.5, 22.5 and so on up to 82.5.
          step = theta / (pieces + 1);
          const QorMathPlane nextStart(s[size_t(i + 1)].startLine, un);
          // The planes at both ends of the bend meet in its axis; without a single common line the
          // end stays square and no pieces are made.
          if (end.Intersect(nextStart, axis) == 1) {
            haveAxis = true;
            end = QorMathTransformation(axis, step / 2.0) * end;
          }
        } else {
          // a and b span the plane that halves the corner. From (1, 0, 0) to (0, 1, 0), a is (1,
          // -1, 0) and b is (0, 0, -1), a cut at 45 degrees to both segments. Near-null vectors
          // leave the square end.
          const QorMathVector a = u - un, b = u.Cross(-un);
          if (a.Norm() > QorMathNullVectorLength && b.Norm() > QorMathNullVectorLength)
            end = QorMathPlane(d.endLine, QorMathDirection(a), QorMathDirection(b));
        }
      }
      if (QorRep* body = Create3DSegmentRep(list[i + 1], section, visu, u, start, end, 1, 1)) bag->AddChild(body);
      carried = end;
      hasCarried = true;
      if (R > 0.0 && hasNext && theta > 0.0) {
        // A turn without room gets no solid pieces; an arc of the wanted radius shows it instead.
        if (d.status == TurnDoesNotFit) {
          if (QorRep* arc = Create3DArcRep(d.endBody, u, un, R, theta)) {
            arc->SetColor(251);
            arc->SetLineType(3);
            bag->AddChild(arc);
          }
        } else if (haveAxis) {
          // Mitre pieces about the bend's axis, a full step each.
          double t = 0.0, uu = 0.0, vv = 0.0;
          // The viewing plane's origin first moves along the segment to its end cut, so that the
          // rotation about the axis starts from there.
          if (end.Intersect(QorMathLine(visu.GetOrigin(), u), uu, vv, t) == 1)
            visu.SetOrigin(QorMathLine(visu.GetOrigin(), u).EvalPoint(t));
          const QorMathTransformation turn(axis, step);
          QorMathVector dir = u;
          for (int k = 0; k < pieces; ++k) {
            // Viewing plane, direction and cut turn together. The old cut is saved as the start of
            // this piece before it is turned, so neighbouring pieces share a plane.
            visu = turn * visu;
            dir = turn * dir;
            const QorMathPlane previous = end;
            end = turn * end;
            if (QorRep* piece = Create3DSegmentRep(list[i + 1], section, visu, dir, previous, end, 1, 1))
              bag->AddChild(piece);
          }
          // Replaces the plane stored after the straight body, so that the next segment starts at
          // the last piece.
          carried = end;
        }
      }
    }
  } catch (QorError* e) {
    e->Flush();
    traceDisplay1.TraPrint(1, "    ERROR IN: QorRouSegmentsStringVis::BuildRep");
  }
  return bag;
}

void QorRouSegmentsStringVis::SetGraphicAttribut()
{
  QorAsmPart3DView::SetGraphicAttribut();
  QorIAsmGraphicProperties_var props(GetImpl());
  int r = 0, g = 0, b = 0;
  if (!props || FAILED(props->GetColor(r, g, b))) return;
  // Only section bodies are listed in _reps; lines, arcs, circles and marks keep the colours they
  // were given.
  for (QorRep* rep : _reps) {
    rep->SetColorRGBA(r, g, b, 255);
    rep->SetColor(255);
    rep->SetInheritanceMode(4);
  }
}
