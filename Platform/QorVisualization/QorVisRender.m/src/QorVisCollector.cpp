// Representation trees flattened into drawing primitives.
#include "QorVisCollector.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/QorRep.h"

#include <algorithm>
#include <cmath>

// Flattens a tree of representations into lists of triangles, segments, marks, texts and arrows in
// world coordinates. Add starts the walk, and each representation calls back to enter, place and
// draw itself. A stack of states carries the placement and inherited attributes downwards, and
// each push copies the top, so a pop restores everything at once. Primitives resolve their colour
// against the top state, grow the bounds and are appended. Pushes and pops must therefore nest
// strictly.
void QorVisAffine::Apply(const float p[3], double o[3]) const
{
  double d[3] = {p[0], p[1], p[2]};
  Apply(d, o);
}

// The result is built aside first, so p and o may be the same array.
void QorVisAffine::Apply(const double p[3], double o[3]) const
{
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
  o[0] = r[0];
  o[1] = r[1];
  o[2] = r[2];
}

// Leaves the translation out, as needed for directions and height vectors, which have no position.
void QorVisAffine::ApplyLinear(const double v[3], double o[3]) const
{
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  o[0] = r[0];
  o[1] = r[1];
  o[2] = r[2];
}

// The argument is applied first, then this map. The missing fourth row counts as 0 0 0 1, so this
// map's translation is added in the last column only. Scaling by 2 with shift 10, over a local
// shift of 5, gives 2 * 5 + 10 = 20.
QorVisAffine QorVisAffine::Then(const QorVisAffine& l) const
{
  QorVisAffine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = m[i][0] * l.m[0][j] + m[i][1] * l.m[1][j] + m[i][2] * l.m[2][j];
      if (j == 3) v += m[i][3];
      r.m[i][j] = v;
    }
  }
  return r;
}

bool QorVisColourOf(const QorGraphicAttributeSet& iAttr, QorVisRGBA& oColour)
{
  int r, g, b;
  if (!iAttr.GetEffectiveColor(r, g, b)) return false;
  oColour.r = float(r) / 255.0f;
  oColour.g = float(g) / 255.0f;
  oColour.b = float(b) / 255.0f;
  oColour.a = 1.0f;
  return true;
}

// The base state stays at the bottom for good, since Leave refuses to pop it. The top of the stack
// can thus be read at any time.
QorVisCollector::QorVisCollector() { _stack.emplace_back(); }

// Starts from a copy of the base state, so nothing is inherited from an earlier tree. Primitives
// and bounds add up over several calls.
void QorVisCollector::Add(const QorRep* iRoot, const QorVisAffine& iPlacement)
{
  if (!iRoot) return;
  State s = _stack.front();
  s.place = iPlacement;
  _stack.push_back(s);
  iRoot->Collect(*this);
  _stack.pop_back();
}

bool QorVisCollector::Enter(const QorRep& iRep)
{
  if (iRep.IsHidden() || iRep.IsDestroyed()) return false;
  State s = _stack.back();
  const QorGraphicAttributeSet& a = iRep.GetGraphicAttributeSet();
  // Once an ancestor with the InheritColor mode has given a colour, the colours of its descendants
  // are ignored. Without that mode, the nearest colour on the way down wins.
  if (!s.forced) {
    QorVisRGBA c;
    if (QorVisColourOf(a, c)) {
      s.colour = c;
      s.hasColour = true;
      if (a.GetInheritanceMode() & QorGraphicAttributeSet::InheritColor) s.forced = true;
    }
  }
  if (a.GetThickness() > 0) s.thickness = a.GetThickness();
  if (a.GetLineType() > 0) s.lineType = a.GetLineType();
  // Opacities are not multiplied; the lowest wins. A parent at 128 and a child at 64 give 64 /
  // 255, about 0.25.
  if (a.IsTransparent()) s.opacity = std::min(s.opacity, float(a.GetOpacity()) / 255.0f);
  s.highlight = s.highlight || iRep.GetHighlightMode();
  s.preselect = s.preselect || iRep.GetPreselectMode();
  _stack.push_back(s);
  return true;
}

void QorVisCollector::Leave()
{
  if (_stack.size() > 1) _stack.pop_back();
}

// Only the upper three rows are read, as the map is affine. Composing on the right makes the
// matrix act in the local coordinates of the current placement.
void QorVisCollector::PushMatrix(const Qor4x4Matrix& iMatrix)
{
  QorVisAffine l;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) l.m[i][j] = iMatrix.Get(i, j);
  State s = _stack.back();
  s.place = s.place.Then(l);
  _stack.push_back(s);
}

// A 2D homogeneous matrix: its third column is the translation and goes to column 3 of the map,
// while z passes through unchanged.
void QorVisCollector::PushMatrix(const Qor3x3Matrix& iMatrix)
{
  QorVisAffine l;
  l.m[0][0] = iMatrix.Get(0, 0);
  l.m[0][1] = iMatrix.Get(0, 1);
  l.m[0][3] = iMatrix.Get(0, 2);
  l.m[1][0] = iMatrix.Get(1, 0);
  l.m[1][1] = iMatrix.Get(1, 1);
  l.m[1][3] = iMatrix.Get(1, 2);
  State s = _stack.back();
  s.place = s.place.Then(l);
  _stack.push_back(s);
}

// Maps local (a, b, 0) to origin + a * first + b * second. The third axis is their normalized
// cross product: x and y give z. With parallel directions it stays zero, and the test avoids the
// division.
void QorVisCollector::PushPlane(const QorMathPointf& o, const QorMathDirectionf& d1, const QorMathDirectionf& d2)
{
  double u[3] = {d1.x, d1.y, d1.z}, v[3] = {d2.x, d2.y, d2.z};
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (nl > 0.0)
    for (double& x : n) x /= nl;
  QorVisAffine l;
  for (int i = 0; i < 3; ++i) {
    l.m[i][0] = u[i];
    l.m[i][1] = v[i];
    l.m[i][2] = n[i];
  }
  l.m[0][3] = o.x;
  l.m[1][3] = o.y;
  l.m[2][3] = o.z;
  State s = _stack.back();
  s.place = s.place.Then(l);
  _stack.push_back(s);
}

// Placements share the stack with Enter and Leave, so one has to be popped before the Leave of the
// representation that pushed it.
void QorVisCollector::PopPlacement() { Leave(); }

// The order of precedence is forced colour, the element's own, the inherited one, then the
// default. Highlight and then preselection replace the result, but the opacity still applies to
// them. A hidden element leaves oColour untouched.
bool QorVisCollector::Resolve(const QorGraphicAttributeSet* iAttr, QorVisRGBA& oColour) const
{
  const State& s = _stack.back();
  if (iAttr && iAttr->IsHidden()) return false;
  QorVisRGBA c = defaultColour;
  QorVisRGBA own;
  if (s.forced) c = s.colour;
  else if (iAttr && QorVisColourOf(*iAttr, own)) c = own;
  else if (s.hasColour) c = s.colour;
  if (s.highlight) c = highlightColour;
  else if (s.preselect) c = preselectColour;
  float a = s.opacity;
  if (iAttr && iAttr->IsTransparent()) a = std::min(a, float(iAttr->GetOpacity()) / 255.0f);
  c.a = a;
  oColour = c;
  return true;
}

int QorVisCollector::Width(const QorGraphicAttributeSet* iAttr) const
{
  int t = (iAttr && iAttr->GetThickness() > 0) ? iAttr->GetThickness() : _stack.back().thickness;
  // Thicknesses 0-3 draw one pixel wide, 4-5 two, 6 and above three.
  return t >= 6 ? 3 : (t >= 4 ? 2 : 1);
}

int QorVisCollector::LineType(const QorGraphicAttributeSet* iAttr) const
{
  return (iAttr && iAttr->GetLineType() > 0) ? iAttr->GetLineType() : _stack.back().lineType;
}

void QorVisCollector::World(const double p[3], double o[3]) { _stack.back().place.Apply(p, o); }

void QorVisCollector::Bound(const double p[3])
{
  double w[3];
  World(p, w);
  // One infinite or NaN coordinate would spoil the box for good, so such points are left out.
  if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2])) return;
  if (!hasBounds) {
    for (int i = 0; i < 3; ++i) bmin[i] = bmax[i] = w[i];
    hasBounds = true;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    bmin[i] = std::min(bmin[i], w[i]);
    bmax[i] = std::max(bmax[i], w[i]);
  }
}

// The colour is resolved once for the whole face, and a hidden face adds neither triangles nor
// bounds.
void QorVisCollector::Face(const Qor3DFaceGP& iFace, const QorGraphicAttributeSet* iAttr, bool iShade)
{
  QorVisRGBA c;
  if (!Resolve(iAttr, c)) return;
  const float* v = iFace.GetVertices();
  iFace.ForEachTriangle([&](int a, int b, int d) {
    Tri t;
    const int idx[3] = {a, b, d};
    for (int k = 0; k < 3; ++k) {
      // The indices are offsets into the float array, not vertex numbers: 6 reads floats 6, 7 and
      // 8, the third vertex.
      double p[3] = {v[idx[k]], v[idx[k] + 1], v[idx[k] + 2]};
      Bound(p);
      World(p, t.p[k]);
    }
    t.c = c;
    t.shade = iShade;
    tris.push_back(t);
  });
}

void QorVisCollector::Triangle(const double a[3], const double b[3], const double d[3],
                               const QorGraphicAttributeSet* iAttr, bool iShade)
{
  QorVisRGBA c;
  if (!Resolve(iAttr, c)) return;
  Tri t;
  const double* ps[3] = {a, b, d};
  for (int k = 0; k < 3; ++k) {
    Bound(ps[k]);
    World(ps[k], t.p[k]);
  }
  t.c = c;
  t.shade = iShade;
  tris.push_back(t);
}

void QorVisCollector::Segment(const double a[3], const double b[3], const QorGraphicAttributeSet* iAttr, bool iEdge)
{
  QorVisRGBA c;
  if (!Resolve(iAttr, c)) return;
  // Highlighted and preselected edges keep the full look colour. Otherwise the default 0.82
  // becomes 0.369; opacity is not changed.
  if (iEdge && !_stack.back().highlight && !_stack.back().preselect) {
    // Edges of surfaces: a darker shade of the surface colour.
    c.r *= 0.45f;
    c.g *= 0.45f;
    c.b *= 0.45f;
  }
  Seg s;
  Bound(a);
  Bound(b);
  World(a, s.a);
  World(b, s.b);
  s.c = c;
  s.width = Width(iAttr);
  s.lineType = LineType(iAttr);
  segs.push_back(s);
}

void QorVisCollector::Polyline(const std::vector<double>& iXYZ, bool iClosed, const QorGraphicAttributeSet* iAttr,
                               bool iEdge)
{
  std::size_t n = iXYZ.size() / 3;
  if (n < 2) {
    // A single point draws nothing but still counts for the bounds.
    if (n == 1) Bound(iXYZ.data());
    return;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) Segment(&iXYZ[3 * i], &iXYZ[3 * i + 3], iAttr, iEdge);
  // Closing needs three points, as with two it would draw the same segment again. Four closed
  // points give 3 + 1 segments.
  if (iClosed && n > 2) Segment(&iXYZ[3 * (n - 1)], &iXYZ[0], iAttr, iEdge);
}

void QorVisCollector::Marker(const double p[3], int iSymbol, const QorGraphicAttributeSet* iAttr)
{
  QorVisRGBA c;
  if (!Resolve(iAttr, c)) return;
  Mark m;
  Bound(p);
  World(p, m.p);
  m.symbol = iSymbol;
  m.c = c;
  marks.push_back(m);
}

void QorVisCollector::Text(const double p[3], const std::string& iText, int iAnchor, int iPixelHeight,
                           double iModelHeight, const QorGraphicAttributeSet* iAttr)
{
  QorVisRGBA c;
  if (!Resolve(iAttr, c) || iText.empty()) return;
  TextItem t;
  Bound(p);
  World(p, t.p);
  double up[3] = {0.0, iModelHeight, 0.0};
  _stack.back().place.ApplyLinear(up, t.up);
  // Only model-sized text has a known extent here. With a centred anchor (0.5, 0.5) at (100, 50),
  // width 60 and height 10, the box runs from (70, 45) to (130, 55).
  if (iPixelHeight <= 0 && iModelHeight > 0.0) {
    // The text box counts for the bounds.
    double fx, fy;
    QorVisAnchorOffsets(iAnchor, fx, fy);
    double w = QorVisTextWidth(iText, iModelHeight);
    double lo[3] = {p[0] - fx * w, p[1] - fy * iModelHeight, p[2]};
    double hi[3] = {lo[0] + w, lo[1] + iModelHeight, p[2]};
    Bound(lo);
    Bound(hi);
  }
  t.text = iText;
  t.anchor = iAnchor;
  t.pixelHeight = iPixelHeight;
  t.c = c;
  texts.push_back(std::move(t));
}

// Only the origin counts for the bounds. The direction turns and scales with the placement but is
// not shifted, while length and head are stored as given.
void QorVisCollector::Arrow(const double o[3], const double d[3], int iLength, int iHead,
                            const QorGraphicAttributeSet* iAttr)
{
  QorVisRGBA c;
  if (!Resolve(iAttr, c)) return;
  ArrowItem a;
  Bound(o);
  World(o, a.o);
  _stack.back().place.ApplyLinear(d, a.d);
  a.length = iLength;
  a.head = iHead;
  a.c = c;
  arrows.push_back(a);
}
