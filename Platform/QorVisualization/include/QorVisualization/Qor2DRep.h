#pragma once
// 2D representations: the base with its bounding box, bags placed by 3x3 matrices, polygons, annotation
// texts, annotations of legacy drafting elements, and the placement of 2D representations in a 3D plane.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathSingle.h"
#include "QorVisualization/Qor3DRep.h"

class QorUnicodeString;

// Axis-aligned 2D box; its four parameters in order: x min, x max, y min, y max.
class Qor2DBoundingBox {
public:
  Qor2DBoundingBox() : _p{0.0f, -1.0f, 0.0f, -1.0f} {}
  Qor2DBoundingBox(float iXMin, float iXMax, float iYMin, float iYMax) : _p{iXMin, iXMax, iYMin, iYMax} {}
  void GetParameters(float& oXMin, float& oXMax, float& oYMin, float& oYMax) const
  {
    oXMin = _p[0]; oXMax = _p[1]; oYMin = _p[2]; oYMax = _p[3];
  }
  void GetParameters(double& oXMin, double& oXMax, double& oYMin, double& oYMax) const
  {
    oXMin = _p[0]; oXMax = _p[1]; oYMin = _p[2]; oYMax = _p[3];
  }
  float GetXMin() const { return _p[0]; }
  float GetXMax() const { return _p[1]; }
  float GetYMin() const { return _p[2]; }
  float GetYMax() const { return _p[3]; }
  // 0 for the empty box (min above max).
  int IsValid() const { return _p[0] <= _p[1] && _p[2] <= _p[3] ? 1 : 0; }
  // Grows to hold a point.
  void Add(float iX, float iY);
  void Add(const Qor2DBoundingBox& iBox);

private:
  float _p[4];
};

class Qor2DRep : public QorRep {
  QOR_DECLARE_CLASS(Qor2DRep)
public:
  Qor2DRep();
  ~Qor2DRep() override;
  int Is2D() const override { return 1; }

  // Bounding element given by the builder; without one, GetBoundingElement computes the box of the
  // content (in this representation's coordinates, before its own matrix).
  void SetBoundingElement(const Qor2DBoundingBox& iBox) { _box = iBox; _hasBox = true; }
  Qor2DBoundingBox GetBoundingElement() const;
  int HasBoundingElement() const { return _hasBox ? 1 : 0; }

private:
  Qor2DBoundingBox _box;
  bool _hasBox = false;
};

// A bag of 2D representations placed by an optional matrix.
class Qor2DBagRep : public Qor2DRep {
  QOR_DECLARE_CLASS(Qor2DBagRep)
public:
  Qor2DBagRep();
  ~Qor2DBagRep() override;

  int AddChild(QorRep* iChild);
  int RemoveChild(QorRep* iChild);

  void SetMatrix(const Qor3x3Matrix& iMatrix) { _matrix = iMatrix; _hasMatrix = true; }
  // Identity when no matrix was given.
  const Qor3x3Matrix& GetMatrix() const { return _matrix; }
  int HasMatrix() const { return _hasMatrix ? 1 : 0; }

  void Collect(QorVisCollector& ioCollector) const override;

private:
  Qor3x3Matrix _matrix;
  bool _hasMatrix = false;
};

// A polygon through points given as (x, y) pairs (copied). Mode: 0 closed outline, 1 open polyline,
// 2 filled.
class Qor2DPolygonRep : public Qor2DRep {
  QOR_DECLARE_CLASS(Qor2DPolygonRep)
public:
  Qor2DPolygonRep(const float* iPoints, int iPointCount, int iMode = 0);
  ~Qor2DPolygonRep() override;
  const std::vector<float>& GetPoints() const { return _pts; }
  int GetPointCount() const { return int(_pts.size() / 2); }
  int GetMode() const { return _mode; }
  void Collect(QorVisCollector& ioCollector) const override;

private:
  std::vector<float> _pts;
  int _mode;
};

// A text at a position, of a given height (model length), anchored as Qor3DAnnotationTextGP.
class Qor2DAnnotationTextRep : public Qor2DRep {
  QOR_DECLARE_CLASS(Qor2DAnnotationTextRep)
public:
  Qor2DAnnotationTextRep(const float iPosition[2], const QorUnicodeString& iText, int iAnchor, float iSize,
                         int iReserved = 0, const void* iFont = nullptr, const void* iMatrix = nullptr);
  Qor2DAnnotationTextRep(const QorMathPoint2Df& iPosition, const char* iText, int iAnchor, float iSize,
                         int iReserved = 0, const void* iFont = nullptr, const void* iMatrix = nullptr);
  ~Qor2DAnnotationTextRep() override;
  const QorMathPoint2Df& GetPosition() const { return _pos; }
  // UTF-8 text.
  const std::string& GetText() const { return _text; }
  int GetAnchor() const { return _anchor; }
  float GetSize() const { return _size; }
  // Box of the drawn text (from the font's proportions).
  Qor2DBoundingBox GetTextBox() const;
  void Collect(QorVisCollector& ioCollector) const override;

private:
  QorMathPoint2Df _pos;
  std::string _text;
  int _anchor;
  float _size;
};

class Qor2DAnnotationRep;
// Draws a legacy drafting element into an annotation (fills its text block); installed by the legacy
// drafting library. Called by the annotation's constructor.
typedef void (*QorLegacyAnnotationDrawer)(Qor2DAnnotationRep* ioAnnotation, int iElement, int iContext);

// The 2D annotation of a legacy drafting element. Its drawing lies in its text block (a bag it owns),
// filled by the installed legacy drawer; without a drawer the block stays empty.
class Qor2DAnnotationRep : public Qor2DRep {
  QOR_DECLARE_CLASS(Qor2DAnnotationRep)
public:
  Qor2DAnnotationRep(const QorModelIdentificator& iIdent, int iElement, int iContext,
                     const Qor3x3Matrix* iMatrix = nullptr, int iReserved = 0);
  ~Qor2DAnnotationRep() override;

  int GetElement() const { return _element; }
  int GetContext() const { return _context; }
  // Display filter (recorded; 300 for property pages).
  void FilterDisplay(int iFilter) { _filter = iFilter; }
  int GetDisplayFilter() const { return _filter; }
  // The text block: its bounding element is the box of the drawing.
  Qor2DBagRep* TextBlocRep() const { return _block; }

  static void SetLegacyDrawer(QorLegacyAnnotationDrawer iDrawer);
  static QorLegacyAnnotationDrawer GetLegacyDrawer();

  void Collect(QorVisCollector& ioCollector) const override;

private:
  Qor2DBagRep* _block;
  int _element, _context, _filter = 0;
};

// Shows 2D representations in the 3D plane through an origin spanned by two directions.
class Qor2DTo3DRep : public Qor3DRep {
  QOR_DECLARE_CLASS(Qor2DTo3DRep)
public:
  Qor2DTo3DRep(const QorMathPointf& iOrigin, const QorMathDirectionf& iFirst, const QorMathDirectionf& iSecond);
  // With a first 2D representation (owned as by AddChild).
  Qor2DTo3DRep(QorRep* i2DRep, const QorMathPointf& iOrigin, const QorMathDirectionf& iFirst,
               const QorMathDirectionf& iSecond);
  ~Qor2DTo3DRep() override;

  int AddChild(QorRep* i2DRep);
  int RemoveChild(QorRep* i2DRep);
  const QorMathPointf& GetOrigin() const { return _o; }
  const QorMathDirectionf& GetFirstDirection() const { return _d1; }
  const QorMathDirectionf& GetSecondDirection() const { return _d2; }

  void Collect(QorVisCollector& ioCollector) const override;

private:
  QorMathPointf _o;
  QorMathDirectionf _d1, _d2;
};
#pragma GCC visibility pop
