#pragma once
// Viewpoints: what a viewer shows (the representations added to it, one reference each, never destroyed
// by the viewpoint; a representation destroyed elsewhere is dropped) and from where.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "QorMathematics/QorMath2D.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include <vector>

class QorRep;
class QorICamera;

class QorViewpoint : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorViewpoint)
public:
  QorViewpoint();
  ~QorViewpoint() override;
  QorViewpoint(const QorViewpoint&) = delete;
  QorViewpoint& operator=(const QorViewpoint&) = delete;

  // Adds a representation once (0 for null or a repeat).
  int AddRep(QorRep* iRep);
  int RemoveRep(QorRep* iRep);
  void RemoveAllReps();
  // Representations shown, from 1 (destroyed ones are dropped first).
  int GetRepCount();
  QorRep* GetRep(int iPosition);
  int HasRep(const QorRep* iRep) const;
  virtual int Is3D() const { return 0; }

  // Box of what is shown (world coordinates): 0 when there is nothing.
  int GetBounds(double oMin[3], double oMax[3]);

private:
  void Purge();
  std::vector<QorRep*> _reps;
};

// A 3D viewpoint: a camera (eye, target, up; type 0 conic with a view angle, 1 parallel with a field of
// view given by the zoom) that frames what is shown until it is placed explicitly.
class Qor3DViewpoint : public QorViewpoint {
  QOR_DECLARE_CLASS(Qor3DViewpoint)
public:
  enum StandardView { Iso = 0, Front, Back, Left, Right, Top, Bottom };
  // Isometric view, framing its content.
  Qor3DViewpoint();
  ~Qor3DViewpoint() override;
  int Is3D() const override { return 1; }

  void SetEye(const QorMathPoint& iEye) { _eye = iEye; _fit = false; }
  void SetTarget(const QorMathPoint& iTarget) { _target = iTarget; _fit = false; }
  void SetUp(const QorMathDirection& iUp) { _up = iUp; }
  const QorMathPoint& GetEye() const { return _eye; }
  const QorMathPoint& GetTarget() const { return _target; }
  const QorMathDirection& GetUp() const { return _up; }
  // Direction from the eye to the target ((0, 0, -1) when they coincide).
  QorMathDirection GetSight() const;
  void SetProjectionType(int iType) { _type = iType ? 1 : 0; }
  int GetProjectionType() const { return _type; }
  // Conic: full vertical view angle in degrees.
  void SetViewAngle(double iDegrees) { _angle = iDegrees; }
  double GetViewAngle() const { return _angle; }
  // Parallel: height of the visible field in model length (its zoom is 1 / field).
  void SetField(double iHeight) { if (iHeight > 0.0) { _field = iHeight; _fit = false; } }
  double GetField() const { return _field; }
  // Looks along a standard direction and frames the content at the next drawing.
  void SetStandardView(StandardView iView);
  // The view named "iso", "front", "back", "left", "right", "top" or "bottom" (case ignored); -1 otherwise.
  static int StandardViewFromName(const char* iName);
  // Takes the camera's placement and projection.
  void SetCamera(QorICamera* iCamera);
  // Frames the content now along the current sight (and at each drawing while not placed explicitly).
  void Reframe();
  int IsFraming() const { return _fit ? 1 : 0; }

private:
  QorMathPoint _eye, _target;
  QorMathDirection _up;
  int _type = 1;
  double _angle = 30.0, _field = 100.0;
  bool _fit = true;
};

// A 2D viewpoint: the model point shown at the centre of the view (its origin) and the visible field.
class Qor2DViewpoint : public QorViewpoint {
  QOR_DECLARE_CLASS(Qor2DViewpoint)
public:
  Qor2DViewpoint();
  ~Qor2DViewpoint() override;
  void GetOrigin(QorMathPoint2D& oOrigin) const { oOrigin = QorMathPoint2D(_ox, _oy); }
  QorMathPoint2D GetOrigin() const { return QorMathPoint2D(_ox, _oy); }
  // Moves the view; the field is kept.
  void SetOrigin(const QorMathPoint2D& iOrigin);
  // Visible field (model lengths), at least iWidth x iHeight.
  void SetField(double iWidth, double iHeight);
  void GetField(double& oWidth, double& oHeight) const { oWidth = _fw; oHeight = _fh; }
  // Shows the box (xmin, xmax, ymin, ymax).
  void ReframeOn(double iXMin, double iXMax, double iYMin, double iYMax);
  // Frames the content now (and at each drawing until placed explicitly).
  void Reframe();
  int IsFraming() const { return _fit ? 1 : 0; }

private:
  double _ox = 0.0, _oy = 0.0, _fw = 100.0, _fh = 100.0;
  bool _fit = true;
};
#pragma GCC visibility pop
