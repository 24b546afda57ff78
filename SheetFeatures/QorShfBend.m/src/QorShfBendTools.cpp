// Geometric services about bends: meeting bends, boundary lines, corner reliefs taken out of a body.
#include "QorShfBendTools.h"
#include "QorShfCornerReliefTools.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmFeature.h"
#include "QorShmMapTools.h"

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <algorithm>
#include <cmath>

QorShfBendTools::~QorShfBendTools() = default;

namespace {
QorISpecObject_var WallOf(const QorIBend_var& iBend, int iSide)
{
  QorISpecObject_var wall;
  if (iBend) iSide == 1 ? iBend->GetWall1(wall) : iBend->GetWall2(wall);
  return wall;
}

QorBody_var BodyOf(const QorISpecObject_var& iFeature)
{
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iFeature));
  return element ? QorBody_var(element->GetBody()) : QorBody_var();
}

bool Same(const QorISpecObject_var& iA, const QorISpecObject_var& iB) { return iA && iB && iA->IsEqual(iB); }

// Shortest distance between the segments [p0, p1] and [q0, q1].
double SegmentDistance(const QorMathPoint& p0, const QorMathPoint& p1, const QorMathPoint& q0, const QorMathPoint& q1)
{
  const QorMathVector d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  double s = 0, t = 0;
  if (a <= 1e-18 && e <= 1e-18) return r.Norm();
  if (a <= 1e-18) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = d1.Dot(r);
    if (e <= 1e-18) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = d1.Dot(d2), denom = a * e - b * b;
      s = denom > 1e-18 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return ((p0 + s * d1) - (q0 + t * d2)).Norm();
}

void RemoveLines(QorGeoFactory* iFactory, QorListPtrQorCurve& ioLines)
{
  for (QorCurve* line : ioLines)
    if (iFactory && line) iFactory->Remove(line);
  ioLines.RemoveAll();
}
}  // namespace

int QorShfBendTools::IsAGoodBend(const QorISpecObject_var& iBend, const QorISpecObject_var& iFirst,
                                 const QorISpecObject_var& iSecond, unsigned char& oGood)
{
  oGood = 0;
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  for (int side : {1, 2}) {
    const QorISpecObject_var wall = WallOf(bend, side);
    if (Same(wall, iFirst) || Same(wall, iSecond)) oGood = 1;
  }
  return 1;
}

int QorShfBendTools::GetBKLines(QorGeoFactory* iFactory, const QorISpecObject_var& iBend, const QorShmViewKind& iView,
                                QorListPtrQorCurve& oLines, QorRawCollint& oOrientations, QorBody* iBody)
{
  if (!iFactory || !iBend) return 1;
  QorBody_var body, temporary;
  if (iView == 0) {
    QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(iBend));
    QorISpecObject_var folded;
    if (feature) feature->GetComponent(0, folded);
    QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(folded));
    if (element) body = QorBody_var(element->GetBody());
  } else if (iBody) {
    QorIContainer_var container(iBend->GetFeatContainer(), QorAdopt);
    temporary = iFactory->CreateBody();
    QorShmMapTools::GetBody(container, iBend, QorBody_var(iBody), temporary, 0);
    body = temporary;
  }
  if (body) {
    QorListPtrQorCell edges;
    body->GetAllCells(edges, 1);
    for (QorCell* cell : edges) {
      QorEdge* edge = static_cast<QorEdge*>(cell);
      if (!edge->GetStartVertex() || !edge->GetEndVertex()) continue;
      const QorMathPoint a = edge->GetStartVertex()->GetMathPoint(), b = edge->GetEndVertex()->GetMathPoint();
      // Straight: as long as the chord between its ends.
      if ((b - a).Norm() <= 1e-9 || std::fabs(edge->GetLength() - (b - a).Norm()) > 1e-7) continue;
      short orientation = 1;
      edge->GetCurve(&orientation);
      oLines.Append(iFactory->CreateLine(a, b));
      oOrientations.Append(orientation);
    }
  }
  if (temporary) iFactory->Remove(temporary.Ptr());
  return 1;
}

int QorShfBendTools::AnalyzeBendsIntersection(const QorISpecObject_var& iBend, QorListValQorISpecObject_var& oBends)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  if (!bend) return 1;
  const QorISpecObject_var w1 = WallOf(bend, 1), w2 = WallOf(bend, 2);
  QorISpecObject_var shePart;
  bend->GetShePart(shePart);
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(shePart));
  QorListValQorISpecObject_var nearestFirst;
  if (parameters) parameters->GetPreviousBends(iBend, nearestFirst);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(QorIContainer_var(iBend->GetFeatContainer(), QorAdopt)));
  QorGeoFactory* factory = part ? part->GetGeometricContainer() : nullptr;
  if (!factory) return 1;

  QorListPtrQorCurve own;
  QorRawCollint ownOrientations;
  bool ownDone = false;
  for (int i = nearestFirst.Size(); i >= 1; --i) {
    const QorISpecObject_var other = nearestFirst[i];
    if (Same(other, iBend)) continue;
    unsigned char good = 0;
    IsAGoodBend(other, w1, w2, good);
    if (!good) continue;
    if (!ownDone) {
      GetBKLines(factory, iBend, 0, own, ownOrientations, nullptr);
      ownDone = true;
    }
    QorListPtrQorCurve lines;
    QorRawCollint orientations;
    GetBKLines(factory, other, 0, lines, orientations, nullptr);
    bool crossing = false;
    for (int a = 1; a <= own.Size() && !crossing; ++a)
      for (int b = 1; b <= lines.Size() && !crossing; ++b) {
        const QorLine* p = static_cast<QorLine*>(own[a]);
        const QorLine* q = static_cast<QorLine*>(lines[b]);
        crossing = SegmentDistance(p->GetStartPoint(), p->GetEndPoint(), q->GetStartPoint(), q->GetEndPoint()) < 1e-6;
      }
    if (crossing) oBends.Append(other);
    RemoveLines(factory, lines);
  }
  RemoveLines(factory, own);
  return 1;
}

int QorShfBendTools::RelimitationBends(const QorISpecObject_var& iBend, QorBody_var&, QorListValQorISpecObject_var& ioBends,
                                       QorTpkJournalList*)
{
  ioBends.Append(iBend);
  return 1;
}

int QorShfBendTools::SubstractCornerRelieves(QorGeoFactory* iFactory, const QorListValQorISpecObject_var& iRelieves,
                                             const QorShmViewKind& iView, QorBody_var& ioBody,
                                             QorTpkJournalList* iJournal)
{
  if (!iFactory || !ioBody) return 1;
  QorDynCreateBoolean* pending = nullptr;
  try {
    for (int i = 1; i <= iRelieves.Size(); ++i) {
      const QorISpecObject_var relief = iRelieves[i];
      QorIMechanicalProperties_var properties(static_cast<QorBaseUnknown*>(relief));
      if (!relief || (properties && properties->IsInactive())) continue;
      QorBody_var tool;
      if (iView == 1) {
        tool = QorShfCornerReliefTools::FlatBody(relief);
      } else {
        QorICornerRelief_var data(static_cast<QorBaseUnknown*>(relief));
        QorISpecObject_var dual;
        if (data) data->GetDualShape(dual);
        tool = BodyOf(dual);
      }
      if (!tool || tool->GetNumberOfDomains() == 0) continue;
      pending = new QorDynCreateBoolean(iFactory, QorBooleanSubtraction, ioBody.Ptr(), tool.Ptr(), iJournal);
      const bool ok = pending->Run() == 0 && pending->GetResult();
      QorBody* result = ok ? pending->GetResult() : nullptr;
      delete pending;
      pending = nullptr;
      if (!result) continue;
      iFactory->Remove(ioBody.Ptr());
      ioBody = QorBody_var(result);
      if (iJournal) iJournal->Tass();
    }
  } catch (QorError* error) {
    delete pending;
    error->Flush();
  }
  return 1;
}
