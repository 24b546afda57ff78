/*
 * Keeps an axis as plain attributes on a data extension and serves it through QorIPrtAxis1. The
 * direction comes from a stored vector or, when none is valuated, from the normal of a referenced
 * plane. A separate flag flips whichever of the two is used, so reversing never rewrites the
 * source.
 */
#include "QorPrtInternal.h"

using namespace QorMf;
using namespace prt;

// An axis feature.
class QorPrtAxisExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtAxisExt)
public:
  int Build() override { return 1; }
  HRESULT GetOrigin(QorMathPoint& o)
  {
    QorMathVector v = Vec(Self(), "Origin", QorMathVector(0, 0, 0));
    o = QorMathPoint(v.GetX(), v.GetY(), v.GetZ());
    return S_OK;
  }
  // A valuated "Direction" hides "Reference", so a reference counts only while no direction is
  // set. With neither usable the call returns E_FAIL.
  HRESULT GetDirection(QorMathVector& d)
  {
    QorISpecObject_var self = Self();
    QorMathPlane plane;
    if (QorMfAttr(self, "Direction") && QorMfAttr(self, "Direction")->IsValuated())
      d = Vec(self, "Direction", QorMathVector(0, 0, 1));
    else if (PlaneOf(QorMfHeld(QorMfAttr(self, "Reference")), plane))
      d = plane.GetNormal().GetVector();
    else
      return E_FAIL;
    if (Int(self, "Reversed")) d = -1.0 * d;
    return S_OK;
  }
  HRESULT SetOrigin(const QorMathPoint& o)
  {
    SetVec(Self(), "Origin", o.GetX(), o.GetY(), o.GetZ());
    return S_OK;
  }
  HRESULT SetDirection(const QorMathDirection& d)
  {
    SetVec(Self(), "Direction", d.GetX(), d.GetY(), d.GetZ());
    // Without this reset an earlier Reverse would negate the new direction on the next read.
    SetInt(Self(), "Reversed", 0);
    return S_OK;
  }
  HRESULT Reverse()
  {
    SetInt(Self(), "Reversed", Int(Self(), "Reversed") ? 0 : 1);
    return S_OK;
  }
  HRESULT SetReference(const QorISpecObject_var& iProfile)
  {
    SetObj(Self(), "Reference", iProfile, QorAttrIn);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtAxisExt, QorMfMechanicalFeature, QorKindDataExtension, "PrtAxis", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtAxisExt)
QOR_TIE(QorIPrtAxis1, QorPrtAxisExt)
