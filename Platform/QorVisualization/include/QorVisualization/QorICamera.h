/*
 * Declares a camera as a table of operations, turned into an abstract interface, and one concrete
 * class that keeps the values in its own fields. Callers read and write through the interface:
 * most getters fill a reference and return an HRESULT, while type, zoom and view angle come back
 * directly. Sight and up depend on each other, so the order in which they are set matters.
 */
#pragma once
// 3D cameras: a name, an eye point, a sight direction, an up direction, a target, a type (0 conic with a
// view angle in degrees, 1 parallel with a zoom) and the two projection values.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"

// Each row gives the return type, name, typed parameters and the same arguments without types, in
// the same order. The signatures must match the overrides in QorFrm3DCamera, or those no longer
// compile.
#define QorICamera_OPS(X)                                                                 \
  X(HRESULT, GetName, (QorUnicodeString & oName), (oName), )                             \
  X(HRESULT, SetName, (const QorUnicodeString& iName), (iName), )                        \
  X(HRESULT, GetEye, (QorMathPoint & oEye), (oEye), )                                    \
  X(HRESULT, SetEye, (const QorMathPoint& iEye), (iEye), )                               \
  X(HRESULT, GetSight, (QorMathDirection & oSight), (oSight), )                          \
  X(HRESULT, SetSight, (const QorMathDirection& iSight), (iSight), )                     \
  X(HRESULT, GetUp, (QorMathDirection & oUp), (oUp), )                                   \
  X(HRESULT, SetUp, (const QorMathDirection& iUp), (iUp), )                              \
  X(HRESULT, GetTarget, (QorMathPoint & oTarget), (oTarget), )                           \
  X(HRESULT, SetTarget, (const QorMathPoint& iTarget), (iTarget), )                      \
  X(int, GetType, (), (), )                                                              \
  X(HRESULT, SetType, (int iType), (iType), )                                            \
  X(double, GetZoom, (), (), )                                                           \
  X(HRESULT, SetZoom, (double iZoom), (iZoom), )                                         \
  X(double, GetViewAngle, (), (), )                                                      \
  X(HRESULT, SetViewAngle, (double iDegrees), (iDegrees), )
QOR_DECLARE_INTERFACE(QorICamera, QorBaseUnknown, QorICamera_OPS)

// The frame's 3D camera. Defaults: eye (0, 0, 100), sight (0, 0, -1), up (0, 1, 0), target (0, 0, 0),
// type 1 (parallel), zoom 1, view angle 30 degrees. A sight or up direction parallel to the other is
// refused with E_INVALIDARG.
class QorFrm3DCamera : public QorICamera {
  QOR_DECLARE_CLASS(QorFrm3DCamera)
public:
  QorFrm3DCamera();
  // Takes no target, type, zoom or view angle; those are changed afterwards through the setters.
  QorFrm3DCamera(const QorUnicodeString& iName, const QorMathPoint& iEye, const QorMathDirection& iSight,
                 const QorMathDirection& iUp);
  ~QorFrm3DCamera() override;

  HRESULT GetName(QorUnicodeString& oName) override;
  HRESULT SetName(const QorUnicodeString& iName) override;
  HRESULT GetEye(QorMathPoint& oEye) override;
  HRESULT SetEye(const QorMathPoint& iEye) override;
  HRESULT GetSight(QorMathDirection& oSight) override;
  // The check involves the current up direction. From the defaults, looking along (0, 1, 0) with
  // up (1, 0, 0) needs SetUp first: the reverse order is refused, because the new sight is
  // parallel to the old up.
  HRESULT SetSight(const QorMathDirection& iSight) override;
  HRESULT GetUp(QorMathDirection& oUp) override;
  HRESULT SetUp(const QorMathDirection& iUp) override;
  HRESULT GetTarget(QorMathPoint& oTarget) override;
  HRESULT SetTarget(const QorMathPoint& iTarget) override;
  int GetType() override { return _type; }
  HRESULT SetType(int iType) override;
  double GetZoom() override { return _zoom; }
  HRESULT SetZoom(double iZoom) override;
  // Convert before using standard trigonometric functions, which take radians: 30 degrees is about
  // 0.524.
  double GetViewAngle() override { return _angle; }
  HRESULT SetViewAngle(double iDegrees) override;

private:
  QorUnicodeString _name;
  // The target is stored apart from the sight; the defaults agree, as (0, 0, 0) minus (0, 0, 100)
  // points along (0, 0, -1).
  QorMathPoint _eye, _target;
  QorMathDirection _sight, _up;
  int _type = 1;
  // Both values have a field whatever the type is, but zoom belongs to type 1 and the angle to
  // type 0.
  double _zoom = 1.0, _angle = 30.0;
};
#pragma GCC visibility pop
