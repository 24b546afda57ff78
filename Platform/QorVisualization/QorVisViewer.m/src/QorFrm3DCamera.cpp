// The frame's 3D camera.
#include "QorVisualization/QorICamera.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <cmath>

// Stores the frame camera's eye, target, sight and up directions and its projection values. Sight
// and up must not be parallel, since together they orient the view; the constructor replaces an
// unsuitable up direction, while the setters refuse one. Each setter changes a single value, so
// moving the eye or sight leaves the target where it was.
QOR_IMPLEMENT_CLASS(QorFrm3DCamera, QorICamera, QorKindClass, "QorNull", "QorVisualization")

namespace
{
bool Parallel(const QorMathDirection& a, const QorMathDirection& b)
{
  // The cross product vanishes for opposite directions as well as equal ones.
  return a.Cross(b.GetVector()).Norm() < 1e-9;
}
} // namespace

QorFrm3DCamera::QorFrm3DCamera()
    : _eye(0.0, 0.0, 100.0), _target(0.0, 0.0, 0.0), _sight(0.0, 0.0, -1.0), _up(0.0, 1.0, 0.0)
{
}

QorFrm3DCamera::QorFrm3DCamera(const QorUnicodeString& iName, const QorMathPoint& iEye, const QorMathDirection& iSight,
                               const QorMathDirection& iUp)
    : QorFrm3DCamera()
{
  _name = iName;
  _eye = iEye;
  _sight = iSight;
  if (!Parallel(iSight, iUp)) _up = iUp;
  else _up = Parallel(iSight, QorMathK) ? QorMathJ : QorMathK;
  _target = _eye + 100.0 * _sight;
}

QorFrm3DCamera::~QorFrm3DCamera() {}

HRESULT QorFrm3DCamera::GetName(QorUnicodeString& oName)
{
  oName = _name;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetName(const QorUnicodeString& iName)
{
  _name = iName;
  return S_OK;
}
HRESULT QorFrm3DCamera::GetEye(QorMathPoint& oEye)
{
  oEye = _eye;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetEye(const QorMathPoint& iEye)
{
  _eye = iEye;
  return S_OK;
}
HRESULT QorFrm3DCamera::GetSight(QorMathDirection& oSight)
{
  oSight = _sight;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetSight(const QorMathDirection& iSight)
{
  // Tested against the current up direction, so the order of calls can matter when both change. A
  // refusal leaves the camera unchanged.
  if (Parallel(iSight, _up)) return E_INVALIDARG;
  _sight = iSight;
  return S_OK;
}
HRESULT QorFrm3DCamera::GetUp(QorMathDirection& oUp)
{
  oUp = _up;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetUp(const QorMathDirection& iUp)
{
  if (Parallel(iUp, _sight)) return E_INVALIDARG;
  _up = iUp;
  return S_OK;
}
HRESULT QorFrm3DCamera::GetTarget(QorMathPoint& oTarget)
{
  oTarget = _target;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetTarget(const QorMathPoint& iTarget)
{
  _target = iTarget;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetType(int iType)
{
  if (iType != 0 && iType != 1) return E_INVALIDARG;
  _type = iType;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetZoom(double iZoom)
{
  // The negated comparison also rejects a value that is not a number.
  if (!(iZoom > 0.0) || !std::isfinite(iZoom)) return E_INVALIDARG;
  _zoom = iZoom;
  return S_OK;
}
HRESULT QorFrm3DCamera::SetViewAngle(double iDegrees)
{
  if (!(iDegrees > 0.0 && iDegrees < 180.0)) return E_INVALIDARG;
  _angle = iDegrees;
  return S_OK;
}
