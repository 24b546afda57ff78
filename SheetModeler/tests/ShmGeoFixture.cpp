/*
 * Builds wires, faces and boxes in a factory made anew for each test, and flattens journals and
 * cell lists for the checks. Box extrudes a Rect, which is a Face skinned over a closed Wire. Face
 * and Box remove their intermediate body, so only the result stays in the factory. A failed
 * operator run is recorded without stopping the helper.
 */
#include "ShmGeoFixture.h"

#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

void ShmGeoTest::SetUp()
{
  f = new QorGeoFactory;
  // The handle f keeps its own reference, so the one from new is given back.
  f->Release();
}

QorBody* ShmGeoTest::Wire(const std::vector<QorMathPoint>& iPoints, bool iClosed)
{
  std::vector<QorCurve*> curves;
  const size_t n = iPoints.size();
  // Testing i + 1 < n, not i < n - 1, keeps an empty list from wrapping the unsigned bound.
  for (size_t i = 0; i + 1 < n; ++i) curves.push_back(f->CreateLine(iPoints[i], iPoints[i + 1]));
  if (iClosed) curves.push_back(f->CreateLine(iPoints[n - 1], iPoints[0]));
  std::vector<int> orientations(curves.size(), 1);
  QorWireOperator op(f, static_cast<int>(curves.size()), curves.data(), orientations.data());
  EXPECT_EQ(op.Run(), 0);
  return op.GetResult();
}

QorBody* ShmGeoTest::Face(const std::vector<QorMathPoint>& iPoints)
{
  QorBody* wire = Wire(iPoints, true);
  const QorMathVector u = iPoints[1] - iPoints[0], v = iPoints[2] - iPoints[0];
  // The second direction is perpendicular to u on the side of v: u = (100, 0, 0) and v = (100, 50,
  // 0) give +y, hence normal +z. The first three points must not be collinear.
  QorPlane* plane = f->CreatePlane(iPoints[0], u, u.Cross(v).Cross(u));
  QorShellFromWireOperator* op = CreateShellFromClosedWire(f, wire, plane, nullptr);
  EXPECT_EQ(op->Run(), 0);
  QorBody* skin = op->GetResult();
  delete op;
  f->Remove(wire, 0);
  return skin;
}

QorBody* ShmGeoTest::Rect(double x0, double y0, double x1, double y1, double z)
{
  return Face({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

QorBody* ShmGeoTest::Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
  QorBody* skin = Rect(x0, y0, x1, y1, z0);
  QorTopCreatePrism prism(f, skin, QorMathDirection(0, 0, 1), 0.0, z1 - z0, nullptr);
  EXPECT_EQ(prism.Run(), 0);
  QorBody* box = prism.GetResult();
  f->Remove(skin, 0);
  return box;
}

std::vector<QorTpkJournalItem*> Items(QorTpkJournalList* iJournal, const std::function<bool(QorTpkJournalItem*)>& iPredicate)
{
  std::vector<QorTpkJournalItem*> r;
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (QorTpkJournalList* l = e->CastToReportList()) {
      auto sub = Items(l, iPredicate);
      r.insert(r.end(), sub.begin(), sub.end());
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      // An empty predicate keeps every item.
      if (!iPredicate || iPredicate(it)) r.push_back(it);
    }
  }
  return r;
}

// -1 marks missing information, since 0 is a number the tests look for.
int InfoOf(QorTpkJournalItem* iItem) { return iItem->GetAssociatedInfo() ? iItem->GetAssociatedInfo()->GetNumber() : -1; }

QorListPtrQorCell Cells(QorBody* iBody, int iDimension)
{
  QorListPtrQorCell l;
  iBody->GetAllCells(l, iDimension);
  return l;
}

QorListPtrQorGeometry AsGeometries(const QorListPtrQorCell& iCells)
{
  QorListPtrQorGeometry g;
  for (QorCell* c : iCells) g.Append(c);
  return g;
}
