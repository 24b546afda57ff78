// Software rasteriser.
#include "QorVisRaster.h"
#include "QorVisFont.h"
#include "QorVisualization/QorPixelImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Turns collected primitives into pixels on the CPU. QorVisView maps a model point to a screen
// position and a depth key; QorVisRaster draws through that mapping into a float RGB frame with
// one depth per pixel. Draw sets the depth bias, then paints opaque triangles, lines, transparent
// triangles, marks, arrows and texts. That order matters because only opaque triangles write
// depth, and later items are tested against it or painted on top. SetFrame has to come before Fit,
// which places the eye along the current sight direction.
double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross3(const double a[3], const double b[3], double o[3])
{
  // The product is completed in a local array first, so o may be the same array as a or b.
  double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  o[0] = r[0];
  o[1] = r[1];
  o[2] = r[2];
}
bool Normalize3(double v[3])
{
  double l = std::sqrt(Dot3(v, v));
  // The negated comparison also catches NaN. On failure v keeps its old values and the caller has
  // to supply a direction of its own.
  if (!(l > 1e-300) || !std::isfinite(l)) return false;
  v[0] /= l;
  v[1] /= l;
  v[2] /= l;
  return true;
}
} // namespace

bool QorVisView::Project(const double p[3], double& oX, double& oY, double& oKey) const
{
  double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
  // Camera coordinates; they are true lengths only while right, up and dir stay orthonormal. z
  // grows away from the eye.
  double x = Dot3(d, right), y = Dot3(d, up), z = Dot3(d, dir);
  if (ortho) {
    oX = 0.5 * w + x * scale;
    oY = 0.5 * h - y * scale;
    // A parallel view keeps points behind the eye too, so the key may be negative.
    oKey = z;
    return std::isfinite(oX) && std::isfinite(oY);
  }
  double nearZ = 1e-6 * targetDistance;
  // Points behind the eye would come out mirrored, and those close to its plane would be divided
  // by almost zero.
  if (z <= nearZ) return false;
  oX = 0.5 * w + focal * x / z;
  oY = 0.5 * h - focal * y / z;
  // The key still grows with distance (z = 2 gives -0.5, z = 4 gives -0.25), and unlike z it
  // varies linearly across the screen, which lets FillTri and Line interpolate it directly.
  oKey = -1.0 / z;
  return std::isfinite(oX) && std::isfinite(oY);
}

double QorVisView::ModelPerPixel() const
{
  if (ortho) return scale > 0.0 ? 1.0 / scale : 1.0;
  // In a conic view the pixel size holds at the target's depth only: distance 100 and focal 500
  // give 0.2.
  return focal > 0.0 ? targetDistance / focal : 1.0;
}

void QorVisView::SetFrame(const double iSight[3], const double iUp[3])
{
  double s[3] = {iSight[0], iSight[1], iSight[2]};
  // A null sight falls back to looking down the z axis.
  if (!Normalize3(s)) s[0] = 0, s[1] = 0, s[2] = -1;
  double u[3] = {iUp[0], iUp[1], iUp[2]};
  double r[3];
  Cross3(s, u, r);
  // The cross product vanishes when up is null or parallel to the sight, so another up is tried.
  if (!Normalize3(r)) {
    double alt[3] = {0, 0, 1};
    // Within about 26 degrees of the z axis, y replaces z as the substitute, which keeps the
    // second cross product well away from zero.
    if (std::fabs(s[2]) > 0.9) alt[1] = 1, alt[2] = 0;
    Cross3(s, alt, r);
    Normalize3(r);
  }
  // Up is rebuilt from the two unit vectors, so the caller's up need be neither unit length nor
  // perpendicular to the sight.
  Cross3(r, s, u);
  for (int i = 0; i < 3; ++i) {
    dir[i] = s[i];
    right[i] = r[i];
    up[i] = u[i];
  }
}

void QorVisView::Fit(const double iMin[3], const double iMax[3], bool iHasBounds, double iViewAngleDeg, bool iSphere)
{
  double c[3] = {0, 0, 0};
  double radius = 1.0;
  if (iHasBounds) {
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
      c[i] = 0.5 * (iMin[i] + iMax[i]);
      d2 += (iMax[i] - iMin[i]) * (iMax[i] - iMin[i]);
    }
    // Half the diagonal: a box of 2 x 2 x 1 has diagonal 3 and radius 1.5.
    radius = 0.5 * std::sqrt(d2);
    // A single point has no size, so the radius follows its position: centre (1000, 0, 0) gives 1,
    // and the origin gives 0.001. A zero radius would break the divisions below.
    if (!(radius > 1e-9)) radius = std::max(1e-3, 1e-3 * std::fabs(c[0]) + 1e-3 * std::fabs(c[1]) + 1e-3 * std::fabs(c[2]));
  }
  double minSide = double(std::min(w, h));
  if (ortho && iSphere) {
    // The sphere is fitted to the shorter side: radius 10 in 800 x 600 gives 600 / 21, about 28.6
    // pixels per unit.
    scale = minSide / (2.0 * radius * 1.05);
    targetDistance = 4.0 * radius + 1.0;
  } else if (ortho) {
    // Width and height of the box as seen by the camera.
    double ex = 0.0, ey = 0.0;
    if (iHasBounds) {
      for (int k = 0; k < 8; ++k) {
        // The bits of k pick the corner: k = 5 takes the maximum x, the minimum y and the maximum
        // z.
        double p[3] = {(k & 1) ? iMax[0] : iMin[0], (k & 2) ? iMax[1] : iMin[1], (k & 4) ? iMax[2] : iMin[2]};
        double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        ex = std::max(ex, std::fabs(Dot3(d, right)));
        ey = std::max(ey, std::fabs(Dot3(d, up)));
      }
    }
    // Without bounds, or with a box that is flat along this screen axis, the radius stands in so
    // that the scale stays finite.
    if (!(ex > 1e-9)) ex = radius;
    if (!(ey > 1e-9)) ey = radius;
    scale = std::min(0.5 * w / (ex * 1.08), 0.5 * h / (ey * 1.08));
    targetDistance = 4.0 * radius + 1.0;
  } else {
    // The clamp keeps the tangent and sine below away from zero and the tangent finite.
    double half = 0.5 * std::clamp(iViewAngleDeg, 1.0, 170.0) * 3.14159265358979323846 / 180.0;
    focal = 0.5 * minSide / std::tan(half);
    // At radius / sin(half) the cone of view just touches the sphere. Radius 1 at 30 degrees gives
    // 1.05 / 0.2588, about 4.06.
    targetDistance = radius * 1.05 / std::sin(half);
  }
  for (int i = 0; i < 3; ++i) eye[i] = c[i] - dir[i] * targetDistance;
}

// Sizes below 1 are raised to 1. The buffers are sized from _w and _h, so those two must stay
// declared before them. Depth starts at infinity so that the first opaque face with a finite key
// wins its pixel.
QorVisRaster::QorVisRaster(int iWidth, int iHeight, const float iBg[3], bool iGraduated)
    : _w(std::max(1, iWidth)), _h(std::max(1, iHeight)), _rgb(std::size_t(_w) * _h * 3),
      _z(std::size_t(_w) * _h, std::numeric_limits<double>::infinity())
{
  for (int y = 0; y < _h; ++y) {
    // Runs from 1 on the first row to 0 on the last; the inner maximum avoids dividing by zero in
    // a frame one row high.
    float top = iGraduated ? 1.0f - float(y) / float(std::max(1, _h - 1)) : 0.0f;
    static const float sky[3] = {0.55f, 0.62f, 0.78f};
    for (int x = 0; x < _w; ++x) {
      float* p = &_rgb[(std::size_t(y) * _w + x) * 3];
      // The top row is 60 % sky: a white background has red 0.4 + 0.33 = 0.73 there. Without
      // graduation top is 0 and the background stays as given.
      for (int i = 0; i < 3; ++i) p[i] = iBg[i] * (1.0f - 0.6f * top) + sky[i] * 0.6f * top;
    }
  }
}

void QorVisRaster::Put(int x, int y, const QorVisRGBA& c)
{
  // TextAt relies on this test, as it passes pixels without checking them against the frame.
  if (x < 0 || y < 0 || x >= _w || y >= _h) return;
  float* p = &_rgb[(std::size_t(y) * _w + x) * 3];
  float a = std::clamp(c.a, 0.0f, 1.0f);
  p[0] = p[0] * (1.0f - a) + c.r * a;
  p[1] = p[1] * (1.0f - a) + c.g * a;
  p[2] = p[2] * (1.0f - a) + c.b * a;
}

void QorVisRaster::FillTri(const QorVisCollector::Tri& t, const QorVisView& v, bool iBlend)
{
  double X[3], Y[3], K[3];
  // One corner that does not project drops the whole triangle.
  for (int i = 0; i < 3; ++i)
    if (!v.Project(t.p[i], X[i], Y[i], K[i])) return;
  // Twice the signed area. Keeping the sign makes the weights below positive inside the triangle
  // for either winding.
  double area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (!(std::fabs(area) > 1e-12)) return;
  QorVisRGBA c = t.c;
  if (t.shade) {
    double e1[3], e2[3], n[3];
    for (int i = 0; i < 3; ++i) {
      e1[i] = t.p[1][i] - t.p[0][i];
      e2[i] = t.p[2][i] - t.p[0][i];
    }
    Cross3(e1, e2, n);
    double intensity = 1.0;
    if (Normalize3(n)) {
      // The normal faces the viewer (two-sided faces); the lights follow the camera's axis, so that a
      // plane face shades evenly under a conic camera too.
      double toward[3] = {v.dir[0], v.dir[1], v.dir[2]};
      if (!v.ortho)
        for (int i = 0; i < 3; ++i) toward[i] = (t.p[0][i] + t.p[1][i] + t.p[2][i]) / 3.0 - v.eye[i];
      // A positive product means that the normal points away from the viewer, so it is turned
      // round.
      if (Dot3(n, toward) > 0.0)
        for (double& x : n) x = -x;
      // A key light from above the viewer's left shoulder and a weaker head light.
      double light[3];
      // Being built from the camera's axes, the light turns with the view.
      for (int i = 0; i < 3; ++i) light[i] = -0.75 * v.dir[i] + 0.55 * v.up[i] - 0.35 * v.right[i];
      Normalize3(light);
      double key = std::max(0.0, Dot3(n, light));
      double head = std::max(0.0, -Dot3(n, v.dir));
      // A face square to the view has key 0.755 and head 1, which gives about 0.91. A face lit by
      // neither keeps 0.22, and a triangle without a usable normal keeps its full colour.
      intensity = std::min(1.0, 0.22 + 0.58 * key + 0.25 * head);
    }
    c.r = float(c.r * intensity);
    c.g = float(c.g * intensity);
    c.b = float(c.b * intensity);
  }
  // The box around the corners is cut to the frame, because the loop indexes _z with no further
  // test.
  int x0 = std::max(0, int(std::floor(std::min({X[0], X[1], X[2]}))));
  int x1 = std::min(_w - 1, int(std::ceil(std::max({X[0], X[1], X[2]}))));
  int y0 = std::max(0, int(std::floor(std::min({Y[0], Y[1], Y[2]}))));
  int y1 = std::min(_h - 1, int(std::ceil(std::max({Y[0], Y[1], Y[2]}))));
  if (x0 > x1 || y0 > y1) return;
  double inv = 1.0 / area;
  for (int y = y0; y <= y1; ++y) {
    double py = y + 0.5;
    for (int x = x0; x <= x1; ++x) {
      double px = x + 0.5;
      // Each weight is the area opposite its corner over the whole area: 1 at that corner and 0 on
      // the facing edge.
      double w0 = ((X[2] - X[1]) * (py - Y[1]) - (Y[2] - Y[1]) * (px - X[1])) * inv;
      double w1 = ((X[0] - X[2]) * (py - Y[2]) - (Y[0] - Y[2]) * (px - X[2])) * inv;
      double w2 = 1.0 - w0 - w1;
      // The small tolerance lets both neighbours claim a pixel centre on their shared edge, so
      // rounding opens no crack between them.
      if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
      double k = w0 * K[0] + w1 * K[1] + w2 * K[2];
      std::size_t i = std::size_t(y) * _w + x;
      // At equal depth the face drawn first stays; a NaN key fails the test as well.
      if (!(k < _z[i])) continue;
      if (!iBlend) {
        _z[i] = k;
        QorVisRGBA opaque = c;
        opaque.a = 1.0f;
        Put(x, y, opaque);
      } else {
        // Depth stays untouched here, so a nearer transparent face does not hide others behind it
        // from the depth test.
        Put(x, y, c);
      }
    }
  }
}

void QorVisRaster::Dot(int x, int y, double k, const QorVisRGBA& c, int width, bool iDepthTest)
{
  // Even widths extend one pixel further right and down: width 3 covers -1 to 1, width 4 covers -1
  // to 2.
  int lo = -(width - 1) / 2, hi = width / 2;
  for (int dy = lo; dy <= hi; ++dy)
    for (int dx = lo; dx <= hi; ++dx) {
      int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= _w || py >= _h) continue;
      // The bias lets a line that lies in a face, such as its edge, win against that face's own
      // depth.
      if (iDepthTest && !(k <= _z[std::size_t(py) * _w + px] + _bias)) continue;
      Put(px, py, c);
    }
}

// Cuts the line to the frame, then places one Dot per pixel step along the longer axis, with the
// key interpolated between the ends.
void QorVisRaster::Line(double x0, double y0, double k0, double x1, double y1, double k1, const QorVisRGBA& c,
                        int width, int lineType, bool iDepthTest)
{
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Clip to a margin around the frame (Liang-Barsky) so that long lines step only where they can show.
  double t0 = 0.0, t1 = 1.0;
  double dx = x1 - x0, dy = y1 - y0;
  const double lo[2] = {-double(width) - 2.0, -double(width) - 2.0};
  const double hi[2] = {double(_w) + width + 2.0, double(_h) + width + 2.0};
  const double p0[2] = {x0, y0}, dp[2] = {dx, dy};
  for (int a = 0; a < 2; ++a) {
    if (std::fabs(dp[a]) < 1e-12) {
      // A line parallel to this pair of borders is either wholly between them or not seen.
      if (p0[a] < lo[a] || p0[a] > hi[a]) return;
      continue;
    }
    // Parameters where the line crosses the two borders. With width 1 in a frame 100 wide the
    // borders are -3 and 103, so x from -53 to 147 is kept between t = 0.25 and 0.78.
    double ta = (lo[a] - p0[a]) / dp[a], tb = (hi[a] - p0[a]) / dp[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return;
  }
  double dk = k1 - k0;
  double cx0 = x0 + t0 * dx, cy0 = y0 + t0 * dy, ck0 = k0 + t0 * dk;
  // The dash pattern keeps its phase from the line's start.
  int phase = int(std::floor(t0 * std::max(std::fabs(dx), std::fabs(dy))));
  x0 = cx0;
  y0 = cy0;
  k0 = ck0;
  // The start has already moved to t0, so the deltas shrink to the part that is kept.
  dx *= (t1 - t0);
  dy *= (t1 - t0);
  k1 = k0 + dk * (t1 - t0);
  double len = std::max(std::fabs(dx), std::fabs(dy));
  // At least one step, so that a line of no length still leaves a dot and t is not divided by
  // zero.
  int n = std::max(1, int(std::ceil(len)));
  for (int i = 0; i <= n; ++i) {
    bool on = true;
    int step = i + phase;
    switch (lineType) {
    case 2: on = (step % 4) < 2; break;                     // dotted
    case 3: on = (step % 10) < 6; break;                    // dashed
    // In each 16 steps: 8 on, 3 off, 2 on, 3 off.
    case 4: { int m = step % 16; on = m < 8 || (m >= 11 && m < 13); break; } // dash-dot
    default: break;
    }
    if (!on) continue;
    double t = double(i) / n;
    Dot(int(std::floor(x0 + t * dx)), int(std::floor(y0 + t * dy)), k0 + t * (k1 - k0), c, width, iDepthTest);
  }
}

// Symbols have a fixed size in pixels, and the centre's key serves for the whole symbol while each
// pixel is tested on its own.
void QorVisRaster::MarkAt(double x, double y, double k, int symbol, const QorVisRGBA& c)
{
  int cx = int(std::floor(x)), cy = int(std::floor(y));
  const int r = 3;
  auto depthOk = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= _w || py >= _h) return false;
    // Ten times the bias of lines, so that faces passing close to the point cut less out of the
    // symbol.
    return k <= _z[std::size_t(py) * _w + px] + 10.0 * _bias;
  };
  auto put = [&](int px, int py) {
    if (depthOk(px, py)) Put(px, py, c);
  };
  switch (symbol) {
  case 2: // x-cross
    for (int i = -r; i <= r; ++i) put(cx + i, cy + i), put(cx + i, cy - i);
    break;
  case 3: // filled square
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i) put(cx + i, cy + j);
    break;
  case 4: // square
    for (int i = -r; i <= r; ++i) put(cx + i, cy - r), put(cx + i, cy + r), put(cx - r, cy + i), put(cx + r, cy + i);
    break;
  case 5: // dot
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) put(cx + i, cy + j);
    break;
  case 7: // circle
  case 26: // filled circle
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i) {
        int d2 = i * i + j * j;
        // With r = 3 the ring keeps squared distances from 5 to 10: offset (3, 1) is in, (3, 2) is
        // out.
        if (symbol == 26 ? d2 <= r * r + 1 : (d2 >= (r - 1) * (r - 1) + 1 && d2 <= r * r + 1)) put(cx + i, cy + j);
      }
    break;
  default: // cross
    for (int i = -r; i <= r; ++i) put(cx + i, cy), put(cx, cy + i);
    break;
  }
}

// Text is painted without a depth test, so faces in front do not hide it.
void QorVisRaster::TextAt(const QorVisCollector::TextItem& t, const QorVisView& v)
{
  double sx, sy, k;
  if (!v.Project(t.p, sx, sy, k)) return;
  double hpx = t.pixelHeight;
  if (hpx <= 0.0) {
    // Without a height in pixels, up spans one text height in the model, and its projected length
    // gives the size on screen.
    double q[3] = {t.p[0] + t.up[0], t.p[1] + t.up[1], t.p[2] + t.up[2]};
    double qx, qy, qk;
    if (!v.Project(q, qx, qy, qk)) return;
    hpx = std::hypot(qx - sx, qy - sy);
  }
  if (hpx < 3.0 || hpx > 4.0 * (_w + _h)) return; // unreadable, or absurdly large
  std::vector<int> codes = QorVisFontCodes(t.text);
  double cell = hpx / QorVisFontRows;
  // One cell is taken off at the end. An empty text makes the width negative, but the loop then
  // draws nothing.
  double wpx = cell * (QorVisFontAdvance * double(codes.size()) - 1.0);
  double fx, fy;
  QorVisAnchorOffsets(t.anchor, fx, fy);
  double left = sx - fx * wpx;
  // Screen y points down: fy = 0 puts the bottom of the text at the point, fy = 1 its top.
  double top = sy + fy * hpx - hpx;
  for (std::size_t n = 0; n < codes.size(); ++n) {
    const unsigned char* g = QorVisGlyph(codes[n]);
    for (int r = 0; r < QorVisFontRows; ++r)
      for (int col = 0; col < QorVisFontColumns; ++col) {
        // Bit 0x10 is the leftmost column of a glyph row.
        if (!(g[r] & (0x10 >> col))) continue;
        double gx = left + (double(n) * QorVisFontAdvance + col) * cell;
        double gy = top + r * cell;
        // A cell ends on the pixel where the next begins: cells of 1.5 from 0 cover pixel 0, then
        // 1 and 2. Cells smaller than a pixel still paint one.
        int ix0 = int(std::floor(gx)), ix1 = std::max(ix0 + 1, int(std::floor(gx + cell)));
        int iy0 = int(std::floor(gy)), iy1 = std::max(iy0 + 1, int(std::floor(gy + cell)));
        for (int y = iy0; y < iy1; ++y)
          for (int x = ix0; x < ix1; ++x) Put(x, y, t.c);
      }
  }
}

void QorVisRaster::ArrowAt(const QorVisCollector::ArrowItem& a, const QorVisView& v)
{
  double ox, oy, ok;
  if (!v.Project(a.o, ox, oy, ok)) return;
  double d[3] = {a.d[0], a.d[1], a.d[2]};
  if (!Normalize3(d)) {
    MarkAt(ox, oy, ok, 1, a.c);
    return;
  }
  // This point about ten pixels away only yields the direction on screen; the drawn length comes
  // from a.length.
  double step = v.ModelPerPixel() * 10.0;
  double q[3] = {a.o[0] + d[0] * step, a.o[1] + d[1] * step, a.o[2] + d[2] * step};
  double qx, qy, qk;
  if (!v.Project(q, qx, qy, qk)) return;
  double sx = qx - ox, sy = qy - oy;
  double l = std::hypot(sx, sy);
  if (!(l > 1e-6)) {
    MarkAt(ox, oy, ok, 7, a.c); // pointing at the viewer
    return;
  }
  sx /= l;
  sy /= l;
  double len = std::max(1, a.length);
  double tx = ox + sx * len, ty = oy + sy * len;
  // No depth test is asked for, so the keys are plain zeros and the arrow shows over faces.
  Line(ox, oy, 0, tx, ty, 0, a.c, 1, 0, false);
  double head = std::max(6.0, 3.0 * a.head);
  const double ca = std::cos(0.45), sa = std::sin(0.45);
  for (int side = -1; side <= 1; side += 2) {
    // The reversed shaft direction turned by 0.45 radians, about 26 degrees, to either side.
    double bx = -sx * ca + side * (-sy) * sa, by = -sy * ca + side * sx * sa;
    Line(tx, ty, 0, tx + bx * head, ty + by * head, 0, a.c, 1, 0, false);
  }
}

void QorVisRaster::Draw(const QorVisCollector& iScene, const QorVisView& iView)
{
  // Depth bias of lines and marks over faces: a small part of the depth range of the faces.
  double kmin = std::numeric_limits<double>::infinity(), kmax = -kmin;
  for (const auto& t : iScene.tris)
    for (int i = 0; i < 3; ++i) {
      double x, y, k;
      if (iView.Project(t.p[i], x, y, k)) {
        kmin = std::min(kmin, k);
        kmax = std::max(kmax, k);
      }
    }
  // Keys from 10 to 60 give a bias of 0.1. Without faces, or with all of them at one depth, a tiny
  // fixed value is used.
  _bias = (kmax > kmin) ? (kmax - kmin) * 2e-3 : 1e-9;
  if (!iView.ortho && kmax > kmin) _bias = std::max(_bias, 1e-12);

  std::vector<const QorVisCollector::Tri*> blended;
  for (const auto& t : iScene.tris) {
    if (t.c.a < 0.999f) blended.push_back(&t);
    else FillTri(t, iView, false);
  }
  for (const auto& s : iScene.segs) {
    double x0, y0, k0, x1, y1, k1;
    if (!iView.Project(s.a, x0, y0, k0) || !iView.Project(s.b, x1, y1, k1)) continue;
    Line(x0, y0, k0, x1, y1, k1, s.c, s.width, s.lineType, true);
  }
  // Transparent faces last, the farthest first.
  auto meanKey = [&](const QorVisCollector::Tri* t) {
    // The sum orders triangles just as the mean would. The 0 for a corner that fails is harmless,
    // since FillTri drops that triangle.
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      double x, y, k;
      sum += iView.Project(t->p[i], x, y, k) ? k : 0.0;
    }
    return sum;
  };
  std::vector<std::pair<double, const QorVisCollector::Tri*>> order;
  order.reserve(blended.size());
  for (auto* t : blended) order.emplace_back(meanKey(t), t);
  // A larger key is farther, hence the descending order; the stable sort keeps the collected order
  // among equals.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& o : order) FillTri(*o.second, iView, true);
  for (const auto& m : iScene.marks) {
    double x, y, k;
    if (iView.Project(m.p, x, y, k)) MarkAt(x, y, k, m.symbol, m.c);
  }
  for (const auto& a : iScene.arrows) ArrowAt(a, iView);
  for (const auto& t : iScene.texts) TextAt(t, iView);
}

QorPixelImage* QorVisRaster::MakeImage() const
{
  auto* img = new QorPixelImage(_w, _h);
  unsigned char* px = img->GetPixels();
  // Values are copied in the frame's own order, three per pixel from the top row, and rounded: 0.5
  // becomes 128.
  for (std::size_t i = 0; i < _rgb.size(); ++i) px[i] = (unsigned char)std::lround(std::clamp(_rgb[i], 0.0f, 1.0f) * 255.0f);
  return img;
}
