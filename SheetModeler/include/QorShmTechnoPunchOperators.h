#pragma once
// Tool bodies of the punches (the solid shape a stamp gives the sheet) and the placement of user punches
// and dies. Every punch operator answers its tool body with GetResult and the faces through which the
// stamped sheet is opened with GetOpenedFaces; its journal tags the faces built from the profile's base
// line with the information number 1 (bottom) and those from its top line with 2 (top). Run writes the
// raised radius, the moved point and the grown lengths back into the operator.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorTopologicalOperators/QorTopOperator.h"

// Kinds of punch (the punch feature's "Type").
enum QorShfPunchType {
  QorShfPointStamp = 1,
  QorShfExtrudedHole = 2,
  QorShfCurveStamp = 3,
  QorShfSurfaceStamp = 4,
  QorShfBridge = 5,
  QorShfLouver = 6,
  QorShfStiffeningRib = 7,
  QorShfUserStamp = 8
};
// Ends of a curve stamp's band (the punch's "LimitsOption").
enum QorShfPunchLimitsOption { QorShfStraightEnds = 1, QorShfArcEnds = 2 };

class QorShmTechnoPunchOperator : public QorDynOperator {
public:
  QorShmTechnoPunchOperator(QorGeoFactory_var& iFactory, QorTpkJournalList* iJournal);
  QorShmTechnoPunchOperator(const QorShmTechnoPunchOperator&) = default;
  QorShmTechnoPunchOperator& operator=(const QorShmTechnoPunchOperator&) = default;
  ~QorShmTechnoPunchOperator() override;
  // Does nothing: 0.
  int Run() override;
  // The opened faces in the order Run found them (the list is emptied first). Answers 1.
  int GetOpenedFaces(QorListPtrQorFace& oFaces);

protected:
  QorListPtrQorFace _opened;
};

// Point stamp (type 1: a boss with a conical flank and a filleted top) and extruded hole (type 2: a
// truncated cone opened at both ends): a profile revolved about the stamping axis.
class QorShmTechnoPointPunchOperator : public QorShmTechnoPunchOperator {
public:
  QorShmTechnoPointPunchOperator(QorGeoFactory_var& iFactory, QorShfPunchType& iType, double iThickness, double iDiameter,
                                 double iHeight, double iAngle, double iRadius, QorMathPoint& iPoint,
                                 QorMathDirection& iDirection, QorTpkJournalList* iJournal);
  ~QorShmTechnoPointPunchOperator() override;
  // 1 with the tool body; 0 for a flank angle not in (0, 180) degrees.
  int Run() override;
  double GetDiameter() const { return _diameter; }
  double GetHeight() const { return _height; }
  double GetRadius() const { return _radius; }
  const QorMathPoint& GetPoint() const { return _point; }

private:
  QorShfPunchType _type;
  double _thickness, _diameter, _height, _angle, _radius;
  QorMathPoint _point;
  QorMathDirection _direction;
};

// Bridge (type 5): a trapezoid with filleted top corners in the plane (D, Z), extruded across by the
// width; opened through its bottom and both end caps (end caps tagged 3 and 4).
class QorShmTechnoBridgePunchOperator : public QorShmTechnoPunchOperator {
public:
  QorShmTechnoBridgePunchOperator(QorGeoFactory_var& iFactory, double iThickness, double iWidth, double iSpan,
                                  double iHeight, double iAngle, double iRadius, QorMathPoint& iPoint,
                                  QorMathDirection& iDirection, QorMathDirection& iSecond, QorTpkJournalList* iJournal);
  ~QorShmTechnoBridgePunchOperator() override;
  // 1 with the tool body; 0 for D parallel to Z or a flank angle not in (0, 180) degrees.
  int Run() override;
  double GetSpan() const { return _span; }
  double GetHeight() const { return _height; }

private:
  double _thickness, _width, _height, _angle, _span, _radius;
  QorMathPoint _point;
  QorMathDirection _direction, _second;
};

// Stiffening rib (type 7): two flanks joined by a crown arc in the plane (D, Z), extruded across by the
// length; opened through its bottom, its end caps tagged 0.
class QorShmTechnoStiffnessPunchOperator : public QorShmTechnoPunchOperator {
public:
  QorShmTechnoStiffnessPunchOperator(QorGeoFactory_var& iFactory, double iThickness, double iHeight, double iLength,
                                     double iAngle, double iRadius, QorMathPoint& iPoint, QorMathDirection& iDirection,
                                     QorMathDirection& iSecond, QorTpkJournalList* iJournal);
  ~QorShmTechnoStiffnessPunchOperator() override;
  // 1 with the tool body; 0 for D parallel to Z or a flank angle not in (0, 180) degrees.
  int Run() override;
  double GetLength() const { return _length; }
  double GetHeight() const { return _height; }

private:
  double _thickness, _height, _length, _angle, _radius;
  QorMathPoint _point;
  QorMathDirection _direction, _second;
};

// Surface stamp (type 4: the area of a closed sketch profile raised) and curve stamp (type 3: a band of
// width W along a sketched curve, its ends closed by the limits option): the flat region extruded along Z
// by the height, its sides drafted by 90 - A, its top edges filleted, its bottom thickened by t/2; opened
// through its bottom. The fillet and the thickening are left out when the kernel cannot make them.
class QorShmTechnoSurfacePunchOperator : public QorShmTechnoPunchOperator {
public:
  QorShmTechnoSurfacePunchOperator(QorGeoFactory_var& iFactory, QorShfPunchType& iType, double iThickness, double iWidth,
                                   double iHeight, double iAngle, double iRadius, QorISpecObject_var& iSketch,
                                   QorMathDirection& iDirection, QorShfPunchLimitsOption& iLimits,
                                   QorTpkJournalList* iJournal);
  ~QorShmTechnoSurfacePunchOperator() override;
  // 1 with the tool body; 0 without a single sketch body and plane, or for a flank angle not in (0, 180).
  int Run() override;
  double GetRadius() const { return _radius; }

private:
  QorShfPunchType _type;
  double _thickness, _width, _height, _angle, _radius;
  QorISpecObject_var _sketch;
  QorMathDirection _direction;
  QorShfPunchLimitsOption _limits;
};

// Louver (type 6): the sketch profile extruded by the height, its top turned by 90 - A1 about the side
// face on the open edge (an edge sharp-cornered at both ends), its other sides drafted by A2, the top's
// edges filleted; opened through its bottom and the face on the open edge.
class QorShmTechnoLouverPunchOperator : public QorShmTechnoPunchOperator {
public:
  QorShmTechnoLouverPunchOperator(QorGeoFactory_var& iFactory, double iThickness, double iHeight, double iAngle1,
                                  double iAngle2, double iRadius, QorISpecObject_var& iSketch,
                                  QorMathDirection& iDirection, QorTpkJournalList* iJournal);
  ~QorShmTechnoLouverPunchOperator() override;
  // 1 with the tool body; 0 without a single sketch body and plane, or when the outline has no open edge
  // (no edge sharp-cornered at both ends: a circle, a slot).
  int Run() override;
  // The first edge of the body's wires whose both corners are sharp (empty when none). Answers 1.
  int GetOpenEdge(const QorBody_var& iBody, QorEdge_var& oEdge);
  double GetRadius() const { return _radius; }

private:
  double _thickness, _height, _angle1, _angle2, _radius;
  QorISpecObject_var _sketch;
  QorMathDirection _direction;
};

// Copy of a body placed by the rigid move taking the origin to P and the x, y, z axes to D, Z x D, Z.
class QorShmTechnoPlacement {
public:
  // The 12 coefficients of the move (D, Y, Z, P); 0 when D is parallel to Z (within the resolution).
  static int Coefficients(const QorMathPoint& iPoint, const QorMathDirection& iDirection, const QorMathDirection& iSecond,
                          double iResolution, double oCoef[12]);
};

// User stamp (type 8): the user's punch body placed on the sheet; the copy is recorded in the journal.
class QorShmTechnoUserPunchOperator : public QorShmTechnoPunchOperator {
public:
  QorShmTechnoUserPunchOperator(QorGeoFactory_var& iFactory, double iThickness, QorMathPoint& iPoint,
                                QorMathDirection& iDirection, QorMathDirection& iSecond, QorBody_var& iBody,
                                QorTpkJournalList* iJournal);
  ~QorShmTechnoUserPunchOperator() override;
  // 1 with the placed copy; 0 when D is parallel to Z or the body cannot be copied.
  int Run() override;
  const QorMathDirection& GetThirdDirection() const { return _third; }

private:
  double _thickness;
  QorMathPoint _point;
  QorMathDirection _direction, _second, _third;
  QorBody_var _body;
};

// Die placement: the die body placed on the sheet; only the move is recorded.
class QorShmTechnoMatrixOperator : public QorDynOperator {
public:
  QorShmTechnoMatrixOperator(QorGeoFactory_var& iFactory, double iThickness, QorMathPoint& iPoint,
                             QorMathDirection& iDirection, QorMathDirection& iSecond, QorBody_var& iBody,
                             QorTpkJournalList* iJournal);
  QorShmTechnoMatrixOperator(const QorShmTechnoMatrixOperator&) = default;
  QorShmTechnoMatrixOperator& operator=(const QorShmTechnoMatrixOperator&) = default;
  ~QorShmTechnoMatrixOperator() override;
  // 1 with the placed copy; 0 when D is parallel to Z or the body cannot be copied.
  int Run() override;
  const QorMathDirection& GetThirdDirection() const { return _third; }

private:
  double _thickness;
  QorMathPoint _point;
  QorMathDirection _direction, _second, _third;
  QorBody_var _body;
};
#pragma GCC visibility pop
