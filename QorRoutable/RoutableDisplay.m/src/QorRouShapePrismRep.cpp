// Extruded section representation with levels of detail.
#include "QorRouShapePrismRep.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorMathematics/QorMathLine.h"
#include "QorVisualization/QorVisAccuracy.h"

#include <algorithm>
#include <cmath>

// Builds the display geometry of a section extruded along a vector, for each level of detail:
// level 0 as exact faces and edges, higher levels merged into a single face. The level count is
// set first, then the sags, then Create runs; it takes 2D points from CreateSection, places them
// through ExtrudeVertices and passes them to CreateFaces. Each extruded vertex array holds one
// block of points per end, used by the caps, then one row of slots per end, used by the sides.
// Index lists hold float offsets, three times the point index.
QOR_IMPLEMENT_CLASS_NOCREATE(QorRouShapePrismRep, QorSurfacicRep, QorKindClass, "QorNull", "QorRoutable")

namespace {
// Shared empty array for the getters, which return references and so need an object that outlives
// the call.
const std::vector<float> noFloats;

// Takes a point index, not the float offset kept in the index lists: point 4 starts at float 12.
// The range is not checked.
QorMathVector VertexAt(const std::vector<float>& iV, int iIndex)
{
  return QorMathVector(iV[3 * iIndex], iV[3 * iIndex + 1], iV[3 * iIndex + 2]);
}

void Put(std::vector<float>& ioV, int iIndex, const QorMathVector& iP)
{
  ioV[3 * iIndex] = float(iP.GetX());
  ioV[3 * iIndex + 1] = float(iP.GetY());
  ioV[3 * iIndex + 2] = float(iP.GetZ());
}

QorMathVector Unit(const QorMathVector& iV)
{
  QorMathVector u = iV;
  u.Normalize();
  return u;
}

// Each call allocates a new set, so no two faces share one. A nonzero iVolume sets both 0x10 and
// 0x20 in the first word; zero clears 0x10 and sets 0x20.
QorGraphicAttributeSet* FaceAttributes(int iVolume)
{
  auto* a = new QorGraphicAttributeSet(0xff014000u, 255u);
  a->SetColorRGBA(0, 200, 230, 255);
  unsigned int w = a->GetFirstWord();
  if (iVolume) w |= 0x30u;
  else w = (w & ~0x10u) | 0x20u;
  a->SetFirstWord(w);
  return a;
}

// Vertex and normal sizes are passed in floats, but triangles as a count: 12 entries in iTri give
// 4. Faces of one level are given the same two arrays and differ only in their index lists.
Qor3DFaceGP* MakeFace(const std::vector<float>& iV, const std::vector<float>& iN, const std::vector<int>& iTri,
                      const std::vector<int>& iStrips, const std::vector<int>& iStripLengths,
                      const std::vector<int>& iFans, const std::vector<int>& iFanLengths)
{
  return new Qor3DFaceGP(iV.data(), int(iV.size()), iN.data(), int(iN.size()), iTri.data(), int(iTri.size() / 3),
                         iStrips.data(), int(iStripLengths.size()), iStripLengths.data(), iFans.data(),
                         int(iFanLengths.size()), iFanLengths.data(), nullptr, 3, 0);
}
}  // namespace

// _flat is settled here from the extrusion length and later decides between one block of points
// and two. _sags starts with the exact level alone, at 0.
QorRouShapePrismRep::QorRouShapePrismRep(double iOffsetU, double iOffsetV, const QorMathPlane& iSectionPlane,
                                         const QorMathVector& iExtrusion, double iReserved,
                                         const QorMathPlane& iEndPlane, const QorMathPlane& iStartPlane,
                                         unsigned char iCapAtStart, unsigned char iCapAtEnd)
    : _offset{iOffsetU, iOffsetV}, _reserved(iReserved), _sectionPlane(iSectionPlane), _extrusion(iExtrusion),
      _flat(iExtrusion.Norm() <= QorMathLengthTolerance ? 1 : 0), _endPlane(iEndPlane), _startPlane(iStartPlane),
      _capStart(iCapAtStart ? 1 : 0), _capEnd(iCapAtEnd ? 1 : 0), _sags(1, 0.0)
{
  // A flat section is drawn as a single start cap, whatever cap flags the caller passed.
  if (_flat) {
    _capStart = 1;
    _capEnd = 0;
  }
}

QorRouShapePrismRep::~QorRouShapePrismRep() {}

double QorRouShapePrismRep::GetLODsag(int iLevel) const
{
  return iLevel >= 0 && iLevel < int(_sags.size()) ? _sags[size_t(iLevel)] : 0.0;
}

// A level that is out of range, or that Create skipped, gives an empty array. Create refills the
// arrays, so a reference should not be kept across another call to it.
const std::vector<float>& QorRouShapePrismRep::GetVertexArray(int iLevel) const
{
  return iLevel >= 0 && iLevel < int(_vertices.size()) ? _vertices[size_t(iLevel)] : noFloats;
}

const std::vector<float>& QorRouShapePrismRep::GetNormalArray(int iLevel) const
{
  return iLevel >= 0 && iLevel < int(_normals.size()) ? _normals[size_t(iLevel)] : noFloats;
}

// The exact level is not counted in iCount: 3 gives 4 levels, and zero or less gives 2. All sags
// go back to 0, so SetLODsag has to come after this call.
void QorRouShapePrismRep::SetNumberOfLOD(int iCount)
{
  _levels = iCount <= 0 ? 2 : iCount + 1;
  _sags.assign(size_t(_levels), 0.0);
}

// Level 0 keeps its sag of 0; a request for it, or for a level beyond the count, is ignored.
void QorRouShapePrismRep::SetLODsag(int iLevel, double iSag)
{
  if (iLevel > 0 && iLevel < _levels) _sags[size_t(iLevel)] = iSag;
}

int QorRouShapePrismRep::ComputeDiscretisationAngle(double iRadius, double iAngle, double iFactor)
{
  // The fixed accuracy is a length, the proportional one a percentage of the radius: 1 with factor
  // 1 and radius 10 gives a sag of 0.1.
  double sag = QorGet3DAccuracyMode() ? double(QorGet3DFixedAccuracy()) * iFactor
                                      : double(QorGet3DProportionnalAccuracy()) * iFactor * iRadius * 0.01;
  // Written as a negation so that a NaN sag also ends here, with the two points that Usable
  // requires of an edge.
  if (!(sag < iRadius)) return 2;
  double step = 2.0 * std::acos((iRadius - sag) / iRadius);
  // A sag of 0 gives step 0 and a negative one gives NaN from acos; both return 2, as does an arc
  // shorter than one step.
  if (!(step > 0.0) || step > iAngle) return 2;
  double count = iAngle / step;
  // A sag far below the radius would ask for more points than a display can use.
  if (count > 1.0e6) count = 1.0e6;
  return int(count) + 1;
}

namespace {
// A section is usable when its counts agree: every edge has at least 2 points, the point count matches
// the edges, and every coordinate is finite.
bool Usable(const QorRouShapePrismRep::Section& s)
{
  if (s.contours <= 0 || int(s.edgesPerContour.size()) != s.contours || int(s.closed.size()) != s.contours)
    return false;
  if (s.edges <= 0 || int(s.pointsPerEdge.size()) != s.edges || int(s.uv.size()) != 2 * s.points) return false;
  int edge = 0, points = 0;
  for (int k = 0; k < s.contours; ++k) {
    int ne = s.edgesPerContour[size_t(k)];
    if (ne <= 0 || edge + ne > s.edges) return false;
    for (int e = 0; e < ne; ++e) {
      int pe = s.pointsPerEdge[size_t(edge + e)];
      if (pe < 2) return false;
      // Consecutive edges share their joint, and a closed contour also shares its last point with
      // its first. Four 2-point edges in a closed contour give 2 + 1 + 1 + 1 - 1 = 4 points.
      points += (e == 0 ? pe : pe - 1);
    }
    if (s.closed[size_t(k)]) --points;
    edge += ne;
  }
  if (edge != s.edges || points != s.points) return false;
  for (double d : s.uv)
    if (!std::isfinite(d)) return false;
  return true;
}
}  // namespace

void QorRouShapePrismRep::Create()
{
  // The outer vectors get their final size before any face takes a pointer into them, so building
  // a later level does not move the arrays of an earlier one.
  _vertices.assign(size_t(_levels), std::vector<float>());
  _normals.assign(size_t(_levels), std::vector<float>());
  for (int l = 0; l < _levels; ++l) {
    Section s = CreateSection(l);
    // An unusable section leaves this level empty; the other levels are still built.
    if (!Usable(s)) continue;
    for (int i = 0; i < s.points; ++i) {
      s.uv[size_t(2 * i)] -= _offset[0];
      s.uv[size_t(2 * i + 1)] -= _offset[1];
    }
    int slots = 0;
    for (int pe : s.pointsPerEdge) slots += pe;
    // Extruded objects keep a start and an end block whatever caps they draw.
    int blocks = _flat ? 1 : 2;
    // Slots count both ends of each edge, so joints appear twice. An extruded closed square has 4
    // points and 8 slots, hence 3 * 2 * (8 + 4 + 1) = 78 floats.
    size_t floats = size_t(3 * blocks * (slots + s.points + 1));
    _vertices[size_t(l)].assign(floats, 0.0f);
    _normals[size_t(l)].assign(floats, 0.0f);
    // Vertices come first because CreateFaces computes the side normals from them.
    ExtrudeVertices(l, s, blocks, slots);
    CreateFaces(l, s, blocks, slots);
    if (l == 0) {
      _edgesPerContour = s.edgesPerContour;
      _closed = s.closed;
      _edgeCount = s.edges;
      double radius = 0.0;
      QorMathPointf centre;
      ComputeBoundingSphere(_flat, s.points, radius, centre);
      SetBoundingElement(Qor3DBoundingSphere(centre, float(radius), 0.0f));
    }
  }
  SetEditMode(0);
}

// For an extruded section, writes each point at both ends, once in a point block and once in a
// slot row. Joints get a second slot so that the two edges meeting there can carry different
// normals: a closed square fills its slots with points 0 1, 1 2, 2 3, 3 0.
void QorRouShapePrismRep::ExtrudeVertices(int iLevel, const Section& iSection, int iBlocks, int iSlots)
{
  std::vector<float>& v = _vertices[size_t(iLevel)];
  const int n = iSection.points;
  auto point = [&](int i) {
    QorMathPoint p = _sectionPlane.EvalPoint(iSection.uv[size_t(2 * i)], iSection.uv[size_t(2 * i + 1)]);
    return QorMathVector(p.GetX(), p.GetY(), p.GetZ());
  };
  if (_flat) {
    for (int i = 0; i < n; ++i) Put(v, i, point(i));
    return;
  }
  auto row = [&](int r, int j) { return iBlocks * n + r * iSlots + j; };
  // Slides a point along the extrusion onto a plane, which allows oblique ends. Without a single
  // intersection the start keeps the section point and the end takes that point plus the
  // extrusion.
  auto clip = [&](const QorMathVector& p, const QorMathPlane& plane, const QorMathVector& fallback) {
    QorMathLine line(QorMathPoint(p.GetX(), p.GetY(), p.GetZ()), _extrusion);
    double u, w, t;
    if (plane.Intersect(line, u, w, t) == 1) {
      QorMathPoint q = line.EvalPoint(t);
      return QorMathVector(q.GetX(), q.GetY(), q.GetZ());
    }
    return fallback;
  };
  int slot = 0, pointIndex = 0, edge = 0;
  auto copySlot = [&](int from) {
    for (int r = 0; r < iBlocks; ++r) Put(v, row(r, slot), VertexAt(v, row(r, from)));
    ++slot;
  };
  for (int k = 0; k < iSection.contours; ++k) {
    const int first = slot;
    const int ne = iSection.edgesPerContour[size_t(k)];
    const bool closed = iSection.closed[size_t(k)] != 0;
    for (int e = 0; e < ne; ++e, ++edge) {
      const int pe = iSection.pointsPerEdge[size_t(edge)];
      // Points already placed by copySlot are skipped at the start of later edges, and the closing
      // point of a closed contour is left to the copy after the loop.
      const int from = e == 0 ? 0 : 1;
      const int to = (closed && e == ne - 1) ? pe - 1 : pe;
      for (int j = from; j < to; ++j, ++pointIndex, ++slot) {
        QorMathVector p = point(pointIndex);
        QorMathVector q = clip(p, _startPlane, p);
        QorMathVector r = clip(p, _endPlane, p + _extrusion);
        Put(v, pointIndex, q);
        Put(v, (iBlocks - 1) * n + pointIndex, r);
        Put(v, row(0, slot), q);
        Put(v, row(iBlocks - 1, slot), r);
      }
      // Opens the next edge with a copy of the joint. pointIndex stays put, since the section
      // stores that point once.
      if (e < ne - 1) copySlot(slot - 1);
    }
    if (closed) copySlot(first);
  }
}

// A two-point edge gives a flat quad, so one normal serves all four corners. The cross product
// follows the strip's first triangle a0, a1, b0, which keeps winding and normal in agreement.
void QorRouShapePrismRep::AddSidePlanarFace(std::vector<float>& ioNormals, const std::vector<float>& iV, int iRow0,
                                            int iRow1, int iSlot, std::vector<int>& oStrip) const
{
  int a0 = iRow0 + iSlot, a1 = iRow1 + iSlot, b0 = iRow0 + iSlot + 1, b1 = iRow1 + iSlot + 1;
  oStrip = {3 * a0, 3 * a1, 3 * b0, 3 * b1};
  QorMathVector normal =
      Unit((VertexAt(iV, a1) - VertexAt(iV, a0)).Cross(VertexAt(iV, b0) - VertexAt(iV, a0)));
  for (int i : {a0, a1, b0, b1}) Put(ioNormals, i, normal);
}

// Each normal is perpendicular to the extrusion and to the chord between the slot's two
// neighbours, which smooths the shading between facets. The strip starts on iRow1, unlike the
// planar one, to match the operand order of this cross product; change both together.
void QorRouShapePrismRep::AddSideNonPlanarFace(std::vector<float>& ioNormals, const std::vector<float>& iV,
                                               int iRow0, int iRow1, int iFirst, int iCount, int iPrevious,
                                               int iNext, std::vector<int>& oStrip) const
{
  oStrip.clear();
  for (int j = iFirst; j < iFirst + iCount; ++j) {
    oStrip.push_back(3 * (iRow1 + j));
    oStrip.push_back(3 * (iRow0 + j));
    int prev = j == iFirst ? iPrevious : j - 1;
    int next = j == iFirst + iCount - 1 ? iNext : j + 1;
    QorMathVector normal = Unit((VertexAt(iV, iRow0 + next) - VertexAt(iV, iRow0 + prev))
                                    .Cross(VertexAt(iV, iRow1 + prev) - VertexAt(iV, iRow0 + prev)));
    Put(ioNormals, iRow0 + j, normal);
    Put(ioNormals, iRow1 + j, normal);
  }
}

// Joins the same slot in each row. With 2 blocks, 4 points and 8 slots, slot 2 gives offsets 30
// and 54.
Qor3DEdgeGP* QorRouShapePrismRep::CreateExtrusionEdge(const Qor3DFaceGP* iFace, int iBlocks, int iPoints,
                                                      int iSlots, int iSlot) const
{
  std::vector<int> idx;
  for (int r = 0; r < iBlocks; ++r) idx.push_back(3 * (iBlocks * iPoints + iSlot + r * iSlots));
  return new Qor3DEdgeGP(iFace, nullptr, idx.data(), int(idx.size()));
}

namespace {
// Reverses the winding so that the copy faces the other way, and moves offsets by iShift floats.
// Triangles swap their last two corners, strips swap each pair (0 1 2 3 becomes 1 0 3 2), and fans
// keep the centre and reverse the rim (0 1 2 3 becomes 0 3 2 1).
void AppendReversed(QorRouShapePrismRep::CapLists& ioTo, const QorRouShapePrismRep::CapLists& iFrom, int iShift)
{
  for (size_t i = 0; i + 2 < iFrom.triangles.size(); i += 3) {
    ioTo.triangles.push_back(iFrom.triangles[i] + iShift);
    ioTo.triangles.push_back(iFrom.triangles[i + 2] + iShift);
    ioTo.triangles.push_back(iFrom.triangles[i + 1] + iShift);
  }
  size_t at = 0;
  for (int len : iFrom.stripLengths) {
    for (int k = 0; k < len; k += 2) {
      if (k + 1 < len) {
        ioTo.strips.push_back(iFrom.strips[at + size_t(k) + 1] + iShift);
        ioTo.strips.push_back(iFrom.strips[at + size_t(k)] + iShift);
      } else {
        // An odd strip ends with an unpaired point, which keeps its place: 0 1 2 becomes 1 0 2.
        ioTo.strips.push_back(iFrom.strips[at + size_t(k)] + iShift);
      }
    }
    ioTo.stripLengths.push_back(len);
    at += size_t(len);
  }
  at = 0;
  for (int len : iFrom.fanLengths) {
    if (len > 0) ioTo.fans.push_back(iFrom.fans[at] + iShift);
    for (int k = len - 1; k >= 1; --k) ioTo.fans.push_back(iFrom.fans[at + size_t(k)] + iShift);
    ioTo.fanLengths.push_back(len);
    at += size_t(len);
  }
}

// Offsets need no adjustment because both lists address the same level's arrays.
void Append(QorRouShapePrismRep::CapLists& ioTo, const QorRouShapePrismRep::CapLists& iFrom)
{
  ioTo.triangles.insert(ioTo.triangles.end(), iFrom.triangles.begin(), iFrom.triangles.end());
  ioTo.strips.insert(ioTo.strips.end(), iFrom.strips.begin(), iFrom.strips.end());
  ioTo.stripLengths.insert(ioTo.stripLengths.end(), iFrom.stripLengths.begin(), iFrom.stripLengths.end());
  ioTo.fans.insert(ioTo.fans.end(), iFrom.fans.begin(), iFrom.fans.end());
  ioTo.fanLengths.insert(ioTo.fanLengths.end(), iFrom.fanLengths.begin(), iFrom.fanLengths.end());
}

// Cap lists are usable when every offset lies in block 0 and the lengths match the lists.
bool CapListsFit(const QorRouShapePrismRep::CapLists& c, int iPoints)
{
  // With 4 points the accepted offsets are 0, 3, 6 and 9.
  auto inBlock = [&](int o) { return o >= 0 && o % 3 == 0 && o / 3 < iPoints; };
  if (c.triangles.size() % 3) return false;
  for (int o : c.triangles)
    if (!inBlock(o)) return false;
  size_t total = 0;
  for (int len : c.stripLengths) total += size_t(std::max(len, 0));
  if (total != c.strips.size()) return false;
  total = 0;
  for (int len : c.fanLengths) total += size_t(std::max(len, 0));
  if (total != c.fans.size()) return false;
  for (int o : c.strips)
    if (!inBlock(o)) return false;
  for (int o : c.fans)
    if (!inBlock(o)) return false;
  return true;
}
}  // namespace

void QorRouShapePrismRep::CreateFaces(int iLevel, const Section& iSection, int iBlocks, int iSlots)
{
  std::vector<float>& v = _vertices[size_t(iLevel)];
  std::vector<float>& nrm = _normals[size_t(iLevel)];
  const int n = iSection.points;
  const int c = iBlocks;

  CapLists cap;
  if (_capStart || _capEnd) cap = TriangulateSection(iLevel, iSection);
  // Cap lists that do not fit are dropped whole, and the sides are still built.
  if (!CapListsFit(cap, n)) cap = CapLists();
  const int hasCap = cap.Empty() ? 0 : 1;
  // Needs usable cap lists and both flags, so a flat section, whose _capEnd is 0, never counts as
  // a volume.
  const int volume = hasCap && _capStart && _capEnd;

  if (hasCap) {
    QorMathVector normal = _sectionPlane.GetNormal().GetVector();
    if (IsAKindOf("QorRouRoundSectionRep")) normal = -normal;
    // The last block takes the opposite normal to the first. With one block, block 0 is also the
    // last, so a flat section takes -normal.
    for (int b = 0; b < c; ++b)
      for (int i = 0; i < n; ++i) Put(nrm, b * n + i, b == c - 1 ? -normal : normal);
  }
  CapLists endCap;
  // The end cap reuses the start triangulation, shifted to the last block: 12 floats for 4 points.
  if (hasCap && !_flat) AppendReversed(endCap, cap, 3 * (c - 1) * n);

  // Side faces: one strip per contour edge.
  std::vector<std::vector<int>> sideStrips;
  std::vector<int> sideFirstSlot;
  if (!_flat) {
    int edge = 0, contourFirst = 0;
    const int row0 = c * n, row1 = c * n + (c - 1) * iSlots;
    for (int k = 0; k < iSection.contours; ++k) {
      const int ne = iSection.edgesPerContour[size_t(k)];
      const bool closed = iSection.closed[size_t(k)] != 0;
      int contourSlots = 0;
      for (int e = 0; e < ne; ++e) contourSlots += iSection.pointsPerEdge[size_t(edge + e)];
      int s = contourFirst;
      for (int e = 0; e < ne; ++e, ++edge) {
        const int pe = iSection.pointsPerEdge[size_t(edge)];
        std::vector<int> strip;
        if (pe == 2) {
          AddSidePlanarFace(nrm, v, row0, row1, s, strip);
        } else {
          // Neighbouring slots across a joint hold the same point, so the search steps over the
          // duplicate. With 3 slots per edge and s = 3, slot 2 repeats slot 3 and prev is 1; slot
          // 6 repeats slot 5 and next is 7. An open end uses its own slot, giving a one-sided
          // chord.
          int prev, next;
          if (e > 0) prev = s - 2;
          else if (closed) prev = contourFirst + contourSlots - 2;
          else prev = s;
          if (e < ne - 1) next = s + pe + 1;
          else if (closed) next = contourFirst + 1;
          else next = s + pe - 1;
          AddSideNonPlanarFace(nrm, v, row0, row1, s, pe, prev, next, strip);
        }
        sideStrips.push_back(std::move(strip));
        sideFirstSlot.push_back(s);
        s += pe;
      }
      contourFirst += contourSlots;
    }
  }

  // A reduced level becomes one face registered with its sag, and has no edges. Everything after
  // this branch runs for level 0 only.
  if (iLevel > 0) {
    CapLists all;
    if (hasCap) {
      if (c > 1) Append(all, cap);
      if (c > 1) Append(all, endCap);
      else AppendReversed(all, cap, 0);
    }
    for (const auto& strip : sideStrips) {
      all.strips.insert(all.strips.end(), strip.begin(), strip.end());
      all.stripLengths.push_back(int(strip.size()));
    }
    if (all.Empty()) return;
    AddLOD(MakeFace(v, nrm, all.triangles, all.strips, all.stripLengths, all.fans, all.fanLengths),
           FaceAttributes(volume), float(_sags[size_t(iLevel)]));
    return;
  }

  // Exact representation: start cap, end cap, side faces, then the edges.
  Qor3DFaceGP* startFace = nullptr;
  Qor3DFaceGP* endFace = nullptr;
  if (hasCap && _capStart) {
    startFace = MakeFace(v, nrm, cap.triangles, cap.strips, cap.stripLengths, cap.fans, cap.fanLengths);
    AddGeomFace(startFace, FaceAttributes(volume));
  }
  if (hasCap && _capEnd && !_flat) {
    endFace = MakeFace(v, nrm, endCap.triangles, endCap.strips, endCap.stripLengths, endCap.fans, endCap.fanLengths);
    AddGeomFace(endFace, FaceAttributes(volume));
  }
  std::vector<Qor3DFaceGP*> sideFaces;
  const std::vector<int> none;
  for (const auto& strip : sideStrips) {
    std::vector<int> lengths{int(strip.size())};
    sideFaces.push_back(MakeFace(v, nrm, none, strip, lengths, none, none));
    AddGeomFace(sideFaces.back(), FaceAttributes(volume));
  }
  // Taken after the last face and before the first edge, because GetEdgeOfFace numbers edges from
  // this count.
  _exactFaces = GetGeomFaceCount();
  SetGeomSag(0.0f);

  // A cap flag can be set while its lists were empty or rejected; the side face of the same edge
  // then carries the cap edge.
  auto edgeFace = [&](Qor3DFaceGP* iCapFace, size_t iEdge) -> Qor3DFaceGP* {
    if (iCapFace) return iCapFace;
    return iEdge < sideFaces.size() ? sideFaces[iEdge] : nullptr;
  };
  if (_flat) {
    // Cap edges through the points of block 0.
    int pointStart = 0, edge = 0;
    for (int k = 0; k < iSection.contours; ++k) {
      const int ne = iSection.edgesPerContour[size_t(k)];
      const bool closed = iSection.closed[size_t(k)] != 0;
      int p = pointStart;
      for (int e = 0; e < ne; ++e, ++edge) {
        const int pe = iSection.pointsPerEdge[size_t(edge)];
        std::vector<int> idx;
        for (int j = 0; j < pe; ++j) {
          int index = p + j;
          // Block 0 stores the closing point once, so the last index wraps: a closed square gives
          // 0 1, 1 2, 2 3, 3 0.
          if (closed && e == ne - 1 && j == pe - 1) index = pointStart;
          idx.push_back(3 * index);
        }
        p += pe - 1;
        if (startFace) AddGeomEdge(new Qor3DEdgeGP(startFace, nullptr, idx.data(), int(idx.size())));
      }
      // On a closed contour p has already passed the last stored point; on an open one it still
      // stands on it.
      pointStart = p + (closed ? 0 : 1);
    }
  } else {
    const int row0 = c * n;
    for (int pass = 0; pass < 2; ++pass) {
      if ((pass == 0 && !_capStart) || (pass == 1 && !_capEnd)) continue;
      // Slot rows repeat the closing point, so no wrap is needed here. With 8 slots the end row
      // lies 24 floats further on.
      const int shift = pass == 0 ? 0 : 3 * (c - 1) * iSlots;
      for (size_t e = 0; e < sideFirstSlot.size(); ++e) {
        const int pe = iSection.pointsPerEdge[e];
        std::vector<int> idx;
        for (int j = 0; j < pe; ++j) idx.push_back(3 * (row0 + sideFirstSlot[e] + j) + shift);
        Qor3DFaceGP* face = edgeFace(pass == 0 ? startFace : endFace, e);
        if (face) AddGeomEdge(new Qor3DEdgeGP(face, nullptr, idx.data(), int(idx.size())));
      }
    }
    // Added last, at each side face's first slot, so these edges are numbered after the cap edges.
    for (size_t e = 0; e < sideFaces.size(); ++e)
      AddGeomEdge(CreateExtrusionEdge(sideFaces[e], c, n, iSlots, sideFirstSlot[e]));
  }
  QorGraphicAttributeSet own(0xff014000u, 255u);
  own.SetColorRGBA(231, 187, 151, 255);
  own.SetFirstWord((own.GetFirstWord() & ~0x0d20u) | 0x0212u);
  SetGraphicAttributeSet(own);
}

// Centres the sphere on the bounding box of the point blocks in level 0. Slot rows only repeat
// those points, and in a flat section they stay at zero and would pull the box towards the origin.
// An empty array gives radius 0.
void QorRouShapePrismRep::ComputeBoundingSphere(int iFlat, int iPointCount, double& oRadius, QorMathPointf& oCentre)
{
  const std::vector<float>& v = GetVertexArray(0);
  const int count = std::min(iFlat ? iPointCount : 2 * iPointCount, int(v.size() / 3));
  oRadius = 0.0;
  oCentre = QorMathPointf();
  if (count <= 0) return;
  float lo[3] = {v[0], v[1], v[2]}, hi[3] = {v[0], v[1], v[2]};
  for (int i = 1; i < count; ++i)
    for (int d = 0; d < 3; ++d) {
      lo[d] = std::min(lo[d], v[size_t(3 * i + d)]);
      hi[d] = std::max(hi[d], v[size_t(3 * i + d)]);
    }
  oCentre = QorMathPointf((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
  oRadius = std::sqrt(double(hi[0] - lo[0]) * (hi[0] - lo[0]) + double(hi[1] - lo[1]) * (hi[1] - lo[1]) +
                      double(hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// Follows the order of CreateFaces with both caps drawn: faces 0 and 1 are the caps, then come the
// sides, then start, end and extrusion edges. For a closed square, F is 6 and E is 4: face 2 gives
// 6, 10, 14 and 15, while face 5 gives 9, 13, 17 and, wrapping round, 14.
void QorRouShapePrismRep::GetEdgeOfFace(int iFace, QorListVal<int>& ioEdges) const
{
  const int F = _exactFaces, E = _edgeCount;
  if (iFace == 0) {
    for (int i = 0; i < E; ++i) ioEdges.Append(F + i);
  } else if (iFace == 1) {
    for (int i = 0; i < E; ++i) ioEdges.Append(F + E + i);
  } else if (iFace >= 2 && iFace < F) {
    const int g = iFace - 2;
    ioEdges.Append(F + g);
    ioEdges.Append(F + E + g);
    ioEdges.Append(F + 2 * E + g);
    // The next extrusion edge; the last side face of a closed contour closes on the contour's first one.
    int next = g + 1, first = 0;
    for (size_t k = 0; k < _edgesPerContour.size(); ++k) {
      const int ne = _edgesPerContour[k];
      if (g < first + ne) {
        if (g == first + ne - 1 && _closed[k]) next = first;
        break;
      }
      first += ne;
    }
    ioEdges.Append(F + 2 * E + next);
  }
}
