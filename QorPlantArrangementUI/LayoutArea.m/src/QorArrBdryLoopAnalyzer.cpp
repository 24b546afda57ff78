// Boundary-loop analysis around an indicated point.
#include "QorArrBdryLoopAnalyzer.h"
#include "QorArrAxisFrame.h"
#include "Plantitf/QorIArrBoundary.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorIRouContour.h"
#include "QorIRouNode.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouSegment.h"
#include "QorLayoutAreaTrace.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathInputError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {
constexpr double Tolerance = 0.01;  // model millimetres
constexpr double StarterLength = 1.0e8;

double Dot(const QorMathVector2D& a, const QorMathVector2D& b) { return a.Dot(b); }

// Unit vector of a line (its vector is never shorter than the platform's length tolerance).
QorMathVector2D Unit(const QorMathLine2D& iLine)
{
  const QorMathVector2D& v = iLine.GetVector();
  double n = v.Norm();
  return QorMathVector2D(v.GetX() / n, v.GetY() / n);
}

// Along the line travelled: first the turns of 180 degrees or less, nearest first, then the others,
// farthest first; candidates closer than the tolerance by the smaller angle.
bool Before(const QorArrBdryTraceIntersection& a, const QorArrBdryTraceIntersection& b)
{
  if (std::fabs(a.distance - b.distance) >= Tolerance) return a.distance < b.distance;
  return a.angle < b.angle;
}

// A stable insertion sort: the ordering above is no strict weak order (closeness is not transitive), which
// the standard sorts require.
void SortCandidates(std::vector<QorArrBdryTraceIntersection>& ioList)
{
  for (size_t i = 1; i < ioList.size(); ++i) {
    QorArrBdryTraceIntersection x = ioList[i];
    size_t j = i;
    while (j > 0 && Before(x, ioList[j - 1])) {
      ioList[j] = ioList[j - 1];
      --j;
    }
    ioList[j] = x;
  }
}

// A crossing as a search state: its line, its point to the tolerance, its sense along the line.
std::tuple<const void*, long long, long long, bool> StateKey(const QorArrBdryTraceIntersection& iX)
{
  return {iX.line, std::llround(iX.point.GetX() / Tolerance), std::llround(iX.point.GetY() / Tolerance),
          Dot(iX.direction, iX.line->line.GetVector()) > 0};
}

QorMathPoint2D Project(const QorMathPlane& iPlane, const QorMathPoint& iPoint)
{
  double u = 0, v = 0;
  iPlane.Projection(iPoint, u, v);
  return QorMathPoint2D(u, v);
}
}  // namespace

void QorArrBdryLineRecord::SetLine(const QorMathLine2D& iLine)
{
  line = iLine;
  length = iLine.GetLength();
  unit = Unit(iLine);
  const QorMathPoint2D a = iLine.EvalPoint(0), b = iLine.EvalPoint(1);
  xMin = std::min(a.GetX(), b.GetX());
  xMax = std::max(a.GetX(), b.GetX());
  yMin = std::min(a.GetY(), b.GetY());
  yMax = std::max(a.GetY(), b.GetY());
}

bool QorArrBdryTraceIntersection::IsSameAs(const QorArrBdryTraceIntersection& iOther) const
{
  return line == iOther.line && point == iOther.point && direction == iOther.direction;
}

QorArrBdryLoopAnalyzer::QorArrBdryLoopAnalyzer() = default;
QorArrBdryLoopAnalyzer::~QorArrBdryLoopAnalyzer() = default;

int QorArrBdryLoopAnalyzer::CreateLoopAroundPoint(const QorMathPoint& iPoint, QorListValQorIRouLineConnector_var& ioLoop)
{
  QorIProduct_var product = QorArrUIServices::GetCurrentProduct();
  if (!product) {
    QorLayoutAreaTrace(1).TraPrint(1, "QorArrBdryLoopAnalyzer::CreateLoopAroundPoint - no current product");
    return 0;
  }
  _axis = QorArrUIServices::GetCurrentAxis();
  // Node positions and vertices are read relative to the axis: the plane and the point are taken there too.
  const QorArrAxisFrame frame(_axis);
  _plane = frame.Plane(QorArrUIServices::GetCurrentProductMathPlane());
  _pick = Project(_plane, frame.Point(iPoint));
  std::vector<std::unique_ptr<QorArrBdryLineRecord>> lines;
  BuildLineList(product, lines);
  std::vector<const QorArrBdryLineRecord*> loop;
  int rc = TraceLoop(_pick, lines, loop);
  if (rc == 2)
    QorLayoutAreaTrace(2).TraPrint(2, "QorArrBdryLoopAnalyzer::CreateLoopAroundPoint - search bound reached, no loop");
  if (rc == 0)
    for (const QorArrBdryLineRecord* l : loop) ioLoop.Append(l->connector);
  return 0;
}

int QorArrBdryLoopAnalyzer::ValidateLoop(const QorListValQorIRouLineConnector_var& iLoop, unsigned char& oValid) const
{
  oValid = iLoop.Size() > 2 ? 1 : 0;
  return 0;
}

QorIRouLinesLoop_var QorArrBdryLoopAnalyzer::StoreLinesLoop(const QorIProduct_var& iProduct,
                                                            const std::vector<const QorArrBdryLineRecord*>& iLoop)
{
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(iProduct));
  QorIRouLinesLoop_var made;
  if (!product) return made;
  QorListValQorIRouLineConnector_var connectors;
  for (const QorArrBdryLineRecord* l : iLoop) connectors.Append(l->connector);
  if (FAILED(product->AddLinesLoop(_axis, "RoutableLinesLoop", _plane, connectors, made)))
    return QorIRouLinesLoop_var();
  return made;
}

std::unique_ptr<QorArrBdryLineRecord> QorArrBdryLoopAnalyzer::MakeLineRecord(const QorMathPoint2D& iFirst,
                                                                            const QorMathPoint2D& iSecond,
                                                                            const QorMathPoint2D& iPick,
                                                                            const QorIRouLineConnector_var& iConnector,
                                                                            int iIndex)
{
  auto r = std::make_unique<QorArrBdryLineRecord>();
  try {
    r->SetLine(QorMathLine2D(iFirst, iSecond));
  } catch (QorMathInputError* e) {
    // A degenerate line is no candidate.
    e->Flush();
    return nullptr;
  }
  if (!std::isfinite(r->line.GetVector().SquareNorm()) || !std::isfinite(iFirst.GetX()) || !std::isfinite(iFirst.GetY()))
    return nullptr;
  double t = r->line.Projection(iPick);
  QorMathPoint2D nearest = t < 0 ? iFirst : (t > 1 ? iSecond : r->line.EvalPoint(t));
  r->connector = iConnector;
  r->distance = iPick.SquareDistanceTo(nearest);
  r->index = iIndex;
  return r;
}

std::unique_ptr<QorArrBdryLineRecord> QorArrBdryLoopAnalyzer::BuildBLineRecord(const QorMathPoint& iFirst, const QorMathPoint& iSecond,
                                                                               const QorIRouLineConnector_var& iConnector,
                                                                               int iIndex) const
{
  return MakeLineRecord(Project(_plane, iFirst), Project(_plane, iSecond), _pick, iConnector, iIndex);
}

void QorArrBdryLoopAnalyzer::BuildLineList(const QorIProduct_var& iProduct, std::vector<std::unique_ptr<QorArrBdryLineRecord>>& ioLines)
{
  QorListValQorBaseUnknown_var* children = iProduct->ListChildren("QorIProduct");
  for (int i = 1; children && i <= children->Size(); ++i) {
    QorBaseUnknown* child = (*children)[i];
    QorIArrBoundary_var boundary(child);
    QorIRouRectangle_var rectangle(child);
    if (boundary) {
      QorListValQorIRouSegment_var segments;
      boundary->ListSegments(segments);
      for (int s = 1; s <= segments.Size(); ++s) {
        QorIRouLineConnector_var support;
        QorIRouNode_var n1, n2;
        segments[s]->GetSupportCtr(support);
        segments[s]->GetNodes(n1, n2);
        if (!n1 || !n2) continue;
        unsigned char broken1 = 0, broken2 = 0;
        n1->IsBroken(broken1);
        n2->IsBroken(broken2);
        if (broken1 || broken2) continue;
        QorMathPoint p1, p2;
        if (FAILED(n1->GetPoint(_axis, p1)) || FAILED(n2->GetPoint(_axis, p2))) continue;
        if (auto r = BuildBLineRecord(p1, p2, support, int(ioLines.size()) + 1)) ioLines.push_back(std::move(r));
      }
    } else if (rectangle) {
      QorListValQorIRouLineConnector_var edges;
      QorListValQorMathPoint vertices;
      rectangle->GetEdgeLineConnectors(edges);
      QorIRouContour_var(child)->GetVertices(_axis, vertices);
      if (edges.Size() != vertices.Size()) continue;  // a rectangle has one edge per vertex
      for (int e = 1; e <= edges.Size(); ++e)
        if (auto r = BuildBLineRecord(vertices[e], vertices[e % vertices.Size() + 1], edges[e], int(ioLines.size()) + 1))
          ioLines.push_back(std::move(r));
    }
  }
  delete children;
  QorIProduct_var father(iProduct->GetFatherProduct(), QorAdopt);
  if (father) BuildLineList(father, ioLines);
}

void QorArrBdryLoopAnalyzer::BuildIntersectionList(const std::vector<std::unique_ptr<QorArrBdryLineRecord>>& iLines,
                                                   const QorArrBdryTraceIntersection& iCurrent,
                                                   std::vector<QorArrBdryTraceIntersection>& ioList) const
{
  const QorMathLine2D& a = iCurrent.line->line;
  QorMathPoint2D end = Dot(a.GetVector(), iCurrent.direction) > 0 ? a.EvalPoint(1) : a.EvalPoint(0);
  if (iCurrent.point.DistanceTo(end) <= QorEpsilon) {  // at the end already: nothing ahead
    SortCandidates(ioList);
    return;
  }
  const QorMathLine2D trace(iCurrent.point, end);
  const QorMathVector2D dT = Unit(trace);
  const double length = trace.GetLength(), tolT = Tolerance / length;
  auto add = [&](const QorArrBdryLineRecord* b, const QorMathPoint2D& x, const QorMathVector2D& d, double angle, double distance) {
    QorArrBdryTraceIntersection r;
    r.line = b;
    r.point = x;
    r.direction = d;
    r.angle = angle;
    r.distance = distance;
    ioList.push_back(r);
  };
  // Lines whose box stays farther than the tolerance from the trace's box cannot meet it.
  const double txMin = std::min(iCurrent.point.GetX(), end.GetX()) - Tolerance, txMax = std::max(iCurrent.point.GetX(), end.GetX()) + Tolerance;
  const double tyMin = std::min(iCurrent.point.GetY(), end.GetY()) - Tolerance, tyMax = std::max(iCurrent.point.GetY(), end.GetY()) + Tolerance;
  for (const auto& record : iLines) {
    const QorArrBdryLineRecord* b = record.get();
    if (b == iCurrent.line || b->xMax < txMin || b->xMin > txMax || b->yMax < tyMin || b->yMin > tyMax) continue;
    const double tolB = Tolerance / b->length;
    const QorMathVector2D& dB = b->unit;
    double tT = 0, tB = 0;
    int kind = QorMathLine2D::Intersect(trace, b->line, tT, tB);
    if (kind == 1) {
      if (!(tolT <= tT && tT < 1 + tolT && -tolB < tB && tB < 1 + tolB)) continue;
      const QorMathPoint2D x = trace.EvalPoint(tT);
      const double angle = 180.0 - dT.AngleTo(dB);
      const double near = length * tT, far = (2.0 - tT) * length;
      if (std::fabs(tB) < tolB) {
        add(b, x, dB, angle, angle <= 180.0 ? near : far);
      } else if (std::fabs(tB - 1.0) < tolB) {
        // At the line's end the trace can only go back along it.
        double back = angle + 180.0;
        if (back > 360.0) back -= 360.0;
        add(b, x, -dB, back, back <= 180.0 ? near : far);
      } else {
        QorMathVector2D d = dB;
        double left = angle;
        if (left > 180.0) {
          d = -dB;
          left -= 180.0;
        }
        add(b, x, d, left, near);
        add(b, x, -d, left + 180.0, far);
      }
    } else if (kind == 2) {
      // A collinear line that goes on beyond the end of travel: straight on from there.
      tB = b->line.Projection(end);
      const bool same = Dot(dB, dT) > 0;
      if (same ? (-tolB < tB && tB < 1.0 - tolB) : (tolB < tB && tB < 1.0 + tolB)) add(b, end, same ? dB : -dB, 180.0, length);
    }
  }
  SortCandidates(ioList);
}

int QorArrBdryLoopAnalyzer::TraceBoundary(const std::vector<std::unique_ptr<QorArrBdryLineRecord>>& iLines,
                                          const QorArrBdryTraceIntersection& iCurrent,
                                          const QorArrBdryTraceIntersection& iClosing,
                                          std::vector<const QorArrBdryLineRecord*>& ioLoop,
                                          std::vector<QorArrBdryTraceIntersection>& ioPath)
{
  if (++_steps > _limits.maxSteps || int(ioLoop.size()) > _limits.maxDepth) return 2;
  std::vector<QorArrBdryTraceIntersection> list;
  if (!iCurrent.IsSameAs(iClosing) && iCurrent.line == iClosing.line) {
    // Back on the starting line: closing is one of the ways on when travelling the same way towards the start.
    // Coming back the other way runs along the line's other side (a bridge to boundaries further in, or a
    // starting line that ends inside the region): closing there is the last resort of a second search.
    QorArrBdryTraceIntersection z = iClosing;
    const bool ahead = Dot(iCurrent.direction, iClosing.direction) > 0 &&
                       Dot(iClosing.point - iCurrent.point, iCurrent.direction) > -Tolerance;
    z.distance = ahead ? iCurrent.point.DistanceTo(iClosing.point) : std::numeric_limits<double>::max();
    if (ahead || _closeFromBehind) list.push_back(z);
  }
  BuildIntersectionList(iLines, iCurrent, list);
  for (const QorArrBdryTraceIntersection& x : list) {
    if (x.IsSameAs(iClosing)) return 0;
    // A crossing already on the loop (the starting one aside, which only the closing copy reaches) would
    // go round a cycle that misses the starting line; one already searched from in vain leads nowhere again.
    bool onLoop = false;
    for (size_t p = 1; p < ioPath.size() && !onLoop; ++p)
      onLoop = ioPath[p].line == x.line && ioPath[p].point.DistanceTo(x.point) < Tolerance && Dot(ioPath[p].direction, x.direction) > 0;
    if (onLoop || !_searched.insert(StateKey(x)).second) continue;
    ioLoop.push_back(x.line);
    ioPath.push_back(x);
    int rc = TraceBoundary(iLines, x, iClosing, ioLoop, ioPath);
    if (rc == 0) return 0;
    ioLoop.pop_back();
    ioPath.pop_back();
    if (rc == 2) return 2;
  }
  return 1;
}

int QorArrBdryLoopAnalyzer::TraceLoop(const QorMathPoint2D& iPick, std::vector<std::unique_ptr<QorArrBdryLineRecord>>& ioLines,
                                      std::vector<const QorArrBdryLineRecord*>& oLoop)
{
  oLoop.clear();
  _steps = 0;
  _pick = iPick;
  if (!std::isfinite(iPick.GetX()) || !std::isfinite(iPick.GetY())) return 1;
  std::stable_sort(ioLines.begin(), ioLines.end(),
                   [](const std::unique_ptr<QorArrBdryLineRecord>& a, const std::unique_ptr<QorArrBdryLineRecord>& b) {
                     return a->distance < b->distance;
                   });
  // A loop around the point crosses every ray from it: when one of the rays along -X, +Y or -Y meets no line,
  // there is none (a point outside the layout costs no trace).
  for (const QorMathVector2D ray : {QorMathVector2D(-1, 0), QorMathVector2D(0, 1), QorMathVector2D(0, -1)}) {
    const QorMathLine2D probe(iPick, iPick + StarterLength * ray);
    bool met = false;
    for (size_t i = 0; i < ioLines.size() && !met; ++i) {
      const QorArrBdryLineRecord& b = *ioLines[i];
      const double tolB = Tolerance / b.length;
      double tR = 0, tB = 0;
      const int kind = QorMathLine2D::Intersect(probe, b.line, tR, tB);
      met = (kind == 1 && tR >= 0 && -tolB < tB && tB < 1 + tolB) || kind == 2;
    }
    if (!met) return 1;
  }
  QorArrBdryLineRecord starter;
  starter.SetLine(QorMathLine2D(iPick, iPick + QorMathVector2D(StarterLength, 0.0)));
  QorArrBdryTraceIntersection start;
  start.line = &starter;
  start.point = iPick;
  start.direction = QorMathVector2D(1.0, 0.0);
  std::vector<QorArrBdryTraceIntersection> crossings;
  BuildIntersectionList(ioLines, start, crossings);
  bool cut = false;
  for (const QorArrBdryTraceIntersection& x : crossings) {
    std::vector<const QorArrBdryLineRecord*> loop{x.line};
    std::vector<QorArrBdryTraceIntersection> path{x};
    // The first search closes only along the starting line's own side; its steps are few (a loop that closes
    // at all closes soon), and a search that finds nothing within them is done again closing either way.
    _searched.clear();
    const long budget = _limits.maxSteps, strictEnd = std::min(budget, _steps + _limits.maxStrictSteps);
    _limits.maxSteps = strictEnd;
    int rc = TraceBoundary(ioLines, x, x, loop, path);
    _limits.maxSteps = budget;
    if (rc == 1 || (rc == 2 && _steps < budget)) {
      loop.assign(1, x.line);
      path.assign(1, x);
      _searched.clear();
      _closeFromBehind = true;
      rc = TraceBoundary(ioLines, x, x, loop, path);
      _closeFromBehind = false;
    }
    if (rc == 2) cut = true;
    if (rc != 0 || loop.size() < 3) continue;
    if (loop.back() == loop.front()) loop.pop_back();
    if (IsPointInsideLoop(iPick, loop)) {
      oLoop = loop;
      return 0;
    }
  }
  return cut ? 2 : 1;
}

bool QorArrBdryLoopAnalyzer::IsPointInsideLoop(const QorMathPoint2D& iPick, const std::vector<const QorArrBdryLineRecord*>& iLoop)
{
  const size_t n = iLoop.size();
  if (n < 3) return false;
  // The vertex between line i and the next one.
  auto vertex = [&](size_t i) {
    const QorMathLine2D& l1 = iLoop[i % n]->line;
    const QorMathLine2D& l2 = iLoop[(i + 1) % n]->line;
    double t1 = 0, t2 = 0;
    return QorMathLine2D::Intersect(l1, l2, t1, t2) == 1 ? l1.EvalPoint(t1) : l1.EvalPoint(1);
  };
  QorMathVector2D previous = vertex(n - 1) - iPick;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    QorMathVector2D v = vertex(i) - iPick;
    sum += previous.AngleTo(v);
    previous = v;
  }
  return std::fabs(sum) > 180.0;
}

HRESULT ProjectLineToPlane2D(const QorMathLine& iLine, const QorMathPlane& iPlane, QorMathLine2D& oLine)
{
  const QorMathPoint o = iLine.GetOrigin();
  const QorMathVector d = iLine.GetDirection().GetVector();
  QorMathPoint2D a = Project(iPlane, o);
  QorMathPoint2D b = Project(iPlane, o + d);
  QorMathVector2D w = b - a;
  if (w.SquareNorm() < QorEpsilon) {
    b = Project(iPlane, o + 1.0e8 * d);
    w = b - a;
  }
  if (!(w.SquareNorm() > QorSquareEpsilon)) return E_FAIL;
  oLine = QorMathLine2D(a, QorMathDirection2D(w));
  return S_OK;
}
