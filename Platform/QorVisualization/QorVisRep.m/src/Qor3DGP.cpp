// 3D graphic primitives.
#include "QorVisualization/Qor3DGP.h"
#include "QorVisCollector.h"

#include <algorithm>
#include <cmath>

// Stores 3D primitives and hands them to a collector when Collect is called with the attributes to
// use. Faces either refer to the caller's vertex and normal arrays or own vectors moved into them,
// while index lists are copied. Edges hold no coordinates: they look them up in a face through
// GetVertex at collection time. Polylines, markers, texts and arrows keep their own copies.
Qor3DGP::~Qor3DGP() {}

namespace
{
std::vector<int> CopyInts(const int* p, long n)
{
  // A null array or a count of zero or less gives an empty list.
  if (!p || n <= 0) return {};
  return std::vector<int>(p, p + n);
}
long Sum(const int* lengths, int count)
{
  long s = 0;
  if (!lengths) return 0;
  // Negative lengths count as zero: 3, -1 and 4 add up to 7.
  for (int i = 0; i < count; ++i) s += std::max(0, lengths[i]);
  return s;
}
} // namespace

// Vertices and normals are not copied, so the caller's arrays must outlive this object. Their
// sizes count floats, not points, and become 0 when the array is null.
Qor3DFaceGP::Qor3DFaceGP(const float* iVertices, int iVertexFloats, const float* iNormals, int iNormalFloats,
                         const int* iTriangles, int iTriangleCount, const int* iStrips, int iStripCount,
                         const int* iStripLengths, const int* iFans, int iFanCount, const int* iFanLengths,
                         const float*, int iTextureFormat, int)
    : Qor3DGP(Face), _v(iVertices), _nv(iVertices ? std::max(0, iVertexFloats) : 0), _n(iNormals),
      _nn(iNormals ? std::max(0, iNormalFloats) : 0), _texFormat(iTextureFormat)
{
  // Three indices per triangle; the product is formed as a long so that a large count does not
  // overflow an int.
  _tri = CopyInts(iTriangles, 3L * std::max(0, iTriangleCount));
  // Strips lie end to end in one list and can only be told apart by their lengths, so both arrays
  // are needed. The fans below follow the same rule.
  if (iStrips && iStripLengths && iStripCount > 0) {
    _stripLen = CopyInts(iStripLengths, iStripCount);
    _strips = CopyInts(iStrips, Sum(iStripLengths, iStripCount));
  }
  if (iFans && iFanLengths && iFanCount > 0) {
    _fanLen = CopyInts(iFanLengths, iFanCount);
    _fans = CopyInts(iFans, Sum(iFanLengths, iFanCount));
  }
}

// Takes over the vectors, so this face does not depend on the caller's memory.
Qor3DFaceGP::Qor3DFaceGP(std::vector<float>&& iVertices, std::vector<float>&& iNormals, std::vector<int>&& iTriangles)
    : Qor3DGP(Face), _v(nullptr), _nv(0), _n(nullptr), _nn(0), _tri(std::move(iTriangles)),
      _ownV(std::move(iVertices)), _ownN(std::move(iNormals)), _texFormat(3)
{
  // The pointers refer to the member vectors, which therefore must not be resized afterwards.
  _v = _ownV.data();
  _nv = int(_ownV.size());
  _n = _ownN.empty() ? nullptr : _ownN.data();
  _nn = int(_ownN.size());
  // Drops an incomplete last triangle: 8 indices become 6.
  _tri.resize(_tri.size() - _tri.size() % 3);
}

Qor3DFaceGP::~Qor3DFaceGP() {}

int Qor3DFaceGP::GetTriangleCount() const
{
  int n = 0;
  // Counting by the walk itself includes whatever it reports, not just the entries of the triangle
  // list.
  ForEachTriangle([&n](int, int, int) { ++n; });
  return n;
}

int Qor3DFaceGP::GetVertex(int iOffset, float oXYZ[3]) const
{
  // The offset counts floats, so in a packed list the third vertex is at 6. For an invalid offset
  // oXYZ stays untouched and 0 is returned.
  if (!Valid(iOffset)) return 0;
  oXYZ[0] = _v[iOffset];
  oXYZ[1] = _v[iOffset + 1];
  oXYZ[2] = _v[iOffset + 2];
  return 1;
}

void Qor3DFaceGP::Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const
{
  ioCollector.Face(*this, iAttributes);
}

// The indices are copied but the vertices stay with the first face, which must still exist when
// Collect runs.
Qor3DEdgeGP::Qor3DEdgeGP(const Qor3DFaceGP* iFace, const Qor3DFaceGP* iSecondFace, const int* iIndices, int iIndexCount)
    : Qor3DGP(Edge), _face(iFace), _face2(iSecondFace), _idx(CopyInts(iIndices, iIndexCount))
{
}

Qor3DEdgeGP::~Qor3DEdgeGP() {}

void Qor3DEdgeGP::Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const
{
  if (!_face) return;
  std::vector<double> pts;
  pts.reserve(_idx.size() * 3);
  for (int o : _idx) {
    float v[3];
    // An index without a valid vertex is skipped, and the line then joins its neighbours directly.
    if (_face->GetVertex(o, v)) pts.insert(pts.end(), {v[0], v[1], v[2]});
  }
  ioCollector.Polyline(pts, false, iAttributes, true);
}

Qor3DPolylineGP::Qor3DPolylineGP(const float* iPoints, int iPointCount, int iClosed)
    : Qor3DGP(Polyline), _closed(iClosed)
{
  // Copies three floats per point; null or empty input leaves a polyline without points.
  if (iPoints && iPointCount > 0) _pts.assign(iPoints, iPoints + 3L * iPointCount);
}

Qor3DPolylineGP::~Qor3DPolylineGP() {}

void Qor3DPolylineGP::Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const
{
  std::vector<double> pts(_pts.begin(), _pts.end());
  ioCollector.Polyline(pts, _closed != 0, iAttributes);
}

Qor3DMarkerGP::Qor3DMarkerGP(const float* iPoints, int iPointCount, int iSymbol) : Qor3DGP(Marker), _symbol(iSymbol)
{
  if (iPoints && iPointCount > 0) _pts.assign(iPoints, iPoints + 3L * iPointCount);
}

Qor3DMarkerGP::Qor3DMarkerGP(const QorMathPointf* iPoints, int iPointCount, int iSymbol)
    : Qor3DGP(Marker), _symbol(iSymbol)
{
  // The null test sits in the loop condition, so a null array gives no markers whatever the count.
  for (int i = 0; iPoints && i < iPointCount; ++i) _pts.insert(_pts.end(), {iPoints[i].x, iPoints[i].y, iPoints[i].z});
}

Qor3DMarkerGP::~Qor3DMarkerGP() {}

void Qor3DMarkerGP::Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const
{
  // Comparing i + 2 with the size stops before an incomplete last point and also copes with an
  // empty list.
  for (std::size_t i = 0; i + 2 < _pts.size(); i += 3) {
    double p[3] = {_pts[i], _pts[i + 1], _pts[i + 2]};
    ioCollector.Marker(p, _symbol, iAttributes);
  }
}

Qor3DAnnotationTextGP::Qor3DAnnotationTextGP(const QorMathPointf& iPoint, const char* iText, int iAnchor, int, int)
    : Qor3DGP(AnnotationText), _p(iPoint), _text(iText ? iText : ""), _anchor(iAnchor)
{
}

Qor3DAnnotationTextGP::Qor3DAnnotationTextGP(const float iPoint[3], const char* iText, int iAnchor, int, int)
    : Qor3DGP(AnnotationText), _p(iPoint[0], iPoint[1], iPoint[2]), _text(iText ? iText : ""), _anchor(iAnchor)
{
}

Qor3DAnnotationTextGP::~Qor3DAnnotationTextGP() {}

void Qor3DAnnotationTextGP::Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const
{
  double p[3] = {_p.x, _p.y, _p.z};
  // A height of 14 pixels and no model height: unlike the 2D annotation text, this one keeps its
  // size on screen when the view is scaled.
  ioCollector.Text(p, _text, _anchor, 14, 0.0, iAttributes);
}

Qor3DFixedArrowGP::Qor3DFixedArrowGP(const float iOrigin[3], const float iDirection[3], int iLength, int iHeadSize,
                                     int iStyle)
    : Qor3DGP(FixedArrow), _o(iOrigin[0], iOrigin[1], iOrigin[2]), _d(iDirection[0], iDirection[1], iDirection[2]),
      _length(iLength), _head(iHeadSize), _style(iStyle)
{
}

Qor3DFixedArrowGP::~Qor3DFixedArrowGP() {}

void Qor3DFixedArrowGP::Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const
{
  double o[3] = {_o.x, _o.y, _o.z}, d[3] = {_d.x, _d.y, _d.z};
  // Origin and direction are in the model, but the rasteriser applies length and head size in
  // pixels, so the arrow does not scale with the view.
  ioCollector.Arrow(o, d, _length, _head, iAttributes);
}
