// The stamp: its punch, die and scar on the feature, what it answers the unfolding, and its folded
// build pressing a point punch into a real wall.
#include "ShfTestFixture.h"
#include "QorShfPunchRules.h"
#include "QorShfStampTrace.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIStamp.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorPrtTestSketches.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
class ShfStampTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  QorISpecObject_var Wall(double w, double h, double x0 = 0)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, 0, w, h, 0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // A point punch positioned at (x, y) on the plane z.
  QorISpecObject_var PointPunch(double x, double y, double z)
  {
    QorISpecObject_var punch;
    factory->CreatePunch(part, punch);
    QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                    ->CreateSketch(QorMathPoint(0, 0, z), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    edit->CreatePoint(x, y);
    edit->CloseEdition(0);
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetType(1);
    p->AttachSketch(sketch);
    return punch;
  }
  static QorBody* FoldedOutput(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var folded, out;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))->GetComponent(QorShmViewFolded, folded);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The output body of a build component of the feature in a view (the folded component for view 0,
  // the flat-pattern one for the others).
  static QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView, bool iInput = false)
  {
    QorISpecObject_var component, result;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))
        ->GetComponent(iView == QorShmViewFolded ? QorShmViewFolded : QorShmViewFlat, component);
    QorIShmComponent_var c(static_cast<QorBaseUnknown*>(component));
    if (iInput) c->GetResultIN(iView, result);
    else c->GetResultOUT(iView, result);
    return result ? QorMfGetResultBody(result) : nullptr;
  }
  // A punch of the type positioned at (x, y) on the top face of the wall (the face's own reference).
  QorISpecObject_var PunchOnTop(const QorISpecObject_var& iWall, int iType, double x, double y)
  {
    QorBody* plate = FoldedOutput(iWall);
    EXPECT_TRUE(plate);
    if (!plate) return QorISpecObject_var();
    QorMathBox box;
    plate->GetBoundingBox(box);
    QorListPtrQorCell faces;
    plate->GetAllCells(faces, 2);
    QorCell* top = nullptr;
    for (QorCell* face : faces) {
      QorMathBox fb;
      face->GetBoundingBox(fb);
      if (std::fabs(fb.GetLow().GetZ() - box.GetHigh().GetZ()) < 1e-9 && fb.GetHigh().GetX() > x && fb.GetLow().GetX() < x &&
          fb.GetHigh().GetY() > y && fb.GetLow().GetY() < y)
        top = face;
    }
    EXPECT_TRUE(top);
    QorISpecObject_var folded, out;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iWall))->GetComponent(QorShmViewFolded, folded);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    QorIBRepAccess_var access = QorBRepDecode(cont, top, out);
    EXPECT_TRUE(access);
    if (!access) return QorISpecObject_var();
    QorISpecObject_var reference = QorIFeaturize_var(access.Ptr())->Featurize(MfPermanentBody);
    QorISpecObject_var punch;
    factory->CreatePunch(part, punch);
    QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                    ->CreateSketch(QorMathPoint(0, 0, box.GetHigh().GetZ()), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), reference);
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    edit->CreatePoint(x, y);
    edit->CloseEdition(0);
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetType(iType);
    p->AttachSketch(sketch);
    return punch;
  }
  static double Volume(QorBody* iBody) { return iBody ? iBody->GetVolume() : -1.0; }
  static int Faces(QorBody* iBody) { return iBody ? iBody->GetNumberOfCells(2) : -1; }
  QorISpecObject_var shePart;
};
}  // namespace

TEST_F(ShfStampTest, PunchDieAndScarOnTheStampAndItsAnswersToTheUnfolding)
{
  Wall(100, 100);
  QorISpecObject_var first = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, first, stampFeature), 1);
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(stamp);
  QorISpecObject_var held, scar;
  EXPECT_EQ(stamp->GetMatrix(held), 0);  // no die until one is set
  EXPECT_EQ(stamp->GetFoldedScar(scar), 1);
  EXPECT_TRUE(scar);
  QorISpecObject_var die(startUps->GetMatrixStartUp()->Instanciate("", cont, 0), QorAdopt);
  EXPECT_EQ(stamp->SetMatrix(die), 1);
  EXPECT_EQ(stamp->GetMatrix(held), 1);
  EXPECT_TRUE(held == die);
  // Setting the punch it holds keeps it; another one replaces and deletes it.
  EXPECT_EQ(stamp->SetPunch(first), 1);
  stamp->GetPunch(held);
  EXPECT_TRUE(held == first);
  const int members = MemberCount();
  QorISpecObject_var second = PointPunch(50, 50, 2);
  const int withSecond = MemberCount();
  EXPECT_GT(withSecond, members);
  EXPECT_EQ(stamp->SetPunch(second), 1);
  EXPECT_LT(MemberCount(), withSecond);
  QorIShmMapRequirements_var map(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(map);
  int type = -1;
  EXPECT_EQ(map->GetTransfoType(type), 1);
  EXPECT_EQ(type, 0);
  unsigned char linked = 1;
  EXPECT_EQ(map->IsALinkedFace(nullptr, stampFeature, linked), 0);
}

TEST_F(ShfStampTest, FoldedStampPressesThePunchIntoTheWallAndKeepsItsScar)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorBody* plate = FoldedOutput(wall);
  ASSERT_TRUE(plate);
  QorMathBox plateBox;
  plate->GetBoundingBox(plateBox);
  const double top = plateBox.GetHigh().GetZ();
  QorISpecObject_var punch = PointPunch(30, 20, top), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  ASSERT_EQ(Update(), "");
  QorBody* stamped = FoldedOutput(stampFeature);
  ASSERT_TRUE(stamped);
  EXPECT_EQ(stamped->Check(), 0);
  QorMathBox box;
  stamped->GetBoundingBox(box);
  // Pressed down from the top face by the punch's height (4); the formed sheet's underside one thickness
  // (2) further.
  EXPECT_NEAR(box.GetLow().GetZ(), top - 4.0 - 2.0, 1e-6);
  EXPECT_NEAR(box.GetDx(), 100, 1e-6);
  QorISpecObject_var scar;
  QorIStamp_var(static_cast<QorBaseUnknown*>(stampFeature))->GetFoldedScar(scar);
  QorBody* scarBody = QorMfGetResultBody(scar);
  ASSERT_TRUE(scarBody);
  QorMathBox scarBox;
  scarBody->GetBoundingBox(scarBox);
  EXPECT_NEAR(scarBox.GetCenter().GetX(), 30, 1e-6);
  EXPECT_NEAR(scarBox.GetCenter().GetY(), 20, 1e-6);
}

TEST_F(ShfStampTest, FoldedStampErrors)
{
  Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var punch = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  QorIStamp_var(static_cast<QorBaseUnknown*>(stampFeature))->SetPunch(QorISpecObject_var());
  EXPECT_EQ(Update(), "Build of Folded Stamp : No Punch defined.");
}

TEST_F(ShfStampTest, FlatStampCutsTheScarOutlineIntoTheWallInEveryViewWhereTheWallLies)
{
  // The reference wall holds its stored transformation: the trace reaches views 2, 3 and 1. A second
  // wall apart from it has none: a stamp on it leaves its trace in view 2 only. Volumes never change.
  QorISpecObject_var reference = Wall(100, 100), apart = Wall(100, 100, 200);
  ASSERT_EQ(Update(), "");
  struct Case {
    const char* name;
    QorISpecObject_var wall;
    int newFaces[3];
  } cases[] = {{"reference wall", reference, {1, 1, 1}}, {"wall without transformation", apart, {1, 0, 0}}};
  const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
  for (const Case& c : cases) {
    QorISpecObject_var stampFeature;
    ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(c.wall, 1, 30 + (c.wall == apart ? 200 : 0), 20), stampFeature), 1);
    ASSERT_EQ(Update(), "") << c.name;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", view " + std::to_string(views[i]));
      QorBody *before = Output(stampFeature, views[i], true), *after = Output(stampFeature, views[i]);
      ASSERT_TRUE(before && after);
      EXPECT_EQ(after->Check(), 0);
      EXPECT_NEAR(Volume(after), Volume(before), 1e-6);
      EXPECT_EQ(Faces(after), Faces(before) + c.newFaces[i]);
    }
  }
}

TEST_F(ShfStampTest, ExtrudedHoleCutsItsDevelopedHoleThroughEveryFlatView)
{
  struct Case {
    double length1, height, angle1, radius;
  } cases[] = {{20, 5, 45, 4.9999934}, {4, 4, 80, 1.2946872}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length1);
    TearDown();
    SetUp();
    QorISpecObject_var wall = Wall(100, 100);
    ASSERT_EQ(Update(), "");
    QorISpecObject_var punch = PunchOnTop(wall, 2, 50, 50), stampFeature;
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetLength1(c.length1);
    p->SetHeight(c.height);
    p->SetAngle1(c.angle1);
    ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
    ASSERT_EQ(Update(), "");
    const double lost = QorPI * c.radius * c.radius * 2.0;
    for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
      SCOPED_TRACE(view);
      QorBody *before = Output(stampFeature, view, true), *after = Output(stampFeature, view);
      ASSERT_TRUE(before && after);
      EXPECT_EQ(after->Check(), 0);
      EXPECT_NEAR(Volume(before) - Volume(after), lost, 1e-4);
    }
  }
  // Defaults with A1 45: the developed radius 2 - 4 / tan 45 is negative. The punch refuses it first;
  // the flat-pattern build refuses any radius not above the resolution itself.
  TearDown();
  SetUp();
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var punch = PunchOnTop(wall, 2, 50, 50), stampFeature;
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetAngle1(45);
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  EXPECT_EQ(Update(), "Build of Folded Punch : Invalid parameters.");
  QorGeoFactory* geometry = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(geometry);
  for (double radius : {QorShfDevelopedHoleRadius(4, 4, 45), 0.0, geometry->GetResolution()}) {
    QorShfFlatRun run(geometry);
    QorShfFlatViews views;
    for (int i = 0; i < 3; ++i) views.body[i] = run.NewBody(), views.journal[i] = run.NewJournal();
    std::string text;
    try {
      QorShfCutDevelopedHole(run, cont, QorIShmMapRequirements_var(), radius, 2.0, QorMathPoint(50, 50, 2),
                             QorMathDirection(0, 0, -1), views);
    } catch (QorMfErrUpdate* e) {
      text = e->GetDiagnostic().ToUtf8();
      e->Release();
    }
    EXPECT_EQ(text, "Build of Flat Pattern Stamp : Invalid developed hole.") << radius;
  }
}

TEST_F(ShfStampTest, DefaultRectangularPatternOfAStampLeavesATraceOfEveryInstanceInTheFlat)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var stampFeature, pattern;
  ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(wall, 1, 30, 20), stampFeature), 1);
  ASSERT_EQ(factory->CreateRectangularPattern(part, stampFeature, pattern), 1);
  ASSERT_EQ(Update(), "");
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(pattern));
  ASSERT_TRUE(results);
  for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    SCOPED_TRACE(view);
    QorBody* plate = Output(wall, view);
    QorBody* flat = QorMfGetResultBody(results->GetResultOUT(view));
    ASSERT_TRUE(plate && flat);
    EXPECT_EQ(flat->Check(), 0);
    EXPECT_NEAR(Volume(flat), Volume(plate), 1e-6);
    // Two traces: two discs of one loop each on the top face, 20 apart along x.
    EXPECT_EQ(Faces(flat), Faces(plate) + 2);
    std::vector<double> centres;
    QorListPtrQorCell faces;
    flat->GetAllCells(faces, 2);
    for (QorCell* cell : faces) {
      QorMathBox box;
      cell->GetBoundingBox(box);
      if (static_cast<QorFace*>(cell)->GetNumberOfLoops() == 1 && box.GetDx() < 20 && box.GetDz() < 1e-6)
        centres.push_back(box.GetCenter().GetX());
    }
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(std::fabs(centres[1] - centres[0]), 20.0, 1e-6);
  }
}
