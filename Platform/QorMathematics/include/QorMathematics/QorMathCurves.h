#pragma once
// Math curves of edges (told apart by their class name) and the grid of offsets of a pattern.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathVector.h"
#include <vector>

class QorMathCurve {
public:
  virtual ~QorMathCurve();
  // Class name, compared as a string by callers ("QorMathCircle").
  virtual const char* IsA() const = 0;
};

// Circle of a radius about the third direction of an axis, centred at its origin.
class QorMathCircle : public QorMathCurve {
public:
  QorMathCircle(const QorMathAxis& axis, double radius) : _axis(axis), _radius(radius) {}
  const char* IsA() const override { return "QorMathCircle"; }
  QorMathPoint GetCenter() const { return _axis.GetOrigin(); }
  double GetRadius() const { return _radius; }
  const QorMathAxis& GetAxis() const { return _axis; }

private:
  QorMathAxis _axis;
  double _radius;
};

// Offsets of pattern instances, indexed from 1 in the first and the second direction.
class QorMathGridOfVectors {
public:
  // firstCount x secondCount null vectors (negative counts give an empty grid).
  QorMathGridOfVectors(int firstCount, int secondCount);
  int GetFirstDirectionCount() const { return _n1; }
  int GetSecondDirectionCount() const { return _n2; }
  // Positions outside the grid raise the platform's "IndexOutOfRange".
  const QorMathVector& GetVector(int i, int j) const;
  void SetVector(int i, int j, const QorMathVector& v);

private:
  int Index(int i, int j) const;
  int _n1, _n2;
  std::vector<QorMathVector> _v;
};
#pragma GCC visibility pop
