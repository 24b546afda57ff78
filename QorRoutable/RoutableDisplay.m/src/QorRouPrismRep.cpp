// Prism representation: 3D points to a 2D section, and the polygon triangulation of its caps.
#include "QorRouPrismRep.h"

#include <array>
#include <cmath>

// Turns 3D points into a flat section and cuts its caps into triangles. CreateSection projects the
// points to (u, v) pairs; TriangulateSection passes them to TriangulatePolygon, whose three phases
// must keep their order: Incremental covers the points with triangles, RecoverEdges flips sides
// until the polygon's edges appear, and Outside rejects triangles beyond the outline. The arrays
// are kept as bare pointers, so the caller's data must still be alive when CreateSection reads it.
// An edge count below 1 also sets the point count to 0.
QorRouPrismRep::QorRouPrismRep(const QorMathPlane& iSectionPlane, int iContourCount, const int* iEdgesPerContour,
                               int iEdgeCount, int iPointCount, const int* iPointsPerEdge,
                               const QorMathPoint* iPoints, const QorMathVector& iExtrusion,
                               const QorMathPlane& iEndPlane, const QorMathPlane& iStartPlane,
                               unsigned char iCapAtStart, unsigned char iCapAtEnd)
    : QorRouShapePrismRep(0.0, 0.0, iSectionPlane, iExtrusion, 1.0, iEndPlane, iStartPlane, iCapAtStart, iCapAtEnd),
      _plane(iSectionPlane), _contours(iContourCount < 0 ? 0 : iContourCount), _edgesPerContour(iEdgesPerContour),
      _edges(iEdgeCount < 1 ? 0 : iEdgeCount), _points(iEdgeCount < 1 ? 0 : iPointCount),
      _pointsPerEdge(iPointsPerEdge), _input(iPoints)
{
}

QorRouPrismRep::~QorRouPrismRep() {}

QorRouShapePrismRep::Section QorRouPrismRep::CreateSection(int)
{
  Section s;
  // A null array or a negative point count gives back the empty section.
  if (!_edgesPerContour || !_pointsPerEdge || !_input || _points < 0) return s;
  s.contours = _contours;
  s.edgesPerContour.assign(_edgesPerContour, _edgesPerContour + _contours);
  s.closed.assign(size_t(_contours), 1);
  s.edges = _edges;
  s.points = _points;
  s.pointsPerEdge.assign(_pointsPerEdge, _pointsPerEdge + _edges);
  for (int i = 0; i < _points; ++i) {
    double u = 0.0, v = 0.0;
    _plane.Projection(_input[i], u, v);
    s.uv.push_back(u);
    s.uv.push_back(v);
  }
  return s;
}

QorRouShapePrismRep::CapLists QorRouPrismRep::TriangulateSection(int, const Section& iSection)
{
  std::vector<QorMathPoint2D> points;
  for (int i = 0; i < iSection.points; ++i)
    points.emplace_back(iSection.uv[size_t(2 * i)], iSection.uv[size_t(2 * i + 1)]);
  CapLists c;
  // Indices become offsets into an array of x, y, z triples, so point 4 is written as 12.
  for (int index : TriangulatePolygon(points)) c.triangles.push_back(3 * index);
  return c;
}

namespace {
constexpr double eps = 1.0e-5;
using Triangle = std::array<int, 3>;

// X lies on segment [A, B].
bool OnSegment(const QorMathPoint2D& X, const QorMathPoint2D& A, const QorMathPoint2D& B)
{
  // The path A-X-B is as long as AB only when X is on the segment. For A = (0, 0), B = (10, 0) and
  // X = (5, 0.02) the ratio misses 1 by about 8e-6 and passes; X = (5, 1) misses by about 0.02 and
  // fails.
  double sum = A.DistanceTo(X) + X.DistanceTo(B);
  if (sum <= 0.0) return true;
  return std::fabs(A.DistanceTo(B) / sum - 1.0) < eps;
}

// The lines (a1, a2) and (b1, b2) meet at one point, taken on the second line.
bool Meet(const QorMathPoint2D& a1, const QorMathPoint2D& a2, const QorMathPoint2D& b1, const QorMathPoint2D& b2,
          QorMathPoint2D& oX)
{
  // Points this close give no direction for a line. The lines are endless, so callers must still
  // check that the point lies on the segment they mean.
  if (a1.DistanceTo(a2) <= 1.0e-6 || b1.DistanceTo(b2) <= 1.0e-6) return false;
  QorMathLine2D l1(a1, a2), l2(b1, b2);
  double t1 = 0.0, t2 = 0.0;
  if (QorMathLine2D::Intersect(l1, l2, t1, t2) != 1) return false;
  oX = l2.EvalPoint(t2);
  return true;
}

double Angle(const QorMathVector2D& a, const QorMathVector2D& b) { return a.AngleTo(b); }

bool Has(const Triangle& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

int Third(const Triangle& t, int a, int b)
{
  for (int v : t)
    if (v != a && v != b) return v;
  return t[0];
}

// Phase 1: incremental triangulation of the points.
void Incremental(const std::vector<QorMathPoint2D>& p, std::vector<Triangle>& tris)
{
  const int n = int(p.size());
  tris.push_back({0, 1, 2});
  for (int k = 3; k < n; ++k) {
    const QorMathPoint2D& P = p[size_t(k)];
    // Each earlier point counts as seen from P until a triangle's side comes in between. With
    // triangle (0, 0), (4, 0), (0, 4) and P = (3, 3), the line to (0, 0) crosses the opposite side
    // at (2, 2), nearer than the corner, so corner 0 is hidden and P joins the side between the
    // other two.
    std::vector<char> visible(size_t(k), 1);
    int found = -1;
    for (size_t t = 0; t < tris.size() && found < 0; ++t) {
      int passed = 0;
      for (int corner = 0; corner < 3; ++corner) {
        const int V = tris[t][size_t(corner)];
        const int W1 = tris[t][size_t((corner + 1) % 3)], W2 = tris[t][size_t((corner + 2) % 3)];
        const QorMathPoint2D &pv = p[size_t(V)], &w1 = p[size_t(W1)], &w2 = p[size_t(W2)];
        QorMathPoint2D X;
        if (P.DistanceTo(pv) <= 1.0e-6) {
          visible[size_t(V)] = 0;
          continue;
        }
        if (!Meet(P, pv, w1, w2, X) || !OnSegment(X, w1, w2)) continue;
        const double dPX = P.DistanceTo(X), dPV = P.DistanceTo(pv);
        // P strictly between a corner and the opposite side speaks for P being inside, and all
        // three corners must agree. Otherwise the corner is hidden if the side is no farther away
        // than it.
        if (dPX > eps && dPV > eps && OnSegment(P, pv, X)) ++passed;
        else if (dPX < eps || dPV >= dPX) visible[size_t(V)] = 0;
      }
      if (passed == 3) found = int(t);
    }
    if (found >= 0) {
      // Copied because the slot is overwritten before the other two parts are pushed.
      Triangle abc = tris[size_t(found)];
      tris[size_t(found)] = {abc[0], abc[1], k};
      tris.push_back({abc[1], abc[2], k});
      tris.push_back({abc[2], abc[0], k});
      continue;
    }
    for (int i = 0; i < k; ++i) {
      if (!visible[size_t(i)]) continue;
      for (int j = i + 1; j < k; ++j) {
        if (!visible[size_t(j)]) continue;
        // P joins the edge (i, j) when the edge bounds the triangulation on P's side: the joining test
        // holds for every triangle on it (an inner edge has a triangle on P's side that fails it).
        for (int rescan = 0; rescan < 2; ++rescan) {
          bool evaluated = false, joins = true;
          const size_t count = tris.size();
          for (size_t t = 0; t < count; ++t) {
            if (!Has(tris[t], i) || !Has(tris[t], j)) continue;
            const int m = Third(tris[t], i, j);
            const QorMathPoint2D &pi = p[size_t(i)], &pj = p[size_t(j)], &pm = p[size_t(m)];
            // P on the line through i and j cannot form a triangle with them, so {i, j, m} is
            // split into {i, k, m} and {k, m, j}. count was fixed before the loop, which keeps the
            // pushed halves out of this scan.
            if (pi.DistanceTo(pj) > 1.0e-6 && QorMathLine2D(pi, pj).Distance(P) < eps) {
              for (int& v : tris[t])
                if (v == j) v = k;
              tris.push_back({k, m, j});
              continue;
            }
            // At both ends of the edge, P must lie on the other side from m (angles of opposite
            // sign) or make a smaller angle with the edge than m does.
            const double a1 = Angle(pj - pi, P - pi), a2 = Angle(pj - pi, pm - pi);
            const double b1 = Angle(pi - pj, P - pj), b2 = Angle(pi - pj, pm - pj);
            evaluated = true;
            joins = joins && (a1 * a2 < 0 || std::fabs(a1) < std::fabs(a2)) &&
                    (b1 * b2 < 0 || std::fabs(b1) < std::fabs(b2));
          }
          if (!(evaluated && joins)) break;
          tris.push_back({i, j, k});
        }
      }
    }
  }
}

bool HasEdge(const std::vector<Triangle>& tris, int a, int b)
{
  for (const Triangle& t : tris)
    if (Has(t, a) && Has(t, b)) return true;
  return false;
}

// Phase 2: the polygon's edges recovered by flipping the triangle edges that cross them.
void RecoverEdges(const std::vector<QorMathPoint2D>& p, std::vector<Triangle>& tris)
{
  const int n = int(p.size());
  // Bounds the work if flips undo each other: 10 points allow 500 flips and 50 passes. Reaching a
  // bound leaves the triangles as they are, with no error.
  const size_t maxFlips = size_t(4 * n * n + 100);
  size_t flips = 0;
  for (int pass = 0; pass < 4 * n + 10; ++pass) {
    bool flippedInPass = false;
    for (int c = 0; c < n; ++c) {
      const int d = (c + 1) % n;
      if (HasEdge(tris, c, d)) continue;
      const QorMathPoint2D &pc = p[size_t(c)], &pd = p[size_t(d)];
      for (size_t t = 0; t < tris.size() && flips < maxFlips;) {
        bool flipped = false;
        if (Has(tris[t], c) || Has(tris[t], d)) {
          for (int s = 0; s < 3 && !flipped; ++s) {
            const int vs = tris[t][size_t(s)], vs1 = tris[t][size_t((s + 1) % 3)];
            QorMathPoint2D X;
            if (!Meet(p[size_t(vs)], p[size_t(vs1)], pc, pd, X)) continue;
            if (X.DistanceTo(pc) <= eps || X.DistanceTo(pd) <= eps || !OnSegment(X, pc, pd)) continue;
            if (!OnSegment(X, p[size_t(vs)], p[size_t(vs1)])) continue;
            const int wt = Third(tris[t], vs, vs1);
            for (size_t u = 0; u < tris.size(); ++u) {
              if (u == t || !Has(tris[u], vs) || !Has(tris[u], vs1)) continue;
              const int wu = Third(tris[u], vs, vs1);
              const QorMathPoint2D &a = p[size_t(vs)], &b = p[size_t(vs1)], &pt = p[size_t(wt)], &pu = p[size_t(wu)];
              const double a1 = Angle(b - pu, a - pu), a2 = Angle(pu - a, pt - a), a3 = Angle(pt - b, pu - b);
              // Equal signs mean that the two triangles form a convex quadrilateral. With a reflex
              // corner the swapped triangles would overlap, so the pair waits until other flips
              // change it.
              if (a1 * a2 > 0 && a1 * a3 > 0) {
                // With t = {0, 1, 2}, u = {0, 2, 3} and the side from 2 to 0, t becomes {3, 1, 2}
                // and u becomes {0, 1, 3}: diagonal 0-2 is replaced by 1-3.
                tris[t][size_t((s + 1) % 3)] = wu;
                for (int& v : tris[u])
                  if (v == vs) v = wt;
                flipped = true;
                ++flips;
              }
              break;
            }
            break;
          }
        }
        if (flipped) {
          flippedInPass = true;
          if (HasEdge(tris, c, d)) break;
          // The index stays on t, since the changed triangle may still be crossed on its new
          // sides.
          continue;
        }
        ++t;
      }
    }
    if (!flippedInPass) break;
  }
}

// Phase 3: a triangle is outside when a ray from its centroid crosses the polygon an even number of times.
bool Outside(const std::vector<QorMathPoint2D>& p, const Triangle& t)
{
  const int n = int(p.size());
  const QorMathPoint2D G((p[size_t(t[0])].GetX() + p[size_t(t[1])].GetX() + p[size_t(t[2])].GetX()) / 3.0,
                         (p[size_t(t[0])].GetY() + p[size_t(t[1])].GetY() + p[size_t(t[2])].GetY()) / 3.0);
  // A ray through a polygon vertex could count two edges or none, so it is tilted and counting
  // starts over. For the triangle (0, 0), (3, 0), (3, 3) in a square of side 3, G is (2, 1): the
  // upward ray meets the top edge at (2, 3), count is 1 and the triangle is inside.
  for (double shift = 0.0; shift < 1000.0; shift += 1.0) {
    const QorMathPoint2D R(G.GetX() + shift, G.GetY() + 10.0);
    int count = 0;
    bool again = false;
    for (int i = 0; i < n && !again; ++i) {
      const QorMathPoint2D &a = p[size_t(i)], &b = p[size_t((i + 1) % n)];
      if (a.DistanceTo(b) <= 1.0e-6) continue;
      QorMathLine2D ray(G, R), edge(a, b);
      double t1 = 0.0, t2 = 0.0;
      const int res = QorMathLine2D::Intersect(ray, edge, t1, t2);
      if (res == 2) {
        count += (a.GetY() > G.GetY()) + (b.GetY() > G.GetY());
      } else if (res == 1) {
        const QorMathPoint2D X = edge.EvalPoint(t2);
        // The line also runs downwards from G; crossings there do not belong to the ray.
        if (X.GetY() <= G.GetY()) continue;
        if (X.DistanceTo(a) < eps || X.DistanceTo(b) < eps) again = true;
        else if (OnSegment(X, a, b)) ++count;
      }
    }
    if (!again) return count % 2 == 0;
  }
  // After 1000 directions that each hit a vertex, the triangle is kept.
  return false;
}
}  // namespace

// Gives three indices into iPoints per triangle, or an empty list when a coordinate is not finite
// or fewer than three points remain once repeats are dropped.
std::vector<int> QorRouPrismRep::TriangulatePolygon(const std::vector<QorMathPoint2D>& iPoints)
{
  std::vector<int> out;
  const int n = int(iPoints.size());
  if (n < 3) return out;
  for (const QorMathPoint2D& q : iPoints)
    if (!std::isfinite(q.GetX()) || !std::isfinite(q.GetY())) return out;
  // A vertex repeating its predecessor adds nothing to the polygon: it is left out of the triangulation.
  std::vector<int> kept;
  for (int i = 0; i < n; ++i)
    if (kept.empty() || iPoints[size_t(i)].DistanceTo(iPoints[size_t(kept.back())]) > 1.0e-6) kept.push_back(i);
  // A closing point equal to the first is a repeat across the wrap: a square given as 5 points
  // keeps indices 0 to 3.
  while (kept.size() > 1 && iPoints[size_t(kept.back())].DistanceTo(iPoints[size_t(kept.front())]) <= 1.0e-6)
    kept.pop_back();
  if (kept.size() < 3) return out;
  std::vector<QorMathPoint2D> p;
  for (int i : kept) p.push_back(iPoints[size_t(i)]);
  std::vector<Triangle> tris;
  tris.reserve(p.size() * (p.size() + 1) / 2);
  Incremental(p, tris);
  RecoverEdges(p, tris);
  for (const Triangle& t : tris) {
    if (Outside(p, t)) continue;
    const QorMathPoint2D &a = p[size_t(t[0])], &b = p[size_t(t[1])], &c = p[size_t(t[2])];
    // Splits and flips leave mixed corner orders, so a clockwise triple has its last two corners
    // swapped on output.
    const bool ccw = Angle(b - a, c - a) >= 0;
    out.push_back(kept[size_t(t[0])]);
    out.push_back(kept[size_t(ccw ? t[1] : t[2])]);
    out.push_back(kept[size_t(ccw ? t[2] : t[1])]);
  }
  return out;
}
