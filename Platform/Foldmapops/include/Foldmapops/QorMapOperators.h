#pragma once
// Fold/unfold mapping operators: carry bodies between the folded and the flattened state.
//
// Cylinder mapping (CreateQorMapOperCyl). With the folded axis (O, X, Y, Z), the flattened axis
// (O', X', Y', Z'), the bend angle a (radians) and the developed length L, a folded point p at
// x = (p - O).X, y = (p - O).Y, z = (p - O).Z, r = sqrt(x2 + y2), theta = atan2(y, x) taken in the window
// of length 2 pi centred on [0, a], goes to O' + r X' + (L theta / a) Y' + z Z' (flag 0); flag 1 maps
// back: theta = (q - O').Y' a / L, r = (q - O').X', z = (q - O').Z', image O + r (cos theta X +
// sin theta Y) + z Z. Radii and the section along the axis are kept; the zone's angle develops into
// length L along Y'. Coaxial cylinders, planes through the axis and planes across it map exactly to
// planes (and back); other faces are rebuilt from their mapped geometry. A face of the third face list
// takes, as its image support, the surface at the same position of the surface list. The journal gets
// a modification (23) per face. The first and second face lists are accepted and not used.
//
// Swept-wall mapping (CreateQorMapOperSweptWall). Computing form: the formed surface Sf(u, v) is the
// first domain of the formed profile swept along the formed guide (u: arc length along the guide, v:
// arc length along the profile), keeping its attitude to the view normal; the flat surface is
// Sp(u, v) = Gp(u) + v w(u), w the unit normal to the flat guide in the flat plane on the side the
// profile leaves the guide. The result is a skin on Sp covering the flange, oriented along du x dv.
// Mapping form: MapBody carries a body lying on Sf (or its footprint on Sf) to Sp point by point
// (Sf(u, v) to Sp(u, v); flag 1 the reverse), limited to the second body's extent when one is given.
// The operator is a factory object: the caller frees it with the factory's Remove.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathAxis.h"
#include "QorTopologicalOperators/QorTopOperator.h"

class QorMapOperCyl : public QorTopOperator {
public:
  QorMapOperCyl(QorGeoFactory* iFactory, QorBody* iBody, int iFlag, const QorMathAxis& iFolded, const QorMathAxis& iFlat,
                double iAngle, double iLength, QorTpkJournalList* iJournal, QorListPtrQorFace* iFaces3,
                QorListPtrQorSurface* iSurfaces);
  ~QorMapOperCyl() override;
  int Run() override;
  // The image of one point.
  QorMathPoint MapPoint(const QorMathPoint& iPoint) const;

private:
  QorBody* _body;
  int _flag;
  QorMathAxis _fd, _fp;
  double _angle, _length;
  std::vector<std::pair<QorFace*, QorSurface*>> _prescribed; // one reference each
};

QorMapOperCyl* CreateQorMapOperCyl(QorGeoFactory* iFactory, QorBody* iBody, int iFlag, const QorMathAxis& iFolded,
                                   const QorMathAxis& iFlat, double iAngle, double iLength, QorTpkJournalList* iJournal,
                                   QorListPtrQorFace* iFaces1 = nullptr, QorListPtrQorFace* iFaces2 = nullptr,
                                   QorListPtrQorFace* iFaces3 = nullptr, QorListPtrQorSurface* iSurfaces = nullptr);

class QorSweptWallData;

class QorMapOperSweptWall : public QorGeometry {
  QOR_DECLARE_CLASS(QorMapOperSweptWall)
public:
  // Computing form.
  QorMapOperSweptWall(QorGeoFactory* iFactory, QorBody* iFormGuide, QorBody* iFlatGuide, QorBody* iFormProfile, int iFlag,
                      const QorMathDirection& iFirstNormal, const QorMathDirection& iSecondNormal, double iThickness,
                      QorTpkJournalList* iJournal);
  // Mapping form.
  QorMapOperSweptWall(QorGeoFactory* iFactory, int iFlag, QorTpkJournalList* iJournal);
  ~QorMapOperSweptWall() override;
  // Computing form: 0 on success.
  int Run();
  // The flat skin (handed over).
  QorBody* GetResult();
  // The formed and the flat spline surfaces as one-face bodies (handed over), and their journals
  // (creation of each surface face from the guide and profile edges; owned by the operator).
  QorBody* GetFormSplineSurface();
  QorBody* GetFlatSplineSurface();
  QorTpkJournalList* GetFormJournal() const;
  QorTpkJournalList* GetFlatJournal() const;
  // Mapping form: the image of a body (a skin), null on failure; the body belongs to the caller.
  QorBody* MapBody(QorBody* iBody, QorBody* iFormSurface, QorBody* iFlatSurface, QorBody* iSecondBody, int iFlag);

private:
  QorSweptWallData* _d;
};

QorMapOperSweptWall* CreateQorMapOperSweptWall(QorGeoFactory* iFactory, QorBody* iFormGuide, QorBody* iFlatGuide,
                                               QorBody* iFormProfile, int iFlag, const QorMathDirection& iFirstNormal,
                                               const QorMathDirection& iSecondNormal, double iThickness,
                                               QorTpkJournalList* iJournal);
QorMapOperSweptWall* CreateQorMapOperSweptWall(QorGeoFactory* iFactory, int iFlag, QorTpkJournalList* iJournal);
#pragma GCC visibility pop
