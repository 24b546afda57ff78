#pragma once
// Boundary-loop analysis: the closed loop of boundary lines around a point indicated on the plane of the
// current product. The candidate lines are the support lines of the segments of boundaries and the edges of
// rectangle contours under the current product and every ancestor; the loop comes back as the ordered line
// connectors met by a trace that starts where a ray along the plane's first axis crosses a line and keeps to
// the nearest left turn, backing out of dead ends.
//
// The trace is bounded: it never re-enters a line at a crossing already on the loop being traced (a cycle
// that misses the starting line) nor searches twice from one crossing, and it stops after a depth and a number
// of steps; a bounded search ends as "no loop". It closes when it comes back along the starting line towards
// the start; coming back the other way (the line's other side) closes only when nothing else does. All geometry is in the (u, v) parameters of the plane; lengths are model millimetres, angles
// degrees, and every tolerance is 0.01 mm turned into a line parameter.
#pragma GCC visibility push(default)
#include "QorIRouLineConnector.h"
#include "QorIRouLinesLoop.h"
#include "QorMathematics/QorMath2D.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"

#include <memory>
#include <set>
#include <tuple>
#include <vector>

// A candidate line: the bounded line from its first end (parameter 0) to its second (parameter 1).
struct QorArrBdryLineRecord {
  QorIRouLineConnector_var connector;  // empty for the starter line and for lines given without one
  QorMathLine2D line;
  double distance = 0.0;  // squared distance from the pick point to the bounded line
  int index = 0;          // the caller's number of the line (the order it was given in)
  // Kept from the line (SetLine): its length, unit direction and box.
  double length = 0.0;
  QorMathVector2D unit;
  double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
  void SetLine(const QorMathLine2D& iLine);
};

// A place where the trace may continue onto a line.
struct QorArrBdryTraceIntersection {
  const QorArrBdryLineRecord* line = nullptr;  // not owned
  QorMathPoint2D point;
  QorMathVector2D direction;  // unit direction of travel along the line
  double angle = 0.0;         // 0 to 360; 180 straight on, below 180 a left turn
  double distance = 0.0;      // ordering key along the line travelled
  // Same line, exactly the same point and direction.
  bool IsSameAs(const QorArrBdryTraceIntersection& iOther) const;
};

// Bounds of one analysis.
struct QorArrBdryTraceLimits {
  int maxDepth = 4096;       // lines on the loop being traced
  long maxSteps = 20000;     // trace levels over all start crossings
  long maxStrictSteps = 256; // trace levels of the first search from one start crossing (see TraceLoop)
};

class QorArrBdryLoopAnalyzer {
public:
  QorArrBdryLoopAnalyzer();
  ~QorArrBdryLoopAnalyzer();
  QorArrBdryLoopAnalyzer(const QorArrBdryLoopAnalyzer&) = delete;
  QorArrBdryLoopAnalyzer& operator=(const QorArrBdryLoopAnalyzer&) = delete;

  // Appends the line connectors of the loop around the point (model coordinates) to ioLoop, in trace order;
  // appends nothing when no loop is found or there is no current product. Always 0.
  int CreateLoopAroundPoint(const QorMathPoint& iPoint, QorListValQorIRouLineConnector_var& ioLoop);
  // oValid 1 when the loop holds more than two connectors. Always 0.
  int ValidateLoop(const QorListValQorIRouLineConnector_var& iLoop, unsigned char& oValid) const;
  // A lines loop of the product on the current plane through the lines' connectors; empty on failure.
  QorIRouLinesLoop_var StoreLinesLoop(const QorIProduct_var& iProduct, const std::vector<const QorArrBdryLineRecord*>& iLoop);

  // The trace on given lines (the plane's coordinates): sorts ioLines by their distance to the pick point,
  // then fills oLoop with the loop's lines in trace order. 0 when a loop surrounds the point, 1 when none,
  // 2 when the search was cut by the limits before any loop was found.
  int TraceLoop(const QorMathPoint2D& iPick, std::vector<std::unique_ptr<QorArrBdryLineRecord>>& ioLines,
                std::vector<const QorArrBdryLineRecord*>& oLoop);
  // A candidate from its two ends (plane coordinates) for the pick point; null for a degenerate line.
  static std::unique_ptr<QorArrBdryLineRecord> MakeLineRecord(const QorMathPoint2D& iFirst, const QorMathPoint2D& iSecond,
                                                               const QorMathPoint2D& iPick,
                                                               const QorIRouLineConnector_var& iConnector, int iIndex);
  // Whether the loop's polygon (vertices where consecutive lines cross) winds around the point.
  static bool IsPointInsideLoop(const QorMathPoint2D& iPick, const std::vector<const QorArrBdryLineRecord*>& iLoop);

  void SetLimits(const QorArrBdryTraceLimits& iLimits) { _limits = iLimits; }
  // Trace levels run by the last analysis.
  long GetStepCount() const { return _steps; }
  const QorMathPlane& GetPlane() const { return _plane; }

private:
  void BuildLineList(const QorIProduct_var& iProduct, std::vector<std::unique_ptr<QorArrBdryLineRecord>>& ioLines);
  std::unique_ptr<QorArrBdryLineRecord> BuildBLineRecord(const QorMathPoint& iFirst, const QorMathPoint& iSecond,
                                                         const QorIRouLineConnector_var& iConnector, int iIndex) const;
  void BuildIntersectionList(const std::vector<std::unique_ptr<QorArrBdryLineRecord>>& iLines,
                             const QorArrBdryTraceIntersection& iCurrent,
                             std::vector<QorArrBdryTraceIntersection>& ioList) const;
  int TraceBoundary(const std::vector<std::unique_ptr<QorArrBdryLineRecord>>& iLines, const QorArrBdryTraceIntersection& iCurrent,
                    const QorArrBdryTraceIntersection& iClosing, std::vector<const QorArrBdryLineRecord*>& ioLoop,
                    std::vector<QorArrBdryTraceIntersection>& ioPath);

  QorMathPlane _plane;
  QorIMovable_var _axis;
  QorMathPoint2D _pick;
  QorArrBdryTraceLimits _limits;
  long _steps = 0;
  bool _closeFromBehind = false;  // the second search from a start crossing
  std::set<std::tuple<const void*, long long, long long, bool>> _searched;  // crossings searched from
};

// The 2D line of the plane onto which a 3D line projects: S_OK, or E_FAIL with oLine unchanged when the line
// is normal to the plane.
HRESULT ProjectLineToPlane2D(const QorMathLine& iLine, const QorMathPlane& iPlane, QorMathLine2D& oLine);
#pragma GCC visibility pop
