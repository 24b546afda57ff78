#pragma once
// 3D graphic primitives: faces and edges of surfacic representations, polylines, markers, annotation texts
// and fixed-size arrows. A primitive belongs to the representation it is added to.
//
// Faces index their vertex array with float offsets: 3 x vertex index.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathSingle.h"
#include <string>
#include <vector>

class QorVisCollector;
class QorGraphicAttributeSet;

class Qor3DGP {
public:
  enum Kind { Face, Edge, Polyline, Marker, AnnotationText, FixedArrow };
  explicit Qor3DGP(Kind iKind) : _kind(iKind) {}
  virtual ~Qor3DGP();
  Qor3DGP(const Qor3DGP&) = delete;
  Qor3DGP& operator=(const Qor3DGP&) = delete;
  Kind GetKind() const { return _kind; }
  // Gives the primitive to the collector with the attributes in force (library use).
  virtual void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const = 0;

private:
  Kind _kind;
};

// A face: triangles, strips and fans over a vertex array with normals.
//
// The borrowing constructor keeps the caller's vertex and normal arrays (it neither copies nor frees them:
// they must outlive the face; several faces may share them) and copies the index lists. Counts: vertex and
// normal arrays in floats; triangles in triangles (3 indices each); strips and fans in lists, with one
// length (number of indices) per list. Texture coordinates and format are recorded only.
class Qor3DFaceGP : public Qor3DGP {
public:
  Qor3DFaceGP(const float* iVertices, int iVertexFloats, const float* iNormals, int iNormalFloats,
              const int* iTriangles, int iTriangleCount, const int* iStrips, int iStripCount,
              const int* iStripLengths, const int* iFans, int iFanCount, const int* iFanLengths,
              const float* iTextureCoords = nullptr, int iTextureFormat = 3, int iReserved = 0);
  // Owning form: the face keeps the arrays (normals may be empty: one normal per triangle is computed
  // when drawing).
  Qor3DFaceGP(std::vector<float>&& iVertices, std::vector<float>&& iNormals, std::vector<int>&& iTriangles);
  ~Qor3DFaceGP() override;

  const float* GetVertices() const { return _v; }
  int GetVertexFloatCount() const { return _nv; }
  const float* GetNormals() const { return _n; }
  int GetNormalFloatCount() const { return _nn; }
  const std::vector<int>& GetTriangles() const { return _tri; }
  const std::vector<int>& GetStrips() const { return _strips; }
  const std::vector<int>& GetStripLengths() const { return _stripLen; }
  const std::vector<int>& GetFans() const { return _fans; }
  const std::vector<int>& GetFanLengths() const { return _fanLen; }
  int GetTextureFormat() const { return _texFormat; }
  // Number of triangles of the face (lists expanded).
  int GetTriangleCount() const;
  // Calls iFn(a, b, c) with the float offsets of each triangle, in list order (strips alternate their
  // winding so that every triangle keeps the orientation of the first). Offsets outside the vertex array
  // are skipped.
  template <class F> void ForEachTriangle(F&& iFn) const;
  // Vertex at a float offset (0 when outside the array).
  int GetVertex(int iOffset, float oXYZ[3]) const;

  void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const override;

private:
  bool Valid(int o) const { return o >= 0 && o + 2 < _nv && o % 3 == 0; }
  const float* _v;
  int _nv;
  const float* _n;
  int _nn;
  std::vector<int> _tri, _strips, _stripLen, _fans, _fanLen;
  std::vector<float> _ownV, _ownN;
  int _texFormat;
};

template <class F> void Qor3DFaceGP::ForEachTriangle(F&& iFn) const
{
  auto emit = [&](int a, int b, int c) {
    if (Valid(a) && Valid(b) && Valid(c)) iFn(a, b, c);
  };
  for (std::size_t i = 0; i + 2 < _tri.size(); i += 3) emit(_tri[i], _tri[i + 1], _tri[i + 2]);
  std::size_t at = 0;
  for (int len : _stripLen) {
    if (len < 0 || at + std::size_t(len) > _strips.size()) break;
    for (int k = 0; k + 2 < len; ++k) {
      if (k % 2 == 0) emit(_strips[at + k], _strips[at + k + 1], _strips[at + k + 2]);
      else emit(_strips[at + k + 1], _strips[at + k], _strips[at + k + 2]);
    }
    at += std::size_t(len);
  }
  at = 0;
  for (int len : _fanLen) {
    if (len < 0 || at + std::size_t(len) > _fans.size()) break;
    for (int k = 1; k + 1 < len; ++k) emit(_fans[at], _fans[at + k], _fans[at + k + 1]);
    at += std::size_t(len);
  }
}

// An edge: a polyline through vertices of its face (float offsets into the face's vertex array).
class Qor3DEdgeGP : public Qor3DGP {
public:
  Qor3DEdgeGP(const Qor3DFaceGP* iFace, const Qor3DFaceGP* iSecondFace, const int* iIndices, int iIndexCount);
  ~Qor3DEdgeGP() override;
  const Qor3DFaceGP* GetFace() const { return _face; }
  const Qor3DFaceGP* GetSecondFace() const { return _face2; }
  const std::vector<int>& GetIndices() const { return _idx; }

  void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const override;

private:
  const Qor3DFaceGP* _face;
  const Qor3DFaceGP* _face2;
  std::vector<int> _idx;
};

// A polyline through its own points (copied), closed on request.
class Qor3DPolylineGP : public Qor3DGP {
public:
  Qor3DPolylineGP(const float* iPoints, int iPointCount, int iClosed = 0);
  ~Qor3DPolylineGP() override;
  const std::vector<float>& GetPoints() const { return _pts; }
  int IsClosed() const { return _closed; }
  void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const override;

private:
  std::vector<float> _pts;
  int _closed;
};

// Markers at points (copied). Symbols: 1 cross, 2 x-cross, 3 filled square, 4 square, 5 dot,
// 7 circle, 26 filled circle; any other value is drawn as a cross.
class Qor3DMarkerGP : public Qor3DGP {
public:
  Qor3DMarkerGP(const float* iPoints, int iPointCount, int iSymbol);
  Qor3DMarkerGP(const QorMathPointf* iPoints, int iPointCount, int iSymbol);
  ~Qor3DMarkerGP() override;
  const std::vector<float>& GetPoints() const { return _pts; }
  int GetSymbol() const { return _symbol; }
  void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const override;

private:
  std::vector<float> _pts;
  int _symbol;
};

// A text drawn at a fixed screen size at a point. Anchor (where the point lies on the text box): 0
// bottom-left, 1 bottom-centre, 2 bottom-right, 3 middle-left, 4 centre, 5 middle-right, 6 top-left, 7
// top-centre, 8 top-right. Text in UTF-8.
class Qor3DAnnotationTextGP : public Qor3DGP {
public:
  Qor3DAnnotationTextGP(const QorMathPointf& iPoint, const char* iText, int iAnchor, int iReserved1 = 0,
                        int iReserved2 = 0);
  Qor3DAnnotationTextGP(const float iPoint[3], const char* iText, int iAnchor, int iReserved1 = 0,
                        int iReserved2 = 0);
  ~Qor3DAnnotationTextGP() override;
  const QorMathPointf& GetPoint() const { return _p; }
  const std::string& GetText() const { return _text; }
  int GetAnchor() const { return _anchor; }
  void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const override;

private:
  QorMathPointf _p;
  std::string _text;
  int _anchor;
};

// An arrow of fixed screen length (pixels) from an origin along a direction; head size in pixels.
class Qor3DFixedArrowGP : public Qor3DGP {
public:
  Qor3DFixedArrowGP(const float iOrigin[3], const float iDirection[3], int iLength, int iHeadSize = 3,
                    int iStyle = 0);
  ~Qor3DFixedArrowGP() override;
  const QorMathPointf& GetOrigin() const { return _o; }
  const QorMathVectorf& GetDirection() const { return _d; }
  int GetLength() const { return _length; }
  int GetHeadSize() const { return _head; }
  int GetStyle() const { return _style; }
  void Collect(QorVisCollector& ioCollector, const QorGraphicAttributeSet* iAttributes) const override;

private:
  QorMathPointf _o;
  QorMathVectorf _d;
  int _length, _head, _style;
};
#pragma GCC visibility pop
