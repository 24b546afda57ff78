#pragma once
// The geometry factory: a document's geometry container (type "TpkGeom"). Every body, curve, surface,
// point and law lives in one factory and has a persistent tag unique in it (positive, never reused;
// 0 means "no tag").
//
// Ownership: the factory keeps one reference on each object it creates until Remove; objects created
// here are answered as borrowed pointers (a handle made from one holds its own reference). Cells and
// domains live as long as a body, a domain, a cell or a journal uses them.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeometry.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"

#include <memory>

class QorGeoFactoryData;

class QorGeoFactory : public QorITpkContainer {
  QOR_DECLARE_CLASS(QorGeoFactory)
public:
  // A new factory (one reference, the caller's).
  QorGeoFactory();
  ~QorGeoFactory() override;

  // "TpkGeom": the type name of the geometry container.
  const char* IsA() const override { return "TpkGeom"; }
  int IsAKindOf(const char* iName) const override;
  // QorITpkContainer.
  QorITpkObject* FindObjectFromTag(unsigned long iTag) const override;
  const char* GetContainerType() const override { return "TpkGeom"; }
  QorGeometry* FindGeometryFromTag(unsigned long iTag) const;

  // Resolution: a length below it does not count; compared with 1 - |cos| for parallelism.
  // GetResolution(0) is 1.0e-3 mm unless set.
  double GetResolution(int iKind = 0) const;
  void SetResolution(double iResolution);

  // Removes an object from the factory's ownership (modes 0 and 1 alike). What another body, cell,
  // edge or journal still refers to stays alive. Answers 1 when the factory owned it.
  int Remove(QorBaseUnknown* iObject, int iMode = 0);
  // Objects the factory owns.
  int GetNumberOfBodies() const;
  void GetBodies(QorListPtrQorBody& oBodies) const;
  int GetNumberOfObjects() const;
  int Owns(const QorBaseUnknown* iObject) const;

  // A build's scope: when the outermost one closes, the objects made while it was open leave the factory, but the
  // bodies something else holds (results). What the build made for its own use goes then; a curve, a surface, a
  // point, a law or a domain that a result (a cell, a journal, a handle) still holds stays as long as it does.
  // Scopes nest; the factory lives at least as long as its scopes.
  class Scope {
  public:
    explicit Scope(QorGeoFactory* iFactory);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    QorGeoFactory* _factory;
  };

  // Bodies.
  QorBody* CreateBody();

  // Points.
  QorCartesianPoint* CreateCartesianPoint(const QorMathPoint& iPoint);
  QorPointOnEdgeCurve* CreatePointOnEdgeCurve(QorEdgeCurve* iCurve, const QorCrvParam& iParam);

  // Lines. Through two points: limits [0, distance], parameter 0 at the first point. From a point and a
  // direction: limits (-QorMathInfinite, QorMathInfinite). A copy of a line moved through two points.
  QorLine* CreateLine(const QorMathPoint& iFirst, const QorMathPoint& iSecond);
  QorLine* CreateLine(const QorMathPoint& iOrigin, const QorMathDirection& iDirection);
  QorLine* CreateLine(const QorLine* iSource, const QorMathPoint& iFirst, const QorMathPoint& iSecond);
  // Circles: in a plane given by its frame (centre at the plane's origin, angles from its first
  // direction towards its second, in radians); on a plane surface at surface parameters of the centre.
  QorCircle* CreateCircle(const QorMathPlane& iPlane, double iRadius, double iStartAngle, double iEndAngle);
  QorCircle* CreateCircle(const QorPlane* iSupport, double iRadius, double iCenterU, double iCenterV,
                          double iStartAngle, double iEndAngle);
  // Half circle from iStartAngle to iStartAngle + pi.
  QorCircle* CreateHalfCircle(const QorMathPlane& iPlane, double iRadius, double iStartAngle = 0.0);
  // Arc through three points (null when they are aligned).
  QorCircle* CreateArc(const QorMathPoint& iFirst, const QorMathPoint& iMiddle, const QorMathPoint& iLast);
  // Spline through points (null with fewer than two).
  QorCurve* CreateSpline(const QorMathPoint* iPoints, int iCount);
  // Edge curve on a curve, over its limits or the given ones.
  QorEdgeCurve* CreateEdgeCurve(QorCurve* iCurve);
  QorEdgeCurve* CreateEdgeCurve(QorCurve* iCurve, const QorCrvLimits& iLimits);

  // Surfaces.
  QorPlane* CreatePlane(const QorMathPlane& iPlane);
  QorPlane* CreatePlane(const QorMathPoint& iOrigin, const QorMathVector& iFirst, const QorMathVector& iSecond);
  QorCylinder* CreateCylinder(const QorMathAxis& iAxis, double iRadius);
  // Curves on a surface: a line between two surface parameters; an arc through three surface parameters.
  QorPLine* CreatePLine(QorSurface* iSurface, const QorSurParam& iFirst, const QorSurParam& iSecond);
  QorPCircle* CreatePCircle(QorSurface* iSurface, const QorSurParam& iFirst, const QorSurParam& iMiddle,
                            const QorSurParam& iLast);

  // Laws: constant over (-QorMathInfinite, QorMathInfinite).
  QorLaw* CreateConstantLaw(double iValue);

  // What a build keeps between its runs, to take again when the same inputs come back, under a key of the
  // build's own: dropped with the factory, before the objects the factory owns.
  class Kept {
  public:
    virtual ~Kept() = default;
  };
  // Null while keeping is off.
  Kept* GetKept(const void* iKey) const;
  // Keeps iData under iKey in place of what was kept there (null, or keeping off: drops it).
  void SetKept(const void* iKey, std::unique_ptr<Kept> iData);
  // Whether the builds of the process keep anything (on by default; off, every build runs whole: what the
  // kept results must give).
  static void SetKeeping(bool iKeeping);

  QorGeoFactoryData* GetFactoryData() const { return _fd; }

private:
  QorGeoFactoryData* _fd;
};
QOR_DECLARE_GEO_HANDLE(QorGeoFactory, QorITpkContainer_var)

// The factory's own objects get their tag and enter its ownership through this call (platform use).
void QorGeoFactoryAdopt(QorGeoFactory* iFactory, QorGeometry* iObject, int iOwned);
#pragma GCC visibility pop
