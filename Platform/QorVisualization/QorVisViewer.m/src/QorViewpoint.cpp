// Viewpoints.
#include "QorVisualization/QorViewpoint.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisCollector.h"
#include "QorVisualization/QorICamera.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorVisManager.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

// Keeps the list of representations shown in a view and the camera or window that frames them. The
// base class holds one reference on each listed representation and drops destroyed ones in Purge,
// which the counting, positional and bounds methods run first. Both Reframe methods take the box
// from GetBounds: the 3D one moves eye and target along the current sight, the 2D one recentres
// the window. Standard views and Reframe raise _fit, while explicit camera or window settings
// clear it.
QOR_IMPLEMENT_CLASS(QorViewpoint, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS(Qor3DViewpoint, QorViewpoint, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS(Qor2DViewpoint, QorViewpoint, QorKindClass, "QorNull", "QorVisualization")

QorViewpoint::QorViewpoint() {}

QorViewpoint::~QorViewpoint()
{
  // The manager keeps bare pointers to this viewpoint in its attachments and set links, so they
  // must go before the object does.
  QorVisManager::GetVisManager()->ForgetViewpoint(this);
  for (QorRep* r : _reps) r->Release();
}

int QorViewpoint::AddRep(QorRep* iRep)
{
  // HasRep keeps the list free of duplicates, so one RemoveRep undoes one AddRep and the reference
  // counts stay paired.
  if (!iRep || iRep->IsDestroyed() || HasRep(iRep)) return 0;
  iRep->AddRef();
  _reps.push_back(iRep);
  return 1;
}

int QorViewpoint::RemoveRep(QorRep* iRep)
{
  auto it = std::find(_reps.begin(), _reps.end(), iRep);
  if (it == _reps.end()) return 0;
  _reps.erase(it);
  iRep->Release();
  return 1;
}

void QorViewpoint::RemoveAllReps()
{
  // The list is emptied before the first Release, so a release that reaches back to this viewpoint
  // finds no half-processed entries.
  std::vector<QorRep*> reps;
  reps.swap(_reps);
  for (QorRep* r : reps) r->Release();
}

void QorViewpoint::Purge()
{
  for (auto it = _reps.begin(); it != _reps.end();) {
    if ((*it)->IsDestroyed()) {
      QorRep* r = *it;
      // erase returns the next valid position, and the local r keeps the pointer for the Release
      // that follows.
      it = _reps.erase(it);
      r->Release();
    } else {
      ++it;
    }
  }
}

int QorViewpoint::GetRepCount()
{
  Purge();
  return int(_reps.size());
}

// Positions start at 1: with three live representations 1 to 3 are answered, while 0 and 4 give
// null. No reference is added for the caller.
QorRep* QorViewpoint::GetRep(int iPosition)
{
  Purge();
  return (iPosition >= 1 && iPosition <= int(_reps.size())) ? _reps[std::size_t(iPosition - 1)] : nullptr;
}

int QorViewpoint::HasRep(const QorRep* iRep) const
{
  // No purge happens here because the method is const, so a destroyed representation still counts
  // until the next Purge.
  return std::find(_reps.begin(), _reps.end(), iRep) != _reps.end() ? 1 : 0;
}

int QorViewpoint::GetBounds(double oMin[3], double oMax[3])
{
  Purge();
  QorVisCollector c;
  for (QorRep* r : _reps) c.Add(r);
  // With nothing to measure, oMin and oMax are left untouched, so callers must test the result
  // before reading them.
  if (!c.hasBounds) return 0;
  for (int i = 0; i < 3; ++i) {
    oMin[i] = c.bmin[i];
    oMax[i] = c.bmax[i];
  }
  return 1;
}

// 3D viewpoint.
Qor3DViewpoint::Qor3DViewpoint() : _eye(100.0, 100.0, 100.0), _target(0.0, 0.0, 0.0), _up(QorMathK) {}
Qor3DViewpoint::~Qor3DViewpoint() {}

QorMathDirection Qor3DViewpoint::GetSight() const
{
  QorMathVector v = _target - _eye;
  // Eye and target in the same place give no direction to normalise, so the view looks down the Z
  // axis.
  if (v.Norm() < 1e-12) return QorMathDirection(0.0, 0.0, -1.0);
  return QorMathDirection(v);
}

void Qor3DViewpoint::SetStandardView(StandardView iView)
{
  struct Std {
    double s[3], u[3];
  };
  // Each row is a sight direction and an up direction. Rows are picked by enum value, so their
  // order must match StandardView and the names in StandardViewFromName. Top and bottom look along
  // Z and therefore need Y as up.
  static const Std views[] = {
      {{-1, -1, -1}, {0, 0, 1}}, // iso
      {{0, 1, 0}, {0, 0, 1}},    // front
      {{0, -1, 0}, {0, 0, 1}},   // back
      {{1, 0, 0}, {0, 0, 1}},    // left
      {{-1, 0, 0}, {0, 0, 1}},   // right
      {{0, 0, -1}, {0, 1, 0}},   // top
      {{0, 0, 1}, {0, 1, 0}},    // bottom
  };
  int i = (iView >= Iso && iView <= Bottom) ? int(iView) : 0;
  const Std& v = views[i];
  QorMathVector s(v.s[0], v.s[1], v.s[2]);
  // The eye goes 100 back from the unchanged target: for the top view of target (0, 0, 0), sight
  // (0, 0, -1) gives eye (0, 0, 100).
  _eye = _target - 100.0 * QorMathDirection(s).GetVector();
  _up = QorMathDirection(v.u[0], v.u[1], v.u[2]);
  _fit = true;
}

// Ignores case and returns the row index used by SetStandardView, 0 to 6, or -1 for a null or
// unknown name.
int Qor3DViewpoint::StandardViewFromName(const char* iName)
{
  static const char* const names[] = {"iso", "front", "back", "left", "right", "top", "bottom"};
  if (!iName) return -1;
  for (int i = 0; i < 7; ++i)
    if (strcasecmp(iName, names[i]) == 0) return i;
  return -1;
}

void Qor3DViewpoint::SetCamera(QorICamera* iCamera)
{
  if (!iCamera) return;
  QorMathPoint eye, target;
  QorMathDirection sight, up;
  iCamera->GetEye(eye);
  iCamera->GetTarget(target);
  iCamera->GetSight(sight);
  iCamera->GetUp(up);
  double dist = (target - eye).Norm();
  // Written as a negated test so that a NaN distance also falls back to 100.
  if (!(dist > 1e-9)) dist = 100.0;
  _eye = eye;
  // The sight decides the direction and the camera's target only the distance: eye (0, 0, 0),
  // target (3, 4, 0) and sight (0, 0, -1) give distance 5 and target (0, 0, -5).
  _target = eye + dist * sight.GetVector();
  _up = up;
  _type = iCamera->GetType() == 0 ? 0 : 1;
  _angle = iCamera->GetViewAngle();
  double zoom = iCamera->GetZoom();
  // Field and zoom are inverse: zoom 2 gives a field of 50. A zoom of zero or less gives 100.
  _field = zoom > 0.0 ? 100.0 / zoom : 100.0;
  _fit = false;
}

void Qor3DViewpoint::Reframe()
{
  double lo[3], hi[3];
  if (GetBounds(lo, hi)) {
    QorMathPoint c(0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2]));
    // Half the box diagonal, the radius of the sphere around the box. A box of 2 x 4 x 4 has
    // diagonal 6, so r is 3, the eye goes 13 back from the centre and the field becomes 6.3.
    double r = 0.5 * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                               (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (!(r > 1e-9)) r = 1.0;
    // Must be read before _target and _eye change, since GetSight derives the direction from them.
    QorMathDirection s = GetSight();
    _target = c;
    _eye = c - (4.0 * r + 1.0) * s.GetVector();
    _field = 2.0 * r * 1.05;
  }
  _fit = true;
}

// 2D viewpoint.
Qor2DViewpoint::Qor2DViewpoint() {}
Qor2DViewpoint::~Qor2DViewpoint() {}

void Qor2DViewpoint::SetOrigin(const QorMathPoint2D& iOrigin)
{
  _ox = iOrigin.GetX();
  _oy = iOrigin.GetY();
  _fit = false;
}

void Qor2DViewpoint::SetField(double iWidth, double iHeight)
{
  // Width and height are checked separately: a zero, negative, infinite or NaN value leaves that
  // extent as it was.
  if (iWidth > 0.0 && std::isfinite(iWidth)) _fw = iWidth;
  if (iHeight > 0.0 && std::isfinite(iHeight)) _fh = iHeight;
  _fit = false;
}

void Qor2DViewpoint::ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax)
{
  if (!std::isfinite(iXMin) || !std::isfinite(iXMax) || !std::isfinite(iYMin) || !std::isfinite(iYMax)) return;
  if (iXMin > iXMax) std::swap(iXMin, iXMax);
  if (iYMin > iYMax) std::swap(iYMin, iYMax);
  _ox = 0.5 * (iXMin + iXMax);
  _oy = 0.5 * (iYMin + iYMax);
  double w = iXMax - iXMin, h = iYMax - iYMin;
  double s = std::max(w, h);
  // A flat extent borrows the other one, so a vertical line of height 10 gets a 10 by 10 window; a
  // single point gets 1 by 1.
  _fw = w > 1e-9 ? w : (s > 1e-9 ? s : 1.0);
  _fh = h > 1e-9 ? h : (s > 1e-9 ? s : 1.0);
  _fit = false;
}

void Qor2DViewpoint::Reframe()
{
  double lo[3], hi[3];
  if (GetBounds(lo, hi)) {
    ReframeOn(lo[0], hi[0], lo[1], hi[1]);
    // Adds 8 percent to each extent around the same centre, so a width of 100 becomes 108.
    _fw *= 1.08;
    _fh *= 1.08;
  }
  // Set last because ReframeOn clears the flag.
  _fit = true;
}
