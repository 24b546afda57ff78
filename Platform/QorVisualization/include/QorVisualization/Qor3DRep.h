#pragma once
// 3D representations: the base with its bounding sphere, bags, custom representations of graphic
// primitives, lines, arcs and points.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathSingle.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/QorRep.h"

// Bounding sphere of a 3D representation. A fixed-size radius (pixels) accounts for primitives drawn at a
// fixed screen size (arrows, markers, texts).
class Qor3DBoundingSphere {
public:
  Qor3DBoundingSphere() : _centre(), _radius(-1.0f), _fixed(0.0f) {}
  Qor3DBoundingSphere(const QorMathPointf& iCentre, float iRadius, float iFixedSizeRadius = 0.0f)
      : _centre(iCentre), _radius(iRadius), _fixed(iFixedSizeRadius) {}
  Qor3DBoundingSphere(const float iCentre[3], float iRadius, float iFixedSizeRadius = 0.0f)
      : _centre(iCentre[0], iCentre[1], iCentre[2]), _radius(iRadius), _fixed(iFixedSizeRadius) {}
  const QorMathPointf& GetCenter() const { return _centre; }
  float GetRadius() const { return _radius; }
  float GetFixedSizeRadius() const { return _fixed; }
  // 0 for the empty sphere (negative radius).
  int IsValid() const { return _radius >= 0.0f ? 1 : 0; }

private:
  QorMathPointf _centre;
  float _radius;
  float _fixed;
};

class Qor3DRep : public QorRep {
  QOR_DECLARE_CLASS(Qor3DRep)
public:
  Qor3DRep();
  ~Qor3DRep() override;
  int Is3D() const override { return 1; }

  // Bounding element given by the builder (kept as given; the drawing computes its own bounds).
  void SetBoundingElement(const Qor3DBoundingSphere& iSphere) { _bounding = iSphere; }
  const Qor3DBoundingSphere& GetBoundingElement() const { return _bounding; }
  // The given bounding sphere, or one computed from the primitives below (untransformed by this
  // representation's own matrix); an empty sphere when there is nothing.
  Qor3DBoundingSphere ComputeBoundingSphere() const;

private:
  Qor3DBoundingSphere _bounding;
};

// A bag of representations (3D or 2D) placed by an optional matrix.
class Qor3DBagRep : public Qor3DRep {
  QOR_DECLARE_CLASS(Qor3DBagRep)
public:
  Qor3DBagRep();
  ~Qor3DBagRep() override;

  // Adds a child (once; null and self are refused with 0). The bag owns it from then on (see QorRep).
  int AddChild(QorRep* iChild);
  // Takes a child out (0 when it is not a child); the caller then owns it and destroys it when done.
  int RemoveChild(QorRep* iChild);

  void SetMatrix(const Qor4x4Matrix& iMatrix);
  // Null when no matrix was given (identity).
  const Qor4x4Matrix* GetMatrix() const { return _hasMatrix ? &_matrix : nullptr; }
  void ResetMatrix() { _hasMatrix = false; }

  void Collect(QorVisCollector& ioCollector) const override;

private:
  Qor4x4Matrix _matrix;
  bool _hasMatrix = false;
};

// A representation made of graphic primitives, each with its own attribute set.
class Qor3DCustomRep : public Qor3DRep {
  QOR_DECLARE_CLASS(Qor3DCustomRep)
public:
  Qor3DCustomRep();
  // With a first primitive (owned) and its attributes.
  Qor3DCustomRep(Qor3DGP* iPrimitive, const QorGraphicAttributeSet& iAttributes);
  ~Qor3DCustomRep() override;

  // Adds a primitive (owned from now on) with its attributes; null is ignored.
  void AddGP(Qor3DGP* iPrimitive, const QorGraphicAttributeSet& iAttributes);
  int GetGPCount() const { return int(_gps.size()); }
  // Position from 1.
  Qor3DGP* GetGP(int iPosition) const;
  const QorGraphicAttributeSet* GetGPAttributes(int iPosition) const;

  void SetBoundingSphere(const QorMathPointf& iCentre, float iRadius, float iFixedSizeRadius = 0.0f)
  {
    SetBoundingElement(Qor3DBoundingSphere(iCentre, iRadius, iFixedSizeRadius));
  }

  void Collect(QorVisCollector& ioCollector) const override;

private:
  struct Item {
    Qor3DGP* gp;
    QorGraphicAttributeSet attr;
  };
  std::vector<Item> _gps;
};

// A segment in single precision, drawn with the representation's attributes.
class Qor3DLineRep : public Qor3DRep {
  QOR_DECLARE_CLASS(Qor3DLineRep)
public:
  Qor3DLineRep(const float iStart[3], const float iEnd[3]);
  Qor3DLineRep(const QorMathPointf& iStart, const QorMathPointf& iEnd);
  // With its attributes and an optional visualisation controller (recorded, not held).
  Qor3DLineRep(const float iStart[3], const float iEnd[3], const QorGraphicAttributeSet& iAttributes,
               QorBaseUnknown* iVisuController = nullptr);
  ~Qor3DLineRep() override;

  void SetPoints(const float iStart[3], const float iEnd[3]);
  void SetPoints(const QorMathPointf& iStart, const QorMathPointf& iEnd);
  void GetPoints(QorMathPointf& oStart, QorMathPointf& oEnd) const { oStart = _p[0]; oEnd = _p[1]; }
  QorBaseUnknown* GetVisuController() const { return _controller; }

  void Collect(QorVisCollector& ioCollector) const override;

private:
  QorMathPointf _p[2];
  QorBaseUnknown* _controller = nullptr;
};

// A circle arc: centre, axis (normal of its plane), reference direction (angle 0), radius, start and end
// angles in radians, counter-clockwise about the axis.
class Qor3DArcCircleRep : public Qor3DRep {
  QOR_DECLARE_CLASS(Qor3DArcCircleRep)
public:
  Qor3DArcCircleRep(const QorMathPointf& iCentre, const QorMathDirectionf& iAxis,
                    const QorMathDirectionf& iReference, float iRadius, float iStart, float iEnd);
  ~Qor3DArcCircleRep() override;

  const QorMathPointf& GetCenter() const { return _centre; }
  const QorMathDirectionf& GetAxis() const { return _axis; }
  const QorMathDirectionf& GetReference() const { return _ref; }
  float GetRadius() const { return _radius; }
  void GetAngles(float& oStart, float& oEnd) const { oStart = _start; oEnd = _end; }
  // The point at an angle (radians).
  QorMathPointf PointAt(float iAngle) const;

  void Collect(QorVisCollector& ioCollector) const override;

private:
  QorMathPointf _centre;
  QorMathDirectionf _axis, _ref;
  float _radius, _start, _end;
};

// A point mark (marker symbol, see Qor3DMarkerGP).
class Qor3DPointRep : public Qor3DRep {
  QOR_DECLARE_CLASS(Qor3DPointRep)
public:
  Qor3DPointRep(const QorMathPointf& iPoint, int iSymbol);
  Qor3DPointRep(const float iPoint[3], int iSymbol);
  ~Qor3DPointRep() override;

  void SetPoint(const QorMathPointf& iPoint) { _p = iPoint; }
  const QorMathPointf& GetPoint() const { return _p; }
  void SetSymbol(int iSymbol) { _symbol = iSymbol; }
  int GetSymbol() const { return _symbol; }

  void Collect(QorVisCollector& ioCollector) const override;

private:
  QorMathPointf _p;
  int _symbol;
};
#pragma GCC visibility pop
