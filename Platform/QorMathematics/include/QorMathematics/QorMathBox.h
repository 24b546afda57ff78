#pragma once
// Axis-aligned box given by its low and high corners; empty until a point is added.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathPoint.h"

class QorMathBox {
public:
  // Empty box.
  QorMathBox();
  // The box of two corners (in any order).
  QorMathBox(const QorMathPoint& corner1, const QorMathPoint& corner2);

  bool IsEmpty() const { return _empty; }
  void SetToEmpty() { _empty = true; _low = _high = QorMathPoint(); }
  // Corners; (0, 0, 0) for an empty box.
  const QorMathPoint& GetLow() const { return _low; }
  const QorMathPoint& GetHigh() const { return _high; }
  // Extents along x, y, z; 0 for an empty box.
  void GetExtents(double& oDx, double& oDy, double& oDz) const;
  double GetDx() const { return _high.GetX() - _low.GetX(); }
  double GetDy() const { return _high.GetY() - _low.GetY(); }
  double GetDz() const { return _high.GetZ() - _low.GetZ(); }
  // Centre; (0, 0, 0) for an empty box.
  QorMathPoint GetCenter() const;

  void Add(const QorMathPoint& p);
  void Add(const QorMathBox& b);
  // p inside or on the border (tolerance added on each side).
  bool Contains(const QorMathPoint& p, double tolerance = 0.0) const;
  // Whether the two boxes come within the tolerance of each other; false when either is empty.
  bool Meets(const QorMathBox& b, double tolerance = 0.0) const;

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  QorMathPoint _low, _high;
  bool _empty;
};
#pragma GCC visibility pop
