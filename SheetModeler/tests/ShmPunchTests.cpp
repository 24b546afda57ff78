// Tool bodies of the punches: profiles, grown values, volumes, opened faces and face roles; placement of
// user punches and dies.
#include "ShmGeoFixture.h"

#include "QorShmTechnoPunchOperators.h"

#include <cmath>

namespace
{
// Information numbers of the creation items naming faces of the body.
std::vector<int> RolesOf(QorTpkJournalList* iJournal, QorBody* iBody)
{
  // Only cells of dimension 2 are compared, so a creation item for an edge, or for a face that did
  // not survive into the final body, adds nothing. A face named by two creation items is listed
  // twice, which the exact counts in the tests would show.
  const QorListPtrQorCell faces = Cells(iBody, 2);
  std::vector<int> roles;
  for (QorTpkJournalItem* it : Items(iJournal, [](QorTpkJournalItem* i) { return i->GetType() == QorTpkCreation; })) {
    QorGeometry* g = it->GetConstructedObject();
    for (QorCell* c : faces)
      if (g == c) roles.push_back(InfoOf(it));
  }
  return roles;
}

int Count(const std::vector<int>& iValues, int iValue)
{
  int n = 0;
  for (int v : iValues) n += v == iValue ? 1 : 0;
  return n;
}
} // namespace

using ShmPunch = ShmGeoTest;

TEST_F(ShmPunch, PointStampAndExtrudedHole)
{
  QorMathPoint p(0, 0, 0);
  QorMathDirection z(0, 0, 1);
  {
    QorTpkJournalList j;
    QorShfPunchType type = QorShfPointStamp;
    // Thickness 2, diameter 20, height 5, angle 60, radius 1. The tool is grown downwards by half
    // the thickness, so its base drops to z -1 and its height becomes 5 + 1 = 6. Keeping the flank
    // slope over that extra depth widens the base to 20 + 2 x 1 / tan 60 = 21.1547.
    QorShmTechnoPointPunchOperator op(f, type, 2.0, 20.0, 5.0, 60.0, 1.0, p, z, &j);
    ASSERT_EQ(op.Run(), 1);
    EXPECT_NEAR(op.GetDiameter(), 21.1547, 1e-4);
    EXPECT_NEAR(op.GetHeight(), 6.0, 1e-12);
    EXPECT_NEAR(op.GetPoint().GetZ(), -1.0, 1e-12);
    QorBody* tool = op.GetResult();
    ASSERT_TRUE(tool);
    // A sharp-edged frustum with radii 10.577 and 10.577 - 6 / tan 60 = 7.113 would hold about
    // 1493.6; the fillet of radius 1 takes off the rest.
    EXPECT_NEAR(tool->GetVolume(), 1491.24, 0.01);
    QorListPtrQorFace opened;
    op.GetOpenedFaces(opened);
    ASSERT_EQ(opened.Size(), 1);
    const std::vector<int> roles = RolesOf(&j, tool);
    EXPECT_EQ(Count(roles, 1), 1);
    EXPECT_EQ(Count(roles, 2), 1);
  }
  {
    // A 90, R 0: a cylinder with a filleted top, R raised to twice the resolution.
    QorShfPunchType type = QorShfPointStamp;
    QorShmTechnoPointPunchOperator op(f, type, 2.0, 20.0, 5.0, 90.0, 0.0, p, z, nullptr);
    ASSERT_EQ(op.Run(), 1);
    EXPECT_NEAR(op.GetRadius(), 0.002, 1e-12);
    // A fillet of 0.002 removes far less than the tolerance, so the full cylinder of height 5 + 1
    // serves as the expected value.
    EXPECT_NEAR(op.GetResult()->GetVolume(), M_PI * 100.0 * 6.0, 0.01);
  }
  {
    QorTpkJournalList j;
    QorShfPunchType type = QorShfExtrudedHole;
    QorShmTechnoPointPunchOperator op(f, type, 1.0, 10.0, 3.0, 60.0, 0.0, p, z, &j);
    ASSERT_EQ(op.Run(), 1);
    // Half the thickness is 0.5 here: r1 = 5 + 0.5 / tan 60, h = 3 + 0.5 and r2 = r1 - 3.5 / tan
    // 60. With R 0 the plain frustum formula holds without a fillet term.
    const double r1 = 5.28868, r2 = 3.26795, h = 3.5;
    EXPECT_NEAR(op.GetDiameter() / 2.0, r1, 1e-5);
    EXPECT_NEAR(op.GetResult()->GetVolume(), M_PI * h / 3.0 * (r1 * r1 + r1 * r2 + r2 * r2), 1e-3);
    EXPECT_NEAR(op.GetResult()->GetVolume(), 205.004, 1e-3);
    QorListPtrQorFace opened;
    op.GetOpenedFaces(opened);
    EXPECT_EQ(opened.Size(), 2);
  }
  // A flank angle of 0 or less gives no body rather than an infinite one.
  for (double angle : {0.0, -30.0}) {
    QorShfPunchType type = QorShfPointStamp;
    QorShmTechnoPointPunchOperator op(f, type, 2.0, 20.0, 5.0, angle, 1.0, p, z, nullptr);
    EXPECT_EQ(op.Run(), 0);
    EXPECT_FALSE(op.GetResult());
  }
}

TEST_F(ShmPunch, StiffeningRibAndBridge)
{
  QorMathPoint p(0, 0, 0);
  QorMathDirection z(0, 0, 1), d(1, 0, 0);
  struct Case {
    double angle, length, height, volume;
  };
  // The section is a round top of radius 2 centred at height 6 - 2 = 4, with flanks tangent to it.
  // At 90 its area is 4 x 4 + 2 pi = 22.283, times 20 = 445.66. At 60 the flanks leave the arc at
  // height 5 and half width 1.732 and reach 4.619 at the base: 31.754 + 2.457 = 34.211, times the
  // grown length 21.1547 = 723.72.
  for (const Case& c : {Case{90.0, 20.0, 6.0, 445.664}, Case{60.0, 21.1547, 6.0, 723.72}}) {
    QorTpkJournalList j;
    QorShmTechnoStiffnessPunchOperator rib(f, 2.0, 5.0, 20.0, c.angle, 2.0, p, z, d, &j);
    ASSERT_EQ(rib.Run(), 1) << c.angle;
    EXPECT_NEAR(rib.GetLength(), c.length, 1e-4);
    EXPECT_NEAR(rib.GetHeight(), c.height, 1e-12);
    QorBody* tool = rib.GetResult();
    ASSERT_TRUE(tool);
    EXPECT_NEAR(tool->GetVolume(), c.volume, 0.01) << c.angle;
    QorListPtrQorFace opened;
    rib.GetOpenedFaces(opened);
    EXPECT_EQ(opened.Size(), 1);
    const std::vector<int> roles = RolesOf(&j, tool);
    EXPECT_EQ(Count(roles, 1), 1);
    EXPECT_EQ(Count(roles, 2), 1);
    EXPECT_EQ(Count(roles, 0), 4); // flanks and both caps
  }

  QorTpkJournalList j;
  // The arguments are ordered differently from the rib's: 5 is the width and 3 the height, which
  // grows to 3 + 1 = 4. At 90 the span stays 10.
  QorShmTechnoBridgePunchOperator bridge(f, 2.0, 5.0, 10.0, 3.0, 90.0, 0.0, p, z, d, &j);
  ASSERT_EQ(bridge.Run(), 1);
  EXPECT_NEAR(bridge.GetSpan(), 10.0, 1e-12);
  QorBody* tool = bridge.GetResult();
  ASSERT_TRUE(tool);
  EXPECT_NEAR(tool->GetVolume(), 10.0 * 5.0 * 4.0, 1e-3);
  QorListPtrQorFace opened;
  bridge.GetOpenedFaces(opened);
  EXPECT_EQ(opened.Size(), 3);
  const std::vector<int> roles = RolesOf(&j, tool);
  for (int role : {1, 2, 3, 4}) EXPECT_EQ(Count(roles, role), 1) << role;

  // A second direction along the stamping direction places nothing.
  QorShmTechnoBridgePunchOperator along(f, 2.0, 5.0, 10.0, 3.0, 90.0, 0.0, p, z, z, nullptr);
  EXPECT_EQ(along.Run(), 0);
  QorShmTechnoStiffnessPunchOperator ribAlong(f, 2.0, 5.0, 20.0, 90.0, 2.0, p, z, z, nullptr);
  EXPECT_EQ(ribAlong.Run(), 0);
}

TEST_F(ShmPunch, UserPunchAndDiePlacement)
{
  double coef[12];
  ASSERT_EQ(QorShmTechnoPlacement::Coefficients(QorMathPoint(10, 0, 0), QorMathDirection(0, 0, 1),
                                                QorMathDirection(0, 1, 0), 1e-3, coef),
            1);
  // Four triples: the images of the x, y and z axes, then the origin. x goes to D, z stays along
  // Z, and y goes to Z x D = (-1, 0, 0).
  const double expected[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(coef[i], expected[i], 1e-12) << i;

  QorBody_var box(Box(0, 0, 0, 1, 2, 3));
  QorMathPoint p(10, 0, 0);
  QorMathDirection z(0, 0, 1), d(0, 1, 0);
  QorTpkJournalList punchJournal, dieJournal;
  QorShmTechnoUserPunchOperator punch(f, 2.0, p, z, d, box, &punchJournal);
  ASSERT_EQ(punch.Run(), 1);
  EXPECT_NEAR(punch.GetThirdDirection().GetX(), -1.0, 1e-12);
  QorBody* placed = punch.GetResult();
  ASSERT_TRUE(placed);
  QorMathBox b;
  placed->GetBoundingBox(b);
  // (1, 0, 0) -> (10, 1, 0): the box lands on x in [8, 10], y in [0, 1].
  EXPECT_NEAR(b.GetLow().GetX(), 8.0, 1e-6);
  EXPECT_NEAR(b.GetHigh().GetY(), 1.0, 1e-6);
  EXPECT_NEAR(placed->GetVolume(), 6.0, 1e-9);
  // The punch must leave its input body unchanged, because the die and the failing cases below use
  // the same box.
  EXPECT_NEAR(box->GetVolume(), 6.0, 1e-9);
  QorListPtrQorFace opened;
  punch.GetOpenedFaces(opened);
  EXPECT_EQ(opened.Size(), 0);

  QorShmTechnoMatrixOperator die(f, 2.0, p, z, d, box, &dieJournal);
  ASSERT_EQ(die.Run(), 1);
  ASSERT_TRUE(die.GetResult());
  // The punch's journal holds the copy's report besides the move's; the die's only the move's.
  EXPECT_GT(punchJournal.GetNumberOfElements(), dieJournal.GetNumberOfElements());

  // D along Z: no placement instead of a body at NaN.
  QorShmTechnoUserPunchOperator bad(f, 2.0, p, z, z, box, nullptr);
  EXPECT_EQ(bad.Run(), 0);
  EXPECT_FALSE(bad.GetResult());
  QorShmTechnoMatrixOperator badDie(f, 2.0, p, z, z, box, nullptr);
  EXPECT_EQ(badDie.Run(), 0);
}
