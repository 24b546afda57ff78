// The sketch solver.
#include "QorSketcherInterfaces/QorSketchSolver.h"

#include <cmath>
#include <algorithm>

// Evaluates a sketch's constraints and moves its free geometry until they hold. Residuals turns
// the model into a list of errors, zero when satisfied, taking dimension errors from Measure;
// Solve drives their root sum of squares down by damped least squares. Solve changes coordinates
// in place through pointers into the elements, and Residuals reads those same elements again by
// id, so a trial step shows at once in the next evaluation. A solve that misses the tolerance puts
// the starting coordinates back.
QorSkElement* QorSkModel::Find(int id)
{
  for (auto& e : elements)
    if (e.id == id) return &e;
  return nullptr;
}
const QorSkElement* QorSkModel::Find(int id) const
{
  for (auto& e : elements)
    if (e.id == id) return &e;
  return nullptr;
}

namespace {
struct P2 {
  double u, v;
};
P2 Pt(const QorSkModel& m, int id)
{
  const QorSkElement* e = m.Find(id);
  // An unresolved id reads as the sketch origin, so callers get finite coordinates, not an error.
  return e ? P2{e->u, e->v} : P2{0, 0};
}
// A line's point and unit direction.
bool Line(const QorSkModel& m, const QorSkElement& l, P2& o, P2& d)
{
  if (l.type == QorSkLine) {
    o = Pt(m, l.p[0]);
    P2 b = Pt(m, l.p[1]);
    double n = std::hypot(b.u - o.u, b.v - o.v);
    // Coincident ends have no direction; the u axis stands in, which avoids dividing by zero.
    if (n < 1e-12) {
      d = {1, 0};
      return true;
    }
    d = {(b.u - o.u) / n, (b.v - o.v) / n};
    return true;
  }
  if (l.type == QorSkConstructionLine) {
    o = Pt(m, l.p[0]);
    double n = std::hypot(l.u, l.v);
    d = n > 0 ? P2{l.u / n, l.v / n} : P2{1, 0};
    return true;
  }
  return false;
}
// Signed distance, with d of unit length: for o (0,0), d (1,0) and p (3,2) it gives -2, negative
// to the left of d. Callers wanting a length take the absolute value.
double LineDist(const P2& p, const P2& o, const P2& d) { return (p.u - o.u) * d.v - (p.v - o.v) * d.u; }
bool IsCurveCircle(const QorSkElement& e) { return e.type == QorSkArc || e.type == QorSkCircle; }
double Radius(const QorSkModel& m, const QorSkElement& c)
{
  if (c.type == QorSkCircle) return c.r;
  // An arc stores no radius of its own here: it is the distance from centre to start point, and
  // Residuals holds the end point to the same distance.
  P2 a = Pt(m, c.p[0]), s = Pt(m, c.p[1]);
  return std::hypot(s.u - a.u, s.v - a.v);
}
}  // namespace

double QorSkModel::Measure(const QorSkConstraint& c) const
{
  const QorSkElement* a = Find(c.e[0]);
  const QorSkElement* b = Find(c.e[1]);
  if (!a) return 0.0;
  P2 o, d, o2, d2;
  switch (c.kind) {
    case QorSkDistance:
      if (a->type == QorSkPoint && b && b->type == QorSkPoint) return std::hypot(a->u - b->u, a->v - b->v);
      if (a->type == QorSkPoint && b && Line(*this, *b, o, d)) return std::fabs(LineDist({a->u, a->v}, o, d));
      if (b && b->type == QorSkPoint && Line(*this, *a, o, d)) return std::fabs(LineDist({b->u, b->v}, o, d));
      // Measured from the second line's origin point to the first line, which is the gap between
      // them only when they are parallel.
      if (b && Line(*this, *a, o, d) && Line(*this, *b, o2, d2)) return std::fabs(LineDist(o2, o, d));
      return 0.0;
    case QorSkAngle:
      // The angle is in radians from 0 to pi and follows the lines' directions: (1,0) against
      // (0,1) gives pi/2, and reversing one line gives the supplement.
      if (b && Line(*this, *a, o, d) && Line(*this, *b, o2, d2))
        return std::atan2(std::fabs(d.u * d2.v - d.v * d2.u), d.u * d2.u + d.v * d2.v);
      return 0.0;
    case QorSkRadius:
      return IsCurveCircle(*a) ? Radius(*this, *a) : 0.0;
    case QorSkDiameter:
      return IsCurveCircle(*a) ? 2.0 * Radius(*this, *a) : 0.0;
    default:
      return 0.0;
  }
}

void QorSkModel::Residuals(std::vector<double>& r) const
{
  r.clear();
  for (auto& e : elements)
    if (e.type == QorSkArc) {
      // Each arc adds an equation even without constraints, or moving its points could leave start
      // and end at different radii.
      P2 c = Pt(*this, e.p[0]), s = Pt(*this, e.p[1]), t = Pt(*this, e.p[2]);
      r.push_back(std::hypot(t.u - c.u, t.v - c.v) - std::hypot(s.u - c.u, s.v - c.v));
    }
  for (auto& c : constraints) {
    const QorSkElement* a = Find(c.e[0]);
    const QorSkElement* b = Find(c.e[1]);
    if (!a) continue;
    P2 o, d, o2, d2;
    switch (c.kind) {
      case QorSkDistance:
      case QorSkAngle:
      case QorSkRadius:
      case QorSkDiameter:
        // If the elements don't suit the dimension, Measure gives 0 and the error stays at minus
        // the value.
        r.push_back(Measure(c) - c.value);
        break;
      case QorSkCenter:
      case QorSkCoincidence:
        if (!b) break;
        if (a->type == QorSkPoint && b->type == QorSkPoint) {
          r.push_back(a->u - b->u);
          r.push_back(a->v - b->v);
        } else if (c.kind == QorSkCenter && a->type == QorSkPoint && IsCurveCircle(*b)) {
          P2 ctr = Pt(*this, b->p[0]);
          r.push_back(a->u - ctr.u);
          r.push_back(a->v - ctr.v);
        } else if (a->type == QorSkPoint && Line(*this, *b, o, d)) {
          // One equation only: the point may still slide along the line, beyond its ends too.
          r.push_back(LineDist({a->u, a->v}, o, d));
        } else if (a->type == QorSkPoint && IsCurveCircle(*b)) {
          P2 ctr = Pt(*this, b->p[0]);
          r.push_back(std::hypot(a->u - ctr.u, a->v - ctr.v) - Radius(*this, *b));
        }
        break;
      case QorSkTangency:
        // The line must come first and the circle or arc second; the absolute distance lets the
        // centre lie on either side.
        if (b && Line(*this, *a, o, d) && IsCurveCircle(*b))
          r.push_back(std::fabs(LineDist(Pt(*this, b->p[0]), o, d)) - Radius(*this, *b));
        break;
      case QorSkParallel:
        // Cross product of unit directions, the sine of the angle, so opposite directions also
        // count as parallel.
        if (b && Line(*this, *a, o, d) && Line(*this, *b, o2, d2)) r.push_back(d.u * d2.v - d.v * d2.u);
        break;
      case QorSkPerpendicular:
        if (b && Line(*this, *a, o, d) && Line(*this, *b, o2, d2)) r.push_back(d.u * d2.u + d.v * d2.v);
        break;
      case QorSkHorizontal:
        if (a->type == QorSkLine) r.push_back(Pt(*this, a->p[1]).v - Pt(*this, a->p[0]).v);
        break;
      case QorSkVertical:
        if (a->type == QorSkLine) r.push_back(Pt(*this, a->p[1]).u - Pt(*this, a->p[0]).u);
        break;
      // QorSkFix adds no error; Solve honours it by leaving the element out of the unknowns.
      default:
        break;
    }
  }
}

int QorSkModel::Solve(double tol)
{
  // Addresses inside elements, so that vector must not grow or be reordered while they are in use.
  std::vector<double*> x;
  std::vector<int> fixedIds, sized;
  for (auto& c : constraints) {
    if (c.kind == QorSkFix) fixedIds.push_back(c.e[0]);
    if (c.kind == QorSkRadius || c.kind == QorSkDiameter) sized.push_back(c.e[0]);
  }
  auto has = [](const std::vector<int>& l, int id) { return std::find(l.begin(), l.end(), id) != l.end(); };
  for (auto& e : elements) {
    if (e.fixed || has(fixedIds, e.id)) continue;
    // A circle's radius is an unknown only when a radius or diameter constraint names it;
    // otherwise tangency or coincidence must be met by moving points, not by resizing the circle.
    if (e.type == QorSkPoint) {
      x.push_back(&e.u);
      x.push_back(&e.v);
    } else if (e.type == QorSkCircle && has(sized, e.id))
      x.push_back(&e.r);
  }
  std::vector<double> r;
  Residuals(r);
  auto norm2 = [](const std::vector<double>& v) {
    double s = 0;
    for (double a : v) s += a * a;
    return s;
  };
  double f = norm2(r);
  if (std::sqrt(f) <= tol) return 1;
  if (x.empty()) return 0;
  std::vector<double> saved;
  for (double* p : x) saved.push_back(*p);
  const size_t n = x.size();
  double lambda = 1e-3;
  // Iterates towards a thousandth of the tolerance, though the final test accepts tol itself: with
  // tol 1e-6 it aims for 1e-9.
  for (int it = 0; it < 200 && std::sqrt(f) > tol * 1e-3; ++it) {
    // The number and order of errors depend on types and ids, not on coordinates, so r and r2
    // match entry by entry.
    const size_t m = r.size();
    std::vector<double> J(m * n);
    const double h = 1e-7;
    for (size_t k = 0; k < n; ++k) {
      // Forward difference on one unknown; the kept value is written back because subtracting h
      // could leave a rounding error.
      double keep = *x[k];
      *x[k] = keep + h;
      std::vector<double> r2;
      Residuals(r2);
      *x[k] = keep;
      for (size_t i = 0; i < m; ++i) J[i * n + k] = (r2[i] - r[i]) / h;
    }
    // Normal equations, J transposed times J and times r: the system is n by n however many errors
    // there are.
    std::vector<double> A(n * n, 0.0), g(n, 0.0);
    for (size_t i = 0; i < m; ++i)
      for (size_t a = 0; a < n; ++a) {
        g[a] += J[i * n + a] * r[i];
        for (size_t b = 0; b < n; ++b) A[a * n + b] += J[i * n + a] * J[i * n + b];
      }
    bool improved = false;
    for (int tries = 0; tries < 12 && !improved; ++tries) {
      std::vector<double> M = A, s(n);
      // Damping keeps the matrix solvable when the sketch is under-constrained. An unknown that no
      // error touches has a zero diagonal, which becomes about 2e-12 at the initial lambda, above
      // the 1e-18 pivot limit; its right side is 0, so it stays put.
      for (size_t a = 0; a < n; ++a) M[a * n + a] += lambda * (A[a * n + a] + 1e-9) + 1e-12;
      std::vector<double> rhs(n);
      for (size_t a = 0; a < n; ++a) rhs[a] = -g[a];
      // Gaussian elimination with partial pivoting.
      bool ok = true;
      for (size_t c = 0; c < n && ok; ++c) {
        size_t piv = c;
        for (size_t q = c + 1; q < n; ++q)
          if (std::fabs(M[q * n + c]) > std::fabs(M[piv * n + c])) piv = q;
        if (std::fabs(M[piv * n + c]) < 1e-18) {
          ok = false;
          break;
        }
        if (piv != c) {
          for (size_t k = 0; k < n; ++k) std::swap(M[c * n + k], M[piv * n + k]);
          std::swap(rhs[c], rhs[piv]);
        }
        for (size_t q = c + 1; q < n; ++q) {
          double fct = M[q * n + c] / M[c * n + c];
          for (size_t k = c; k < n; ++k) M[q * n + k] -= fct * M[c * n + k];
          rhs[q] -= fct * rhs[c];
        }
      }
      if (ok)
        for (size_t c = n; c-- > 0;) {
          double acc = rhs[c];
          for (size_t k = c + 1; k < n; ++k) acc -= M[c * n + k] * s[k];
          s[c] = acc / M[c * n + c];
        }
      if (!ok) {
        lambda *= 10;
        continue;
      }
      std::vector<double> before;
      for (double* p : x) before.push_back(*p);
      for (size_t k = 0; k < n; ++k) *x[k] += s[k];
      std::vector<double> r2;
      Residuals(r2);
      double f2 = norm2(r2);
      // Only a strict decrease is accepted; a NaN fails the comparison too, so that step is undone
      // and retried with more damping, meaning a shorter step.
      if (f2 < f) {
        f = f2;
        r = r2;
        lambda = std::max(lambda / 10, 1e-12);
        improved = true;
      } else {
        for (size_t k = 0; k < n; ++k) *x[k] = before[k];
        lambda *= 10;
      }
    }
    // Twelve dampings without progress: the current position is kept for the final test.
    if (!improved) break;
  }
  // All or nothing: partial progress is discarded on failure.
  if (std::sqrt(f) > tol) {
    for (size_t k = 0; k < n; ++k) *x[k] = saved[k];
    return 0;
  }
  return 1;
}
