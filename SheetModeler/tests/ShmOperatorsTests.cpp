// The thicken, wall and bend operators on real geometry: volumes, journals, links and what they leave in the
// geometry factory.
#include "ShmGeoFixture.h"

#include "QorShmLinkedCellAttr.h"
#include "QorShmTechnoBendOperator.h"
#include "QorShmTechnoWallOperators.h"
#include "QorShmThickenOp.h"
#include "QorShmTopoTools.h"

#include "QorIBendExtremity.h"

#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"

#include <algorithm>
#include <cmath>
#include <string>

// The bend extremity the tests give: its values are the test's.
struct TestExtremityValues {
  int type = 0;
  double radial = 0.0, axial = 0.0;
};
static TestExtremityValues gExtremity;

class QorShmTestBendExtremity : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmTestBendExtremity)
public:
  int GetBendExtremityTypeParm(QorISpecObject_var&) { return 0; }
  int GetBendExtremityType(int& oType)
  {
    oType = gExtremity.type;
    return 1;
  }
  int SetBendExtremityType(const int& iType)
  {
    gExtremity.type = iType;
    return 1;
  }
  int GetReliefRadialLengthParm(QorISpecObject_var&) { return 0; }
  int GetReliefRadialLength(double& oLength)
  {
    oLength = gExtremity.radial;
    return 1;
  }
  int GetReliefAxialLengthParm(QorISpecObject_var&) { return 0; }
  int GetReliefAxialLength(double& oLength)
  {
    oLength = gExtremity.axial;
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(QorShmTestBendExtremity, QorExtensionAdapter, QorKindCodeExtension, "ShmTestBendExtremity",
                    "SheetOperatorsTests")
QOR_TIE(QorIBendExtremity, QorShmTestBendExtremity)

namespace
{
class ShmOperators : public ShmGeoTest {
protected:
  void TearDown() override { QorSession::GetPtrSession()->CloseAll(); }
  // One bend extremity feature of the given values, in a new part.
  QorListValQorISpecObject_var Extremity(int iType, double iRadial, double iAxial)
  {
    gExtremity = {iType, iRadial, iAxial};
    if (!cont) {
      QorSession::GetPtrSession()->CloseAll();
      QorDocument* doc = QorDocumentServices::New("QorPart");
      cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
      startUp = QorISpecObject_var(CreateStartUp("ShmTestBendExtremity", "ShmTestBendExtremity", "QorISpecObject", cont, "",
                                                 QorISpecObject_var()),
                                   QorAdopt);
    }
    QorListValQorISpecObject_var l;
    l.Append(QorISpecObject_var(startUp->Instanciate("", cont, 0), QorAdopt));
    return l;
  }
  QorIContainer_var cont;
  QorISpecObject_var startUp;
};

TEST_F(ShmOperators, ThickenReportsTheSkinDeletedAndForgetsTheOffsetFacesOrigins)
{
  struct Case {
    const char* what;
    double o1, o2;
    double zLow, zHigh;
  } cases[] = {{"one offset +2", 2.0, 0.0, 0.0, 2.0}, {"offsets +1 and -1", 1.0, -1.0, -1.0, 1.0}, {"one offset -2", -2.0, 0.0, -2.0, 0.0}};
  for (const Case& c : cases) {
    QorBody_var skin = Rect(0, 0, 100, 50);
    QorTpkJournalList j;
    QorShmThickenOp op(f, skin, c.o1, c.o2, &j);
    EXPECT_EQ(op.Run(), 0) << c.what;
    QorBody_var solid(op.GetResult());
    ASSERT_TRUE(solid) << c.what;
    EXPECT_NEAR(solid->GetVolume(), 10000.0, 1e-6) << c.what;
    const QorMathBox box = solid->GetBoundingBox();
    EXPECT_NEAR(box.GetLow().GetZ(), c.zLow, 1e-9) << c.what;
    EXPECT_NEAR(box.GetHigh().GetZ(), c.zHigh, 1e-9) << c.what;
    // The journal is flat; the skin's face is deleted; the offset faces come from nothing.
    for (int i = 1; i <= j.GetNumberOfElements(); ++i) EXPECT_NE(j.GetElement(i)->CastToReportItem(), nullptr) << c.what;
    auto deleted = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkDeletion; });
    ASSERT_EQ(deleted.size(), 1u) << c.what;
    EXPECT_EQ(deleted[0]->GetFirstObjs()[1], Cells(skin, 2)[1]) << c.what;
    auto offset = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && (InfoOf(it) == 1 || InfoOf(it) == 2); });
    ASSERT_EQ(offset.size(), 2u) << c.what;
    for (auto* it : offset) EXPECT_EQ(it->GetFirstObjs().Size(), 0) << c.what;
    auto lateral = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && InfoOf(it) == 0; });
    EXPECT_EQ(lateral.size(), 4u) << c.what;
  }
}

TEST_F(ShmOperators, PlanarWallOnTheSideOfItsOrientation)
{
  QorSurface_var plane(f->CreatePlane(QorMathPlane()));
  struct Case {
    const char* what;
    short orientation;
    double zLow, zHigh;
  } cases[] = {{"orientation +1", 1, 0.0, 2.0}, {"orientation -1", -1, -2.0, 0.0}};
  for (const Case& c : cases) {
    // A valid closed profile beside an open one: the open one is skipped.
    QorBody_var profile = f->CreateBody();
    QorBody_var open = Wire({{0, 0, 0}, {10, -5, 0}}, false);
    QorBody_var closed = Wire({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}, true);
    QorShmTopoTools::Copy(QorDomain_var(open->GetDomain(1)), profile);
    QorShmTopoTools::Copy(QorDomain_var(closed->GetDomain(1)), profile);
    const int before = f->GetNumberOfBodies();
    QorTpkJournalList j;
    QorShmTechnoPrismOperator op(f, profile, 2.0, plane, c.orientation, &j);
    ASSERT_EQ(op.Run(), 1) << c.what;
    QorBody_var wall(op.GetResult());
    ASSERT_TRUE(wall) << c.what;
    EXPECT_NEAR(wall->GetVolume(), 10000.0, 1e-6) << c.what;
    EXPECT_NEAR(wall->GetBoundingBox().GetLow().GetZ(), c.zLow, 1e-9) << c.what;
    EXPECT_NEAR(wall->GetBoundingBox().GetHigh().GetZ(), c.zHigh, 1e-9) << c.what;
    EXPECT_EQ(wall->Check(), 0) << c.what;
    // Only the wall is left.
    EXPECT_EQ(f->GetNumberOfBodies(), before + 1) << c.what;
    // The faces at the two offsets come from nothing.
    auto offset = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && (InfoOf(it) == 1 || InfoOf(it) == 2); });
    ASSERT_EQ(offset.size(), 2u) << c.what;
    for (auto* it : offset) EXPECT_EQ(it->GetFirstObjs().Size(), 0) << c.what;
  }
  // A profile without domains, or with invalid wires only: 0 and no result.
  for (QorBody_var profile : {QorBody_var(f->CreateBody()), QorBody_var(Wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false))}) {
    QorShmTechnoPrismOperator op(f, profile, 2.0, plane, 1, nullptr);
    EXPECT_EQ(op.Run(), 0);
    EXPECT_EQ(op.GetResult(), nullptr);
  }
}

TEST_F(ShmOperators, RolledWallOfAnArc)
{
  // A quarter circle of radius 20 in the plane z = 0, extruded along z, thickness 2.
  const double r = 20.0, t = 2.0;
  struct Case {
    const char* what;
    double l1, l2, o1, o2;
    double rIn, rOut;
    double zLow, zHigh;
  } cases[] = {
      {"centred, lengths -100 and 0", -100.0, 0.0, t / 2, t / 2, r - t / 2, r + t / 2, -100.0, 0.0},
      {"lengths 10 and 5: from 10 down to -5", 10.0, 5.0, t / 2, t / 2, r - t / 2, r + t / 2, -5.0, 10.0},
      {"on one side", -100.0, 0.0, t, 0.0, r, r + t, -100.0, 0.0},
      {"on the other side", -100.0, 0.0, 0.0, t, r - t, r, -100.0, 0.0},
  };
  for (const Case& c : cases) {
    QorCurve* arc = f->CreateArc(QorMathPoint(r, 0, 0), QorMathPoint(r / std::sqrt(2.0), r / std::sqrt(2.0), 0),
                                 QorMathPoint(0, r, 0));
    QorListPtrQorCurve curves;
    curves.Append(arc);
    QorRawCollint orientations;
    orientations.Append(1);
    QorWireOperator wop(f, curves, orientations);
    ASSERT_EQ(wop.Run(), 0);
    QorBody_var profile(wop.GetResult());
    QorMathDirection z(0, 0, 1);
    QorTpkJournalList j;
    QorShmTechnoRolledWallOperator op(f, profile, z, c.l1, c.l2, c.o1, c.o2, &j);
    ASSERT_EQ(op.Run(), 1) << c.what;
    QorBody_var wall(op.GetResult());
    ASSERT_TRUE(wall) << c.what;
    const double expected = QorPI / 4.0 * (c.rOut * c.rOut - c.rIn * c.rIn) * (c.zHigh - c.zLow);
    EXPECT_NEAR(wall->GetVolume(), expected, 1e-6 * expected) << c.what;
    EXPECT_NEAR(wall->GetBoundingBox().GetLow().GetZ(), c.zLow, 1e-6) << c.what;
    EXPECT_NEAR(wall->GetBoundingBox().GetHigh().GetZ(), c.zHigh, 1e-6) << c.what;
    EXPECT_NEAR(wall->GetBoundingBox().GetHigh().GetX(), c.rOut, 1e-6) << c.what;
  }
  EXPECT_NEAR(QorPI / 4.0 * (21.0 * 21.0 - 19.0 * 19.0) * 100.0, 6283.19, 0.01);
  // A profile giving no surface: the run answers 0 and sets no result.
  QorBody_var empty = f->CreateBody();
  QorMathDirection z(0, 0, 1);
  QorShmTechnoRolledWallOperator op(f, empty, z, -10.0, 0.0, 1.0, 1.0, nullptr);
  EXPECT_EQ(op.Run(), 0);
  EXPECT_EQ(op.GetResult(), nullptr);
}

// The L-bracket: two 1-thick plates 20 wide meeting in a sharp L with outer legs 50 and 30.
class ShmBend : public ShmOperators {
protected:
  void MakeBracket(double W1 = 20.0, double W2 = 20.0, double T = 1.0)
  {
    t = T;
    // The first plate on y in [0, T], the second standing on it at x in [0, T], centred across z.
    const double z0 = (W1 - W2) / 2;
    QorDynCreateBoolean u(f, QorBooleanUnion, Box(0, 0, 0, 50, T, W1), Box(0, T, z0, T, 30, z0 + W2), nullptr);
    u.SetUnification(0);
    ASSERT_EQ(u.Run(), 0);
    plates = u.GetResult();
    // The walls' outer faces (y = 0 and x = 0), with their orientation in the part.
    QorListPtrQorCell outer1, outer2;
    for (QorCell* c : Cells(plates, 2)) {
      const QorMathBox b = c->GetBoundingBox();
      if (b.GetDy() < 1e-9 && std::abs(b.GetLow().GetY()) < 1e-9) outer1.Append(c);
      if (b.GetDx() < 1e-9 && std::abs(b.GetLow().GetX()) < 1e-9 && b.GetHigh().GetY() > T + 1e-9) outer2.Append(c);
    }
    ASSERT_EQ(outer1.Size(), 1);
    ASSERT_EQ(outer2.Size(), 1);
    wall1 = f->CreateBody();
    wall2 = f->CreateBody();
    QorShmTopoTools::AddCell(QorCell_var(outer1[1]), plates, wall1);
    QorShmTopoTools::AddCell(QorCell_var(outer2[1]), plates, wall2);
    wall1->Complete();
    wall2->Complete();
    // The walls' journals tell each edge of their outer faces as made from its neighbour face.
    QorShmTopoTools::RecordEdgesFromFaces(wall1, plates, &leftJ);
    QorShmTopoTools::RecordEdgesFromFaces(wall2, plates, &rightJ);
  }
  double t = 1.0;
  QorBody_var plates, wall1, wall2;
  QorTpkJournalList opJ, leftJ, rightJ, boolJ;
};

TEST_F(ShmBend, LBracketBendSolidPartAndJournals)
{
  MakeBracket();
  ASSERT_NEAR(plates->GetVolume(), 1580.0, 1e-6);
  const double R = 2.0;
  const int before = f->GetNumberOfBodies();
  QorBody_var bend, part, leftNull, rightNull;
  {
    QorShmTechnoBendOperator op(f, wall1, wall2, plates, QorBody_var(), QorBody_var(), R, t,
                                QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
    EXPECT_EQ(QorShmTechnoBendOperator::GetCurrentThickness(), t);
    ASSERT_EQ(op.Run(), 1);
    EXPECT_EQ(op.GetShape(bend), 1);
    EXPECT_EQ(op.GetBooleanBody(part), 1);
    EXPECT_EQ(op.GetLeftNull(leftNull), 1);
    EXPECT_EQ(op.GetRightNull(rightNull), 1);
  }
  EXPECT_EQ(QorShmTechnoBendOperator::GetCurrentThickness(), 0.0);
  // The bend between radii 2 and 3 over 90 degrees, 20 wide; each null the wall between the sharp and
  // the tangent line.
  const double bendVolume = QorPI / 4.0 * ((R + t) * (R + t) - R * R) * 20.0;
  EXPECT_NEAR(bendVolume, 78.540, 1e-3);
  EXPECT_NEAR(bend->GetVolume(), bendVolume, 1e-6 * bendVolume);
  EXPECT_NEAR(leftNull->GetVolume(), (R + t) * t * 20.0, 1e-6);
  // The second plate stands on the first: its piece starts at the first plate's inner face.
  EXPECT_NEAR(rightNull->GetVolume(), R * t * 20.0, 1e-6);
  EXPECT_NEAR(part->GetVolume(), 1558.540, 1e-3);
  EXPECT_NEAR(part->GetVolume(), 1580.0 - 100.0 + bendVolume, 1e-6);
  EXPECT_EQ(part->GetNumberOfCells(3), 1);
  EXPECT_EQ(part->Check(), 0);
  EXPECT_EQ(bend->Check(), 0);
  // The results taken are all that the run leaves.
  EXPECT_EQ(f->GetNumberOfBodies(), before + 4);

  // Each journal keeps its face set: the fillet faces of the operator journal come from both walls and
  // are deleted in the walls' journals; the pieces of each wall are deleted in the other journals.
  auto created = [](QorTpkJournalList* j, int n) {
    return Items(j, [n](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && InfoOf(it) == n; });
  };
  ASSERT_EQ(created(&opJ, 1).size(), 1u);
  ASSERT_EQ(created(&opJ, 2).size(), 1u);
  QorFace* outer = static_cast<QorFace*>(created(&opJ, 1)[0]->GetConstructedObject());
  EXPECT_NEAR(static_cast<QorCylinder*>(outer->GetSurface())->GetRadius(), R + t, 1e-9);
  EXPECT_EQ(created(&opJ, 1)[0]->GetFirstObjs().Size(), 0);
  auto fillets = Items(&opJ, [&](QorTpkJournalItem* it) {
    return it->GetType() == QorTpkCreation && it->GetFirstObjs().Locate(Cells(wall1, 2)[1]) &&
           it->GetFirstObjs().Locate(Cells(wall2, 2)[1]);
  });
  ASSERT_EQ(fillets.size(), 1u);
  QorGeometry* filletFace = fillets[0]->GetConstructedObject();
  auto deletes = [](QorTpkJournalList* j, QorGeometry* g) {
    return !Items(j, [g](QorTpkJournalItem* it) { return it->GetType() == QorTpkDeletion && it->GetFirstObjs().Locate(g); })
                .empty();
  };
  EXPECT_TRUE(deletes(&leftJ, filletFace));
  EXPECT_TRUE(deletes(&rightJ, filletFace));
  EXPECT_TRUE(deletes(&opJ, filletFace)); // the skin thickened away
  // The piece each wall's face became (its report in the journals), deleted in the two other journals.
  auto pieceOf = [](QorTpkJournalList* j, QorGeometry* face) -> QorGeometry* {
    auto r = Items(j, [face](QorTpkJournalItem* it) {
      return it->GetType() >= QorTpkModification && it->GetType() <= QorTpkMerge && it->GetFirstObjs().Locate(face);
    });
    return r.size() == 1 && r[0]->GetLastObjs().Size() == 1 ? r[0]->GetLastObjs()[1] : nullptr;
  };
  QorGeometry* leftPiece = pieceOf(&leftJ, Cells(wall1, 2)[1]);
  QorGeometry* rightPiece = pieceOf(&rightJ, Cells(wall2, 2)[1]);
  ASSERT_NE(leftPiece, nullptr);
  ASSERT_NE(rightPiece, nullptr);
  EXPECT_TRUE(deletes(&opJ, leftPiece));
  EXPECT_TRUE(deletes(&rightJ, leftPiece));
  EXPECT_TRUE(deletes(&opJ, rightPiece));
  EXPECT_TRUE(deletes(&leftJ, rightPiece));

  // The bend's two side faces are linked to the walls' new end faces, which lie on the same planes.
  QorListPtrQorCell linkedFrom, linkedTo;
  EXPECT_EQ(QorShmTopoAttrTools::GetLinkedCells(f, bend, linkedFrom, linkedTo, 2), 1);
  ASSERT_EQ(linkedFrom.Size(), 2);
  for (int i = 1; i <= 2; ++i) {
    QorMathPoint p;
    ASSERT_TRUE(static_cast<QorFace*>(linkedFrom[i])->GetSamplePoint(p));
    QorSurParam uv;
    double d = 1.0;
    static_cast<QorFace*>(linkedTo[i])->GetSurface()->GetParam(p, uv, &d);
    EXPECT_LT(d, 1e-7);
    EXPECT_TRUE(part->Contains(linkedTo[i]) || !part->Contains(linkedFrom[i]));
  }

  // Developed length with K 0.400515: (R + K T) theta, and the flat length a + b + allowance.
  const double K = 0.400515, theta = QorPI / 2;
  const double developed = (R + K * t) * theta;
  EXPECT_NEAR(developed, 3.770720, 1e-6);
  const double a = 50.0 - (R + t), b = 30.0 - (R + t);
  EXPECT_NEAR(a + b + developed, 77.770720, 1e-6);
  // The developed length is the bend's mean arc at the neutral fibre: the bend solid's volume over its
  // width and thickness gives the arc at mid thickness (K 0.5).
  EXPECT_NEAR(bend->GetVolume() / (20.0 * t), (R + 0.5 * t) * theta, 1e-6);
}

TEST_F(ShmBend, ResultsNotTakenAreRemoved)
{
  MakeBracket();
  const int before = f->GetNumberOfBodies();
  {
    QorShmTechnoBendOperator op(f, wall1, wall2, plates, QorBody_var(), QorBody_var(), 2.0, t,
                                QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
    ASSERT_EQ(op.Run(), 1);
  }
  EXPECT_EQ(f->GetNumberOfBodies(), before);
}

TEST_F(ShmBend, TrimmingBodiesReduceTheNulls)
{
  // The second wall's null is x in [0, 1], y in [1, 3], z in [0, 20]; the first trimming body covers its
  // lower half and is cut by the first wall's null first. With only the first trimming body the right null
  // loses that half and the left null stays whole; with none both stay whole.
  struct Case {
    const char* what;
    bool first;
    double left, right;
  } cases[] = {{"first trimming body only", true, 60.0, 20.0}, {"no trimming body", false, 60.0, 40.0}};
  for (const Case& c : cases) {
    opJ.Clear();
    leftJ.Clear();
    rightJ.Clear();
    boolJ.Clear();
    MakeBracket();
    QorBody_var trimming = c.first ? QorBody_var(Box(-1, 0.5, -1, 2, 3.5, 10)) : QorBody_var();
    QorBody_var leftNull, rightNull, part;
    {
      QorShmTechnoBendOperator op(f, wall1, wall2, plates, trimming, QorBody_var(), 2.0, t, QorListValQorISpecObject_var(),
                                  &opJ, &leftJ, &rightJ, &boolJ);
      ASSERT_EQ(op.Run(), 1) << c.what;
      op.GetLeftNull(leftNull);
      op.GetRightNull(rightNull);
      op.GetBooleanBody(part);
    }
    ASSERT_TRUE(leftNull && rightNull && part) << c.what;
    EXPECT_NEAR(leftNull->GetVolume(), c.left, 1e-6) << c.what;
    EXPECT_NEAR(rightNull->GetVolume(), c.right, 1e-6) << c.what;
    EXPECT_EQ(part->Check(), 0) << c.what;
  }
}

TEST_F(ShmBend, ShellPairsWithoutAFilletAreDropped)
{
  MakeBracket();
  // The first plate's end face (x = 50) is parallel to the second wall: no fillet between them.
  QorCell* end = nullptr;
  for (QorCell* c : Cells(plates, 2)) {
    const QorMathBox b = c->GetBoundingBox();
    if (b.GetDx() < 1e-9 && b.GetLow().GetX() > 49.0) end = c;
  }
  ASSERT_NE(end, nullptr);
  // A first wall of two shells: the pair with the end face is dropped, the bend is the same.
  QorBody_var twoShells = f->CreateBody();
  QorShmTopoTools::CopyBody(wall1, twoShells);
  QorShmTopoTools::AddCell(QorCell_var(end), plates, twoShells);
  twoShells->Complete();
  QorBody_var bend, part;
  {
    QorShmTechnoBendOperator op(f, twoShells, wall2, plates, QorBody_var(), QorBody_var(), 2.0, t,
                                QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
    ASSERT_EQ(op.Run(), 1);
    op.GetShape(bend);
    op.GetBooleanBody(part);
  }
  ASSERT_TRUE(bend && part);
  EXPECT_NEAR(bend->GetVolume(), QorPI / 4.0 * 5.0 * 20.0, 1e-6);
  EXPECT_NEAR(part->GetVolume(), 1558.540, 1e-3);

  // Only that pair: no fillet at all, Run answers 0, nothing is reported and no body is left.
  QorBody_var endOnly = f->CreateBody();
  QorShmTopoTools::AddCell(QorCell_var(end), plates, endOnly);
  endOnly->Complete();
  QorTpkJournalList op2, left2, right2, bool2;
  const int before = f->GetNumberOfBodies();
  {
    QorShmTechnoBendOperator op(f, endOnly, wall2, plates, QorBody_var(), QorBody_var(), 2.0, t,
                                QorListValQorISpecObject_var(), &op2, &left2, &right2, &bool2);
    EXPECT_EQ(op.Run(), 0);
    QorBody_var none;
    EXPECT_EQ(op.GetShape(none), 0);
    EXPECT_EQ(op.GetBooleanBody(none), 0);
  }
  EXPECT_EQ(op2.GetNumberOfItems() + left2.GetNumberOfItems() + right2.GetNumberOfItems() + bool2.GetNumberOfItems(), 0);
  EXPECT_EQ(f->GetNumberOfBodies(), before);
}

// The part asked for but none to cut the nulls from (no input solid): the zone is made, the booleans making
// the part fail, and Run raises the modeller's topological error as a failed boolean does, where a run that
// made no fillet answers 0 (above). Nothing the run made is left in the geometry.
TEST_F(ShmBend, APartTheBooleansCannotBuildRaises)
{
  MakeBracket();
  const int before = f->GetNumberOfBodies();
  std::string key = "none";
  int run = -1, refused = 0;
  {
    QorShmTechnoBendOperator op(f, wall1, wall2, QorBody_var(), QorBody_var(), QorBody_var(), 2.0, t,
                                QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
    try {
      run = op.Run();
    } catch (QorError* e) {
      key = e->GetMsgId() ? e->GetMsgId() : "";
      e->Flush();
    }
    refused = op.IsPartRefused();
    QorBody_var none;
    EXPECT_EQ(op.GetBooleanBody(none), 0);
  }
  EXPECT_EQ(run, -1);
  EXPECT_EQ(key, "ShmTopoErr1");
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(f->GetNumberOfBodies(), before);
}

TEST_F(ShmBend, GeneratedRunUnitesTheThickenedSkin)
{
  // The skin above the part, normal +z, thickened by -T down onto the part's top face.
  QorBody_var solid = Box(0, 0, 0, 10, 10, 1);
  QorBody_var skin = Rect(0, 0, 10, 10, 2.0);
  const int before = f->GetNumberOfBodies();
  QorBody_var bend, part, leftNull, rightNull;
  {
    QorShmTechnoBendOperator op(f, QorBody_var(), QorBody_var(), solid, QorBody_var(), QorBody_var(), 2.0, 1.0,
                                QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ, 1, skin);
    ASSERT_EQ(op.Run(), 1);
    EXPECT_EQ(op.GetShape(bend), 1);
    EXPECT_EQ(op.GetBooleanBody(part), 1);
    EXPECT_EQ(op.GetLeftNull(leftNull), 0);
    EXPECT_EQ(op.GetRightNull(rightNull), 0);
  }
  EXPECT_NEAR(bend->GetVolume(), 100.0, 1e-6);
  EXPECT_NEAR(part->GetVolume(), 200.0, 1e-6);
  EXPECT_EQ(part->GetNumberOfCells(3), 1);
  // The skin is consumed: the factory holds the two results instead.
  EXPECT_EQ(f->GetNumberOfBodies(), before + 1);
}

TEST_F(ShmBend, ExtremityReliefsAndWiderWalls)
{
  struct Case {
    const char* what;
    int type;
    double radial, axial;
    double W1;          // the first wall's width (the second is 20 wide, centred)
    double notches;     // material of the reliefs cut from the wider wall
    double bendWidth;   // the bend spans this width
  } cases[] = {
      // Notches at both ends: R0 = 2 behind the tangent line, A0 = 4 wide, through the thickness.
      {"type 1, radial 2, axial 4", 1, 2.0, 4.0, 40.0, 2 * (2.0 + 1.0 + 2.0) * 4.0 * 1.0, 20.0},
      {"type 1, axial 0: planar ends", 1, 2.0, 0.0, 40.0, 0.0, 20.0},
      {"type 1, axial -1: planar ends", 1, 2.0, -1.0, 40.0, 0.0, 20.0},
      {"type 5 spans the wider wall", 5, 0.0, 0.0, 40.0, 0.0, 40.0},
      {"type 0 on equal walls", 0, 0.0, 0.0, 20.0, 0.0, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opJ.Clear();
    leftJ.Clear();
    rightJ.Clear();
    boolJ.Clear();
    MakeBracket(c.W1, 20.0, 1.0);
    const double R = 2.0;
    const double platesVolume = 50.0 * t * c.W1 + 30.0 * t * 20.0 - t * t * 20.0;
    QorBody_var bend, part;
    QorListValQorISpecObject_var extremities = Extremity(c.type, c.radial, c.axial);
    {
      QorShmTechnoBendOperator op(f, wall1, wall2, plates, QorBody_var(), QorBody_var(), R, t, extremities, &opJ, &leftJ,
                                  &rightJ, &boolJ);
      ASSERT_EQ(op.Run(), 1);
      op.GetShape(bend);
      op.GetBooleanBody(part);
    }
    ASSERT_TRUE(bend);
    ASSERT_TRUE(part);
    const double bendVolume = QorPI / 4.0 * ((R + t) * (R + t) - R * R) * c.bendWidth;
    EXPECT_NEAR(bend->GetVolume(), bendVolume, 1e-6 * bendVolume);
    const double nulls = (R + t) * t * c.bendWidth + (R + t) * t * 20.0 - t * t * 20.0;
    EXPECT_NEAR(part->GetVolume(), platesVolume - nulls - c.notches + bendVolume, 1e-6 * platesVolume);
    EXPECT_EQ(part->Check(), 0);
  }
}

TEST_F(ShmBend, LimitOptionsAndReliefProfiles)
{
  // The ribbon's options per first extremity: checked through the relief profile and through the run
  // above; here the relief profile in the directions d1 = x, d2 = y from the origin, run-out 100.
  struct Case {
    const char* what;
    int type;
    double radial, axial;
    std::vector<double> lengths;
  } cases[] = {
      {"type 1", 1, 2.0, 4.0, {2.0, 4.0, 100.0}},
      {"type 2: a half circle", 2, 2.0, 4.0, {2.0, QorPI * 2.0, 100.0}},
      {"radial 0", 1, 0.0, 4.0, {4.0, 100.0}},
      {"axial 0", 1, 2.0, 0.0, {}},
      {"axial below 0", 2, 2.0, -3.0, {}},
  };
  for (const Case& c : cases) {
    QorListPtrQorCurve curves;
    curves.Append(nullptr); // emptied first
    EXPECT_EQ(QorShmTechnoBendOperator::CreateReliefProfile(f, c.type, c.radial, c.axial, 100.0, QorMathPoint(0, 0, 0),
                                                            QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), curves),
              1)
        << c.what;
    ASSERT_EQ(curves.Size(), int(c.lengths.size())) << c.what;
    for (int i = 1; i <= curves.Size(); ++i) EXPECT_NEAR(curves[i]->GetLength(), c.lengths[i - 1], 1e-9) << c.what;
  }
  // The half circle runs from (-2, 0) to (-2, 4) through (-4, 2): towards -d1.
  QorListPtrQorCurve curves;
  QorShmTechnoBendOperator::CreateReliefProfile(f, 2, 2.0, 4.0, 100.0, QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                QorMathDirection(0, 1, 0), curves);
  ASSERT_EQ(curves.Size(), 3);
  QorCircle* half = dynamic_cast<QorCircle*>(curves[2]);
  ASSERT_NE(half, nullptr);
  EXPECT_NEAR(half->GetRadius(), 2.0, 1e-12);
  const QorCrvLimits l = half->GetLimits();
  EXPECT_NEAR(half->EvalPoint(l.GetStart()).DistanceTo(QorMathPoint(-2, 0, 0)), 0.0, 1e-9);
  EXPECT_NEAR(half->EvalPoint(l.GetEnd()).DistanceTo(QorMathPoint(-2, 4, 0)), 0.0, 1e-9);
  EXPECT_NEAR(half->EvalPoint(l.AtRatio(0.5)).DistanceTo(QorMathPoint(-4, 2, 0)), 0.0, 1e-9);
  // The run-out line ends 100 along d1 from the relief's far corner.
  EXPECT_NEAR(curves[3]->EvalPoint(curves[3]->GetLimits().GetEnd()).DistanceTo(QorMathPoint(98, 4, 0)), 0.0, 1e-9);
}
} // namespace

namespace
{
// One run of the bend operator with or without the part, on the given walls and part; the trimming bodies,
// when asked, are fresh copies of the plates (the operator replaces them).
struct BendRun {
  int run = 0, refused = 0, booleanBody = 0;
  QorBody_var bend, left, right, part;
  QorTpkJournalList opJ, leftJ, rightJ, boolJ;
};

// Two walls of thickness T meeting at an open angle (degrees) with a mitred corner: the first along +x
// (outer face y = 0), the second from the origin at that angle (its outer face through the z axis), both
// 40 long, the first W1 wide, the second 20 wide centred across it. Each plate is its own prism; the part
// is their union.
class ShmBendWithoutPart : public ShmOperators {
protected:
  void MakeCorner(double iAngle, double T, double W1)
  {
    t = T;
    const double a = iAngle * QorPI / 180.0, L = 40.0;
    const QorMathVector d(std::cos(a), std::sin(a), 0), n(std::sin(a), -std::cos(a), 0);
    const QorMathPoint o(0, 0, 0), c(T * (1 + std::cos(a)) / std::sin(a), T, 0);
    z0 = (W1 - 20.0) / 2;
    plate1 = {o, {L, 0, 0}, {L, T, 0}, c};
    plate2 = {o, c, o + L * d + T * n, o + L * d};
    w1 = W1;
    plates = Union(Plate(plate1, 0.0, W1), Plate(plate2, z0, 20.0));
    wall1 = OuterFace(QorMathPoint(L / 2, 0, W1 / 2));
    wall2 = OuterFace(o + (L / 2) * d + QorMathVector(0, 0, z0 + 10.0));
  }
  // The L-bracket of the other bend tests: the second plate standing on the first.
  void MakeBracket(double W1)
  {
    t = 1.0;
    z0 = (W1 - 20.0) / 2;
    w1 = W1;
    plate1 = {{0, 0, 0}, {50, 0, 0}, {50, 1, 0}, {0, 1, 0}};
    plate2 = {{0, 1, 0}, {1, 1, 0}, {1, 30, 0}, {0, 30, 0}};
    plates = Union(Plate(plate1, 0.0, W1), Plate(plate2, z0, 20.0));
    wall1 = OuterFace(QorMathPoint(25, 0, W1 / 2));
    wall2 = OuterFace(QorMathPoint(0, 15, z0 + 10.0));
  }
  QorBody_var Plate(const std::vector<QorMathPoint>& iSection, double iZ, double iWidth)
  {
    std::vector<QorMathPoint> points;
    for (const QorMathPoint& p : iSection) points.emplace_back(p.GetX(), p.GetY(), iZ);
    QorBody_var skin(Face(points));
    QorTopCreatePrism prism(f, skin, QorMathDirection(0, 0, 1), 0.0, iWidth, nullptr);
    EXPECT_EQ(prism.Run(), 0);
    QorBody_var plate(prism.GetResult());
    f->Remove(skin, 0);
    return plate;
  }
  QorBody_var Union(const QorBody_var& iA, const QorBody_var& iB)
  {
    QorDynCreateBoolean u(f, QorBooleanUnion, iA, iB, nullptr);
    u.SetUnification(0);
    EXPECT_EQ(u.Run(), 0);
    return QorBody_var(u.GetResult());
  }
  // The part's face through the point, alone in a new body.
  QorBody_var OuterFace(const QorMathPoint& iPoint)
  {
    QorBody_var wall(f->CreateBody());
    for (QorCell* c : Cells(plates, 2))
      if (static_cast<QorFace*>(c)->ClassifyPoint(iPoint) <= 0) QorShmTopoTools::AddCell(QorCell_var(c), plates, wall);
    wall->Complete();
    EXPECT_EQ(wall->GetNumberOfCells(2), 1);
    return wall;
  }
  void Run(BendRun& oRun, bool iWithoutPart, double R, bool iTrimming, const QorListValQorISpecObject_var& iExtremities)
  {
    QorShmTopoTools::RecordEdgesFromFaces(wall1, plates, &oRun.leftJ);
    QorShmTopoTools::RecordEdgesFromFaces(wall2, plates, &oRun.rightJ);
    QorBody_var trim1 = iTrimming ? Plate(plate1, 0.0, w1) : QorBody_var();
    QorBody_var trim2 = iTrimming ? Plate(plate2, z0, 20.0) : QorBody_var();
    QorShmTechnoBendOperator op(f, wall1, wall2, plates, trim1, trim2, R, t, iExtremities, &oRun.opJ, &oRun.leftJ,
                                &oRun.rightJ, &oRun.boolJ);
    op.SetWithoutPart(iWithoutPart);
    oRun.run = op.Run();
    oRun.refused = op.IsPartRefused();
    op.GetShape(oRun.bend);
    op.GetLeftNull(oRun.left);
    op.GetRightNull(oRun.right);
    oRun.booleanBody = op.GetBooleanBody(oRun.part);
  }
  double t = 1.0, z0 = 0.0, w1 = 20.0;
  std::vector<QorMathPoint> plate1, plate2;
  QorBody_var plates, wall1, wall2;
};

// The surface kind of a face.
std::string KindOf(QorCell* iFace) { return static_cast<QorFace*>(iFace)->GetSurface()->IsA(); }

// Two solids alike: volume to 1e-9 relative, as many faces and edges, each face of one matched by a face
// of the other on a confused surface of the same kind with the same box (to 1e-7 of the solid's size),
// one to one. Answers the matched faces of the second solid in the order of the first's.
QorListPtrQorCell ExpectSameSolid(const QorBody_var& iA, const QorBody_var& iB, const char* iWhat)
{
  QorListPtrQorCell matched;
  if (!iA || !iB) {
    ADD_FAILURE() << iWhat << ": missing solid";
    return matched;
  }
  EXPECT_NEAR(iB->GetVolume(), iA->GetVolume(), 1e-9 * iA->GetVolume()) << iWhat;
  EXPECT_EQ(iB->GetNumberOfCells(2), iA->GetNumberOfCells(2)) << iWhat;
  EXPECT_EQ(iB->GetNumberOfCells(1), iA->GetNumberOfCells(1)) << iWhat;
  EXPECT_EQ(iB->GetNumberOfCells(3), iA->GetNumberOfCells(3)) << iWhat;
  EXPECT_EQ(iB->Check(), 0) << iWhat;
  const QorMathBox box = iA->GetBoundingBox();
  const double tol = 1e-7 * std::max(1.0, box.GetLow().DistanceTo(box.GetHigh()));
  auto sameBox = [tol](const QorMathBox& p, const QorMathBox& q) {
    return p.GetLow().DistanceTo(q.GetLow()) <= tol && p.GetHigh().DistanceTo(q.GetHigh()) <= tol;
  };
  const QorListPtrQorCell facesB = Cells(iB, 2);
  for (QorCell* fa : Cells(iA, 2)) {
    QorCell* found = nullptr;
    int count = 0;
    // Planes and cylinders on the same place; other surfaces by their area.
    QorFace* a = static_cast<QorFace*>(fa);
    const bool elementary = dynamic_cast<QorPlane*>(a->GetSurface()) || dynamic_cast<QorCylinder*>(a->GetSurface());
    for (QorCell* fb : facesB) {
      QorFace* b = static_cast<QorFace*>(fb);
      if (KindOf(fa) == KindOf(fb) && sameBox(fa->GetBoundingBox(), fb->GetBoundingBox()) &&
          (elementary ? a->GetSurface()->IsConfused(b->GetSurface()) != 0
                      : std::fabs(a->GetArea() - b->GetArea()) <= 1e-9 * a->GetArea()))
        found = fb, ++count;
    }
    EXPECT_EQ(count, 1) << iWhat << ": a " << KindOf(fa) << " face matched " << count << " times";
    if (found) {
      EXPECT_FALSE(matched.Locate(found)) << iWhat;
    }
    matched.Append(found);
  }
  return matched;
}

// The cells a face of the bend solid comes from in the operator's journal that belong to the inputs.
std::vector<QorGeometry*> InputOrigins(QorTpkJournalList* iJournal, QorCell* iFace, const QorBody_var& iPlates)
{
  QorListPtrQorGeometry firsts;
  iJournal->FindFirsts(iFace, firsts, QorTpkRequestWithCreation);
  std::vector<QorGeometry*> r;
  for (QorGeometry* g : firsts)
    if (g->IsACell() && iPlates->Contains(static_cast<QorCell*>(g))) r.push_back(g);
  std::sort(r.begin(), r.end());
  return r;
}

// The kinds (information numbers) of the journal's items that make or change the cell.
std::vector<int> ItemsMaking(QorTpkJournalList* iJournal, QorCell* iCell)
{
  std::vector<int> r;
  for (QorTpkJournalItem* it : Items(iJournal, [iCell](QorTpkJournalItem* i) {
         return i->GetType() != QorTpkDeletion && i->GetLastObjs().Locate(iCell);
       }))
    r.push_back(it->GetType() * 100 + InfoOf(it));
  std::sort(r.begin(), r.end());
  return r;
}

TEST_F(ShmBendWithoutPart, TheZoneAndTheNullsAreThoseMadeWithThePart)
{
  struct Case {
    const char* what;
    bool bracket;  // the L-bracket of the other tests, else the mitred corner
    double angle, R, T, W1;
    int extremity; // -1: none
    double radial, axial;
  } cases[] = {
      {"the L-bracket", true, 90.0, 2.0, 1.0, 20.0, -1, 0.0, 0.0},
      {"the L-bracket, square reliefs on the wider wall", true, 90.0, 2.0, 1.0, 40.0, 1, 2.0, 4.0},
      {"the L-bracket, round reliefs on the wider wall", true, 90.0, 2.0, 1.0, 40.0, 2, 2.0, 4.0},
      {"90 degrees", false, 90.0, 2.0, 1.0, 20.0, -1, 0.0, 0.0},
      {"135 degrees", false, 135.0, 2.0, 1.0, 20.0, -1, 0.0, 0.0},
      {"135 degrees, thick on a small radius", false, 135.0, 0.5, 3.0, 20.0, -1, 0.0, 0.0},
      {"60 degrees, closed but untrimmed", false, 60.0, 2.0, 1.0, 20.0, -1, 0.0, 0.0},
      {"45 degrees, the walls trim the overlapping nulls", false, 45.0, 1.0, 1.0, 20.0, -1, 0.0, 0.0},
      {"30 degrees, the walls trim the overlapping nulls", false, 30.0, 0.5, 2.0, 20.0, -1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bracket)
      MakeBracket(c.W1);
    else
      MakeCorner(c.angle, c.T, c.W1);
    ASSERT_TRUE(plates && wall1 && wall2);
    const double platesVolume = plates->GetVolume();
    QorListValQorISpecObject_var extremities =
        c.extremity < 0 ? QorListValQorISpecObject_var() : Extremity(c.extremity, c.radial, c.axial);
    // The walls' own material trims the nulls where they overlap, as the folded build gives it.
    const double a = c.angle * QorPI / 180.0;
    const bool closed = c.angle < 90.0 && (c.R - (c.R + c.T) * std::cos(a)) / std::sin(a) < 0;
    BendRun with, without;
    const int before = f->GetNumberOfBodies();
    Run(with, false, c.R, closed, extremities);
    const int afterWith = f->GetNumberOfBodies();
    Run(without, true, c.R, closed, extremities);
    ASSERT_EQ(with.run, 1);
    ASSERT_EQ(with.booleanBody, 1);
    EXPECT_EQ(without.run, 1);
    EXPECT_EQ(without.refused, 0);
    // No part: no boolean body, nothing reported on it, the part as it was, and only the results left.
    EXPECT_EQ(without.booleanBody, 0);
    EXPECT_FALSE(without.part);
    // The trimming bodies given are cut (the operator replaces them) and what it cut them into removed.
    EXPECT_EQ(afterWith - before, 4);
    EXPECT_EQ(f->GetNumberOfBodies() - afterWith, 3);
    EXPECT_NEAR(plates->GetVolume(), platesVolume, 1e-12 * platesVolume);
    if (!closed) {
      EXPECT_EQ(without.boolJ.GetNumberOfItems(), 0);
    }

    // The zone: the same solid, and the same origins among the inputs for each face (its names).
    const QorListPtrQorCell twins = ExpectSameSolid(with.bend, without.bend, "bend zone");
    const QorListPtrQorCell facesWith = Cells(with.bend, 2);
    if (twins.Size() != facesWith.Size() || twins.Locate(nullptr)) continue;
    int traced = 0;
    for (int i = 1; i <= facesWith.Size(); ++i) {
      const auto o1 = InputOrigins(&with.opJ, facesWith[i], plates), o2 = InputOrigins(&without.opJ, twins[i], plates);
      EXPECT_EQ(o1, o2) << "face " << i << ", " << KindOf(facesWith[i]);
      EXPECT_EQ(ItemsMaking(&with.opJ, facesWith[i]), ItemsMaking(&without.opJ, twins[i])) << "face " << i;
      EXPECT_FALSE(ItemsMaking(&with.opJ, facesWith[i]).empty()) << "face " << i;
      traced += o1.empty() ? 0 : 1;
    }
    // All but the two offset faces come from the walls.
    EXPECT_EQ(traced, facesWith.Size() - 2);
    // The nulls: the same solids.
    ExpectSameSolid(with.left, without.left, "left null");
    ExpectSameSolid(with.right, without.right, "right null");

    // Each side face made from a tangent edge is linked to a face of its wall's null on which it lies
    // (with the part, to the same place: but the part links none where a trace gives it two faces).
    QorListPtrQorCell fromWith, toWith, fromWithout, toWithout;
    QorShmTopoAttrTools::GetLinkedCells(f, with.bend, fromWith, toWith, 2);
    QorShmTopoAttrTools::GetLinkedCells(f, without.bend, fromWithout, toWithout, 2);
    EXPECT_EQ(fromWithout.Size(), 2);
    for (int i = 1; i <= fromWithout.Size(); ++i) {
      QorFace* side = static_cast<QorFace*>(fromWithout[i]);
      QorFace* linked = static_cast<QorFace*>(toWithout[i]);
      EXPECT_TRUE(without.left->Contains(linked) != without.right->Contains(linked)) << "link " << i;
      EXPECT_TRUE(linked->GetSurface()->IsConfused(side->GetSurface())) << "link " << i;
    }
    if (fromWith.Size() == 0) continue;
    ASSERT_EQ(fromWithout.Size(), fromWith.Size());
    for (int i = 1; i <= fromWith.Size(); ++i) {
      const int k = facesWith.Locate(fromWith[i]);
      ASSERT_GT(k, 0);
      const int j = fromWithout.Locate(twins[k]);
      ASSERT_GT(j, 0) << "the twin of linked face " << i << " is not linked";
      QorCell* linked = toWithout[j];
      EXPECT_TRUE(static_cast<QorFace*>(linked)->GetSurface()->IsConfused(static_cast<QorFace*>(toWith[i])->GetSurface()))
          << "link " << i;
    }
  }
}
} // namespace

namespace
{
TEST_F(ShmBendWithoutPart, NoPartIsNeeded)
{
  // Without the part the operator reads only the walls: no input solid gives the same zone and nulls.
  MakeBracket(20.0);
  QorTpkJournalList opJ, leftJ, rightJ, boolJ;
  QorShmTopoTools::RecordEdgesFromFaces(wall1, plates, &leftJ);
  QorShmTopoTools::RecordEdgesFromFaces(wall2, plates, &rightJ);
  QorBody_var bend, left, right, part;
  const int before = f->GetNumberOfBodies();
  {
    QorShmTechnoBendOperator op(f, wall1, wall2, QorBody_var(), QorBody_var(), QorBody_var(), 2.0, 1.0,
                                QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
    op.SetWithoutPart(true);
    ASSERT_EQ(op.Run(), 1);
    EXPECT_EQ(op.IsPartRefused(), 0);
    EXPECT_EQ(op.GetShape(bend), 1);
    EXPECT_EQ(op.GetLeftNull(left), 1);
    EXPECT_EQ(op.GetRightNull(right), 1);
    EXPECT_EQ(op.GetBooleanBody(part), 0);
  }
  EXPECT_EQ(f->GetNumberOfBodies(), before + 3);
  const double bendVolume = QorPI / 4.0 * (3.0 * 3.0 - 2.0 * 2.0) * 20.0;
  EXPECT_NEAR(bend->GetVolume(), bendVolume, 1e-6 * bendVolume);
  EXPECT_NEAR(left->GetVolume(), 60.0, 1e-6);
  EXPECT_NEAR(right->GetVolume(), 40.0, 1e-6);
  EXPECT_EQ(boolJ.GetNumberOfItems(), 0);
}
} // namespace
