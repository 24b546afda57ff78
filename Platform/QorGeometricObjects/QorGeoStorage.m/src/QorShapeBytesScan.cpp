// Walk of a kernel binary shape (the format version QorWriteBody writes) before the kernel reads it.
//
// The kernel's reader sizes its arrays from counts in the buffer and trusts orientations, continuities and
// nesting. The walk follows the reader step by step and refuses the buffer when a count asks for more bytes
// than are left, an index names something not read before it, an enumerated byte is out of range, curves or
// surfaces nest deeper than kMaxNesting, or bytes are left over. What passes can be read with allocations
// bounded by a small multiple of the buffer's size. Reals nearer zero than 1e-100 are set to zero on the way.
#include "QorGeometricObjects/QorOcct.h"

#include <TopoDS_Iterator.hxx>
#include <TopoDS_TShape.hxx>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
const char kHeader[] = "\nOpen CASCADE Topology V4, (c) Open Cascade\n";
const int kMaxNesting = 16;
const double kLargest = 2e100;  // Precision::Infinite()
const double kSmallest = 1e-100;
const int kMaxLocationPairs = 64;
const int kMaxContinuity = 6;   // GeomAbs_CN
const int kMaxOrientation = 3;  // TopAbs_EXTERNAL
const int kMaxShapeType = 7;    // TopAbs_VERTEX

// Which parent types may hold a child of each type (TopAbs order: compound .. vertex).
const unsigned kParents[8] = {
    1u << 0,                                  // compound
    1u << 0,                                  // compsolid
    1u << 0 | 1u << 1,                        // solid
    1u << 0 | 1u << 2,                        // shell
    1u << 0 | 1u << 3,                        // face
    1u << 0 | 1u << 4,                        // wire
    1u << 0 | 1u << 2 | 1u << 5,              // edge
    1u << 0 | 1u << 2 | 1u << 4 | 1u << 6,    // vertex
};

// A real the reader may take: finite and within the kernel's infinity (what the kernel derives from larger
// ones overflows into values it cannot read again). Values nearer zero than kSmallest, subnormal ones
// included, are set to zero in place: their squares underflow and the kernel derives infinities from them,
// and its wire ordering never ends on subnormal parameter ranges.
template <class T> bool Plain(unsigned char* p)
{
  T v;
  std::memcpy(&v, p, sizeof v);
  int c = std::fpclassify(v);
  if (c == FP_SUBNORMAL || (c == FP_NORMAL && std::fabs(v) < static_cast<T>(kSmallest))) {
    v = 0;
    std::memcpy(p, &v, sizeof v);
    return true;
  }
  return c == FP_ZERO || (c == FP_NORMAL && std::fabs(v) <= static_cast<T>(kLargest));
}

class ShapeScan
{
public:
  ShapeScan(unsigned char* iBytes, std::size_t iCount) : _p(iBytes), _end(iBytes + iCount) {}

  bool Run()
  {
    return Text(kHeader) && Locations() && Table("Curve2ds", _curves2d, [this] { return Curve2d(0); }) &&
           Table("Curves", _curves, [this] { return Curve(0); }) && Table("Polygon3D", _polygons, [this] { return Polygon3D(); }) &&
           Table("PolygonOnTriangulations", _polygonsOnTri, [this] { return PolygonOnTriangulation(); }) &&
           Table("Surfaces", _surfaces, [this] { return Surface(0); }) &&
           Table("Triangulations", _triangulations, [this] { return Triangulation(); }) && Text("\n") && Shapes() &&
           Use(_shapes.size(), nullptr) && _p == _end;
  }

private:
  std::size_t Left() const { return static_cast<std::size_t>(_end - _p); }

  // n records of 'size' bytes each; the product is computed without overflow.
  bool Skip(std::uint64_t n, std::uint64_t size = 1)
  {
    if (size && n > Left() / size) return false;
    _p += n * size;
    return true;
  }
  bool Reals(std::uint64_t n)
  {
    if (n > Left() / 8) return false;
    for (std::uint64_t i = 0; i < n; ++i, _p += 8)
      if (!Plain<double>(_p)) return false;
    return true;
  }
  bool Byte(int& v)
  {
    if (!Left()) return false;
    v = *_p++;
    return true;
  }
  bool Int(std::int32_t& v)
  {
    if (Left() < 4) return false;
    std::memcpy(&v, _p, 4);
    _p += 4;
    return true;
  }
  bool Count(std::int32_t& v, std::int32_t min) { return Int(v) && v >= min; }
  bool Index(std::int32_t lo, std::size_t hi)
  {
    std::int32_t v = 0;
    return Int(v) && v >= lo && static_cast<std::size_t>(v) <= hi;
  }
  bool ExtChar(int& v)
  {
    if (Left() < 2) return false;
    std::uint16_t u;
    std::memcpy(&u, _p, 2);
    _p += 2;
    v = u;
    return true;
  }
  bool Text(const char* s)
  {
    std::size_t n = std::strlen(s);
    if (Left() < n || std::memcmp(_p, s, n) != 0) return false;
    _p += n;
    return true;
  }
  // "<label> <count>\n", as the writer puts it.
  bool Header(const char* label, std::size_t& oCount)
  {
    if (!Text(label) || !Text(" ")) return false;
    std::uint64_t v = 0;
    int digits = 0;
    while (Left() && *_p >= '0' && *_p <= '9' && digits < 10) {
      v = v * 10 + static_cast<unsigned>(*_p++ - '0');
      ++digits;
    }
    if (!digits || v > 0x7FFFFFFF || !Text("\n")) return false;
    oCount = static_cast<std::size_t>(v);
    return true;
  }
  template <class F> bool Table(const char* label, std::size_t& oCount, F record)
  {
    std::size_t n = 0;
    if (!Header(label, n)) return false;
    // Every record takes at least one byte: the count cannot outgrow the buffer.
    if (n > Left()) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (!record()) return false;
    oCount = n;
    return true;
  }

  bool Locations()
  {
    std::size_t n = 0;
    if (!Header("Locations", n) || n > Left()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      int type = 0;
      if (!Byte(type)) return false;
      elementary.push_back(type == 1);
      if (type == 1) {
        if (!Reals(12)) return false;
      } else if (type == 2) {
        // (index, power) pairs over elementary locations before this one, ended by a zero index. As the
        // writer puts them: some pairs, no zero power, no index twice in a row, so that the product is
        // never the identity (which the reader would leave out of its table, shifting the indices after).
        std::int32_t last = 0;
        for (int pairs = 0;; ++pairs) {
          std::int32_t l = 0, power = 0;
          if (!Int(l) || l < 0 || static_cast<std::size_t>(l) > i || pairs > kMaxLocationPairs) return false;
          if (!l) {
            if (!pairs) return false;
            break;
          }
          if (!elementary[static_cast<std::size_t>(l) - 1] || l == last || !Int(power) || !power) return false;
          last = l;
        }
      } else {
        return false;
      }
    }
    _locations = n;
    return true;
  }

  // Reals read into v (after the checks of Reals).
  bool Values(int n, double* v)
  {
    unsigned char* at = _p;
    if (!Reals(static_cast<std::uint64_t>(n))) return false;
    std::memcpy(v, at, 8 * static_cast<std::size_t>(n));
    return true;
  }
  // A direction of dim coordinates: not zero. The reader trusts the kernel's check, which its release
  // build leaves out, and would make coordinates that are not numbers.
  bool Dir(int dim, double* d)
  {
    if (!Values(dim, d)) return false;
    double n = 0;
    for (int i = 0; i < dim; ++i) n += d[i] * d[i];
    return n > 0;
  }
  bool Dir(int dim)
  {
    double d[3];
    return Dir(dim, d);
  }
  // A placement: a point, then directions of which the first two must not be parallel.
  bool Frame(int dim, int dirs)
  {
    double d[3][3] = {};
    if (!Reals(static_cast<std::uint64_t>(dim))) return false;
    for (int k = 0; k < dirs; ++k)
      if (!Dir(dim, d[k])) return false;
    double c[3] = {d[0][1] * d[1][2] - d[0][2] * d[1][1], d[0][2] * d[1][0] - d[0][0] * d[1][2],
                   d[0][0] * d[1][1] - d[0][1] * d[1][0]};
    double n0 = 0, n1 = 0, nc = 0;
    for (int i = 0; i < 3; ++i) {
      n0 += d[0][i] * d[0][i];
      n1 += d[1][i] * d[1][i];
      nc += c[i] * c[i];
    }
    return nc > 1e-12 * n0 * n1;
  }

  // Poles of 'dim' coordinates, with weights when rational, then knots with multiplicities.
  // n records of k reals each.
  bool Reals(std::uint64_t n, std::uint64_t k) { return n <= Left() / (8 * k) && Reals(n * k); }
  bool Poles(std::uint64_t n, int dim, bool rational) { return Reals(n, static_cast<std::uint64_t>(dim + (rational ? 1 : 0))); }
  bool Knots(std::uint64_t n)
  {
    if (n > Left() / 12) return false;
    for (std::uint64_t i = 0; i < n; ++i)
      if (!Reals(1) || !Skip(4)) return false;
    return true;
  }

  bool Curve2d(int depth)
  {
    int type = 0;
    if (depth > kMaxNesting || !Byte(type)) return false;
    switch (type) {
      case 1: return Reals(2) && Dir(2);                        // line: point, direction
      case 2: case 4: return Frame(2, 2) && Reals(1);           // circle, parabola: placement, radius or focal
      case 3: case 5: return Frame(2, 2) && Reals(2);           // ellipse, hyperbola
      case 6: return Bezier(2);
      case 7: return BSpline(2);
      case 8: return Reals(2) && Curve2d(depth + 1);            // trimmed
      case 9: return Reals(1) && Curve2d(depth + 1);            // offset
      default: return false;
    }
  }
  bool Curve(int depth)
  {
    int type = 0;
    if (depth > kMaxNesting || !Byte(type)) return false;
    switch (type) {
      case 1: return Reals(3) && Dir(3);
      case 2: case 4: return Frame(3, 3) && Reals(1);
      case 3: case 5: return Frame(3, 3) && Reals(2);
      case 6: return Bezier(3);
      case 7: return BSpline(3);
      case 8: return Reals(2) && Curve(depth + 1);
      case 9: return Reals(1) && Dir(3) && Curve(depth + 1);    // offset, direction
      default: return false;
    }
  }
  bool Bezier(int dim)
  {
    int rational = 0, degree = 0;
    return Byte(rational) && ExtChar(degree) && Poles(std::uint64_t(degree) + 1, dim, rational != 0);
  }
  bool BSpline(int dim)
  {
    int rational = 0, periodic = 0, degree = 0;
    std::int32_t poles = 0, knots = 0;
    return Byte(rational) && Byte(periodic) && ExtChar(degree) && Count(poles, 2) && Count(knots, 2) &&
           Poles(std::uint64_t(poles), dim, rational != 0) && Knots(std::uint64_t(knots));
  }
  bool Surface(int depth)
  {
    int type = 0;
    if (depth > kMaxNesting || !Byte(type)) return false;
    switch (type) {
      case 1: return Frame(3, 3);                               // plane: axis placement
      case 2: case 4: return Frame(3, 3) && Reals(1);           // cylinder, sphere
      case 3: case 5: return Frame(3, 3) && Reals(2);           // cone, torus
      case 6: return Dir(3) && Curve(depth + 1);                // extrusion
      case 7: return Reals(3) && Dir(3) && Curve(depth + 1);    // revolution
      case 8: {
        int ur = 0, vr = 0, ud = 0, vd = 0;
        return Byte(ur) && Byte(vr) && ExtChar(ud) && ExtChar(vd) &&
               Poles((std::uint64_t(ud) + 1) * (std::uint64_t(vd) + 1), 3, ur || vr);
      }
      case 9: {
        int ur = 0, vr = 0, up = 0, vp = 0, ud = 0, vd = 0;
        std::int32_t nu = 0, nv = 0, ku = 0, kv = 0;
        return Byte(ur) && Byte(vr) && Byte(up) && Byte(vp) && ExtChar(ud) && ExtChar(vd) && Count(nu, 2) &&
               Count(nv, 2) && Count(ku, 2) && Count(kv, 2) && Poles(std::uint64_t(nu) * std::uint64_t(nv), 3, ur || vr) &&
               Knots(std::uint64_t(ku)) && Knots(std::uint64_t(kv));
      }
      case 10: return Reals(4) && Surface(depth + 1);           // rectangular trim
      case 11: return Reals(1) && Surface(depth + 1);           // offset
      default: return false;
    }
  }

  bool Polygon3D()
  {
    std::int32_t n = 0;
    int params = 0;
    return Count(n, 1) && Byte(params) && Reals(1) && Reals(std::uint64_t(n), 3) && (!params || Reals(std::uint64_t(n), 1));
  }
  bool PolygonOnTriangulation()
  {
    std::int32_t n = 0;
    int params = 0;
    return Count(n, 1) && Skip(std::uint64_t(n), 4) && Reals(1) && Byte(params) && (!params || Reals(std::uint64_t(n), 1));
  }
  bool Triangulation()
  {
    std::int32_t nodes = 0, triangles = 0;
    int uv = 0, normals = 0;
    if (!Count(nodes, 1) || !Count(triangles, 1) || !Byte(uv) || !Byte(normals) || !Reals(1) ||
        !Reals(std::uint64_t(nodes), 3) || (uv && !Reals(std::uint64_t(nodes), 2)) || !Skip(std::uint64_t(triangles), 12))
      return false;
    if (!normals) return true;
    if (std::uint64_t(nodes) > Left() / 12) return false;
    for (std::int32_t i = 0; i < 3 * nodes; ++i, _p += 4)
      if (!Plain<float>(_p)) return false;
    return true;
  }

  bool Vertex()
  {
    if (!Reals(4)) return false; // tolerance, point
    for (;;) {
      // The reader first tries a parameter before the kind, and reads the kind first when that fails.
      unsigned char* mark = _p;
      int kind = 0;
      if (!Reals(1) || !Byte(kind)) return false;
      if (kind < 1 || kind > 3) {
        _p = mark;
        if (!Byte(kind)) return false;
        if (kind >= 1 && kind <= 3 && !Reals(1)) return false;
      }
      switch (kind) {
        case 0: return true;
        case 1: if (!Index(0, _curves)) return false; break;
        case 2: if (!Index(0, _curves2d) || !Index(1, _surfaces)) return false; break;
        case 3: if (!Reals(1) || !Index(1, _surfaces)) return false; break;
        default: return false;
      }
      if (!Index(0, _locations)) return false;
    }
  }
  bool Edge()
  {
    if (!Reals(1) || !Skip(3)) return false; // tolerance, same parameter, same range, degenerated
    for (;;) {
      int kind = 0, continuity = 0;
      if (!Byte(kind)) return false;
      switch (kind) {
        case 0: return true;
        case 1:
          if (!Index(0, _curves) || !Index(0, _locations) || !Reals(2)) return false;
          break;
        case 2:
        case 3:
          if (!Index(0, _curves2d)) return false;
          if (kind == 3 && (!Index(0, _curves2d) || !Byte(continuity) || continuity > kMaxContinuity)) return false;
          if (!Index(1, _surfaces) || !Index(0, _locations) || !Reals(2)) return false;
          break;
        case 4:
          if (!Byte(continuity) || continuity > kMaxContinuity || !Index(1, _surfaces) || !Index(0, _locations) ||
              !Index(1, _surfaces) || !Index(0, _locations))
            return false;
          break;
        case 5:
          if (!Index(1, _polygons) || !Index(0, _locations)) return false;
          break;
        case 6:
        case 7:
          if (!Index(1, _polygonsOnTri) || (kind == 7 && !Index(1, _polygonsOnTri)) || !Index(1, _triangulations) ||
              !Index(0, _locations))
            return false;
          break;
        default: return false;
      }
    }
  }
  bool Face()
  {
    int triangulated = 0;
    if (!Skip(1) || !Reals(1) || !Index(0, _surfaces) || !Index(0, _locations) || !Byte(triangulated)) return false;
    return triangulated != 2 || Index(1, _triangulations);
  }

  // A reference to one of the first iRead shapes (or the end of a list, when oEnd is given): orientation,
  // position counted from the end of the table, location. A child's type must fit its parent's.
  bool Use(std::size_t iRead, bool* oEnd, int iParent = -1)
  {
    int o = 0;
    if (!Byte(o)) return false;
    if (o == '*' && oEnd) {
      *oEnd = true;
      return true;
    }
    std::int32_t back = 0;
    if (o > kMaxOrientation || !Int(back) || back < 1) return false;
    if (static_cast<std::size_t>(back) > _table) return false;
    std::size_t at = _table - static_cast<std::size_t>(back); // 0-based position in the table
    if (at >= iRead) return false;
    if (iParent >= 0 && !(kParents[_shapes[at]] & (1u << iParent))) return false;
    return Index(0, _locations);
  }

  bool Shapes()
  {
    std::size_t n = 0;
    if (!Header("TShapes", n) || n > Left()) return false;
    _table = n;
    _shapes.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      int type = 0;
      if (!Byte(type) || type > kMaxShapeType) return false;
      bool ok = true;
      if (type == 7) ok = Vertex();
      else if (type == 6) ok = Edge();
      else if (type == 4) ok = Face();
      if (!ok || !Skip(7)) return false; // flags
      for (;;) {
        bool end = false;
        if (!Use(i, &end, type)) return false;
        if (end) break;
      }
      _shapes.push_back(static_cast<unsigned char>(type));
    }
    return true;
  }

  unsigned char* _p;
  unsigned char* _end;
  std::size_t _locations = 0, _curves2d = 0, _curves = 0, _polygons = 0, _polygonsOnTri = 0, _surfaces = 0,
              _triangulations = 0, _table = 0;
  std::vector<unsigned char> _shapes;
  std::vector<bool> elementary; // per location: a transformation, not a product
};
} // namespace

bool QorScanShapeBytes(void* ioBytes, std::size_t iCount)
{
  return ioBytes && ShapeScan(static_cast<unsigned char*>(ioBytes), iCount).Run();
}

bool QorSoundShape(const TopoDS_Shape& iShape)
{
  if (iShape.IsNull()) return false;
  std::unordered_set<const TopoDS_TShape*> seen;
  std::vector<TopoDS_Shape> todo{iShape};
  while (!todo.empty()) {
    TopoDS_Shape s = todo.back();
    todo.pop_back();
    if (!seen.insert(s.TShape().get()).second) continue;
    int parent = static_cast<int>(s.ShapeType());
    if (parent > kMaxShapeType) return false;
    // Orientations as stored, not composed: an out-of-range one is never used.
    for (TopoDS_Iterator it(s, Standard_False, Standard_False); it.More(); it.Next()) {
      const TopoDS_Shape& c = it.Value();
      int type = static_cast<int>(c.ShapeType());
      if (c.IsNull() || type > kMaxShapeType || static_cast<int>(c.Orientation()) > kMaxOrientation ||
          !(kParents[type] & (1u << parent)))
        return false;
      todo.push_back(c);
    }
  }
  return true;
}
