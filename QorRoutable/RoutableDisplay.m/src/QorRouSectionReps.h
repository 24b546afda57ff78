#pragma once
// Section bodies of routable segments: a rectangle (optional rounded corners and wall) and a circle
// (optional wall), each with its levels of detail.
#include "Kernbase/QorDictionary.h"
#include "QorRouShapePrismRep.h"

class QOR_VISIBLE_FOR_TESTS QorRouRectSectionRep : public QorRouShapePrismRep {
public:
  // D height (along v), Bf width (along u), T wall thickness (0: solid), R1 corner radius.
  QorRouRectSectionRep(double iD, double iBf, double iT, double iR1, double iOffsetU, double iOffsetV,
                       const QorMathPlane& iSectionPlane, const QorMathVector& iExtrusion, double iReserved,
                       const QorMathPlane& iEndPlane, const QorMathPlane& iStartPlane, unsigned char iCapAtStart,
                       unsigned char iCapAtEnd);
  ~QorRouRectSectionRep() override;

private:
  Section CreateSection(int iLevel) override;
  CapLists TriangulateSection(int iLevel, const Section& iSection) override;
  void ComputeBoundingSphere(int iFlat, int iPointCount, double& oRadius, QorMathPointf& oCentre) override;
  int CornerPoints(int iLevel) const;

  double _d, _bf, _t, _r1;
  int _hollow;
};

class QOR_VISIBLE_FOR_TESTS QorRouRoundSectionRep : public QorRouShapePrismRep {
  QOR_DECLARE_CLASS(QorRouRoundSectionRep)
public:
  QorRouRoundSectionRep(double iDiameter, double iT, double iOffsetU, double iOffsetV,
                        const QorMathPlane& iSectionPlane, const QorMathVector& iExtrusion, double iReserved,
                        const QorMathPlane& iEndPlane, const QorMathPlane& iStartPlane, unsigned char iCapAtStart,
                        unsigned char iCapAtEnd);
  ~QorRouRoundSectionRep() override;

private:
  Section CreateSection(int iLevel) override;
  CapLists TriangulateSection(int iLevel, const Section& iSection) override;
  void ComputeBoundingSphere(int iFlat, int iPointCount, double& oRadius, QorMathPointf& oCentre) override;

  double _diameter, _t;
  int _hollow;
};
