// Offsets of closed bodies, hollow shells (closed and open) and drafts.
#include "OperatorTestSupport.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorThickOperators.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorMathematics/QorMathPlane.h"

#include <cmath>

namespace
{
// The face of the body whose box centre lies at the point.
QorCell* FaceAt(QorBody* b, double x, double y, double z)
{
  for (QorCell* c : Cells(b, 2)) {
    QorMathBox box = BoxOf(c);
    const QorMathPoint m = box.GetCenter();
    if (std::abs(m.GetX() - x) < 1e-6 && std::abs(m.GetY() - y) < 1e-6 && std::abs(m.GetZ() - z) < 1e-6) return c;
  }
  return nullptr;
}
} // namespace

using ThickOperators = GeoFixture;

TEST_F(ThickOperators, OffsetOfAClosedBodyAndOfGivenFaces)
{
  QorBody* box = Box(0, 0, 0, 10, 10, 10);
  QorTpkJournalList j;
  QorThick all(f, box, &j);
  all.SetDefaultOffsetValue(1.0);
  ASSERT_EQ(all.Run(), 0);
  QorBody* grown = all.GetResult();
  ASSERT_TRUE(grown);
  EXPECT_NEAR(grown->GetVolume(), 12.0 * 12.0 * 12.0, 1e-6);
  // Every face of the box has one image.
  EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkModification; }).size() >= 6, true);

  QorThick one(f, box, nullptr);
  one.Append(reinterpret_cast<QorFace*>(FaceAt(box, 5, 5, 10)), 2.0);
  ASSERT_EQ(one.Run(), 0);
  QorBody* top = one.GetResult();
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->GetVolume(), 10.0 * 10.0 * 12.0, 1e-6);
}

TEST_F(ThickOperators, HollowShellsClosedAndOpen)
{
  QorBody* box = Box(0, 0, 0, 10, 10, 10);
  QorTpkJournalList j;
  QorDynCreateShell closed(f, box, 0.0, 1.0, &j);
  ASSERT_EQ(closed.Run(), 0);
  QorBody* shell = closed.GetResult();
  ASSERT_TRUE(shell);
  EXPECT_NEAR(shell->GetVolume(), 12.0 * 12.0 * 12.0 - 1000.0, 1e-6);
  EXPECT_EQ(Cells(shell, 2).Size(), 12);

  QorDynCreateShell open(f, box, 0.0, 1.0, nullptr);
  QorListPtrQorCell faces;
  faces.Append(FaceAt(box, 5, 5, 10));
  open.SetOpenFaces(faces);
  ASSERT_EQ(open.Run(), 0);
  QorBody* cup = open.GetResult();
  ASSERT_TRUE(cup);
  EXPECT_NEAR(cup->GetVolume(), 12.0 * 12.0 * 11.0 - 1000.0, 1e-6);

  // Offsets that meet give nothing.
  QorDynCreateShell flat(f, box, 1.0, 1.0, nullptr);
  EXPECT_NE(flat.Run(), 0);
  EXPECT_FALSE(flat.GetResult());
}

TEST_F(ThickOperators, DraftTurnsFacesAboutTheNeutralPlane)
{
  QorBody* box = Box(0, 0, 0, 10, 10, 10);
  QorBody* base = Rect(-20, -20, 20, 20, 0.0);
  QorListPtrQorCell sides;
  sides.Append(FaceAt(box, 10, 5, 5));
  QorDynCreateDraft draft(f, box, 0, nullptr);
  draft.Append(sides, 10.0, QorMathDirection(0, 0, 1), Cells(base, 2)[1]);
  ASSERT_EQ(draft.Run(), 0);
  QorBody* r = draft.GetResult();
  ASSERT_TRUE(r);
  // The side leans inwards or outwards by 10 degrees about its bottom line: a prism of triangle 10 x 10 tan 10.
  const double wedge = 0.5 * 10.0 * 10.0 * std::tan(10.0 * M_PI / 180.0) * 10.0;
  EXPECT_NEAR(std::abs(r->GetVolume() - 1000.0), wedge, 1e-6);

  // A neutral element that is not planar is refused.
  QorDynCreateDraft bad(f, box, 0, nullptr);
  bad.Append(sides, 10.0, QorMathDirection(0, 0, 1), nullptr);
  EXPECT_NE(bad.Run(), 0);
}

TEST_F(ThickOperators, FaceOffsetOfARingIsASolid)
{
  // A ring 4 high between radii 8 and 12 with its top edges rounded: the kernel answers the offset of its
  // bottom as a closed shell, which is made a solid.
  QorBody* outer = QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(12.0, 4.0).Shape());
  QorBody* inner = QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(8.0, 4.0).Shape());
  QorDynCreateBoolean cut(f, QorBooleanSubtraction, outer, inner);
  ASSERT_EQ(cut.Run(), 0);
  QorBody* body = cut.GetResult();
  QorListPtrQorCell top;
  for (QorCell* e : Cells(body, 1))
    if (BoxOf(e).GetLow().GetZ() > 3.9) top.Append(e);
  QorDynCreateFillet fillet(f, body, nullptr);
  QorDynFilletRadius radius(0.5);
  QorListPtrQorDynFilletRadius radii;
  radii.Append(&radius);
  fillet.Append(new QorDynEdgeFilletRibbon(top, radii, 1, nullptr, 0));
  ASSERT_EQ(fillet.Run(), 0);
  QorBody* rounded = fillet.GetResult();
  QorCell* bottom = nullptr;
  for (QorCell* c : Cells(rounded, 2))
    if (BoxOf(c).GetHigh().GetZ() < 1e-6) bottom = c;
  ASSERT_TRUE(bottom);
  QorThick thick(f, rounded, nullptr);
  thick.Append(reinterpret_cast<QorFace*>(bottom), 1.0);
  ASSERT_EQ(thick.Run(), 0);
  QorBody* grown = thick.GetResult();
  ASSERT_TRUE(grown);
  EXPECT_NEAR(grown->GetVolume(), rounded->GetVolume() + M_PI * (144.0 - 64.0), 1e-3);
}

TEST_F(ThickOperators, ParallelsOfACircleLieOnBothSides)
{
  // The two parallels of a closed circle: one outside, one inside (a centre of mass cannot tell them).
  QorBody* skin = Rect(-50, -50, 50, 50, 0.0);
  QorMathPlane frame(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  QorCurve* circle = f->CreateCircle(frame, 10.0, 0.0, 2.0 * M_PI);
  QorListPtrQorCurve curves;
  curves.Append(circle);
  QorRawCollint orientations;
  orientations.Append(1);
  QorWireOperator wire(f, curves, orientations);
  ASSERT_EQ(wire.Run(), 0);
  QorBody* ring = wire.GetResult();
  QorLaw* law = f->CreateConstantLaw(2.0);
  double sizes[2];
  for (int k = 0; k < 2; ++k) {
    QorParallelOperator* parallel = CreateTopParallel(f, ring, skin, law, k == 0 ? 1 : -1, nullptr);
    ASSERT_EQ(parallel->Run(), 0);
    QorBody* side = parallel->GetResult();
    ASSERT_TRUE(side);
    QorMathBox b;
    side->GetBoundingBox(b);
    sizes[k] = b.GetDx();
    delete parallel;
  }
  EXPECT_NEAR(std::min(sizes[0], sizes[1]), 16.0, 1e-3);
  EXPECT_NEAR(std::max(sizes[0], sizes[1]), 24.0, 1e-3);
}

TEST_F(ThickOperators, ParallelsOfAnOpenLineLieOnTheAskedSide)
{
  // A line along x on the skin z = 0 (normal +z): side +1 lies towards N x t = +y, side -1 towards -y.
  QorBody* skin = Rect(-50, -50, 50, 50, 0.0);
  QorListPtrQorCurve curves;
  curves.Append(f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(30, 0, 0)));
  QorRawCollint orientations;
  orientations.Append(1);
  QorWireOperator wire(f, curves, orientations);
  ASSERT_EQ(wire.Run(), 0);
  QorLaw* law = f->CreateConstantLaw(3.0);
  for (int side : {1, -1}) {
    QorParallelOperator* parallel = CreateTopParallel(f, wire.GetResult(), skin, law, side, nullptr);
    ASSERT_EQ(parallel->Run(), 0);
    QorBody* offset = parallel->GetResult();
    ASSERT_TRUE(offset);
    QorMathBox b;
    offset->GetBoundingBox(b);
    EXPECT_NEAR(b.GetDx(), 30.0, 1e-6);
    EXPECT_NEAR(b.GetCenter().GetY(), 3.0 * side, 1e-6) << side;
    delete parallel;
  }
}
