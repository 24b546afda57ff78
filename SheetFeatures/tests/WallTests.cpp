// Walls on real parts: the folded build (prism of the thickness over the sketch, united with the part's
// solid), its failures and what they leave, the wall's data and mapping answers, the flat-pattern build.
#include "ShfTestFixture.h"
#include "ShfPartGeometry.h"

#include "QorShfBuild.h"

#include "QorIShfPrism.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmRefFeature.h"
#include "QorIWall.h"
#include "QorIShmFactory.h"
#include "QorIShmGenerativeFeature.h"
#include "QorShmObjDef.h"
#include "QorShmRecognition.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorPrtTestSketches.h"
#include "QorTestSupport.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapTransfoRig.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorShmTraces.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorSketcherInterfaces/QorDimensions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <string>

namespace {
class ShfWallTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  // A wall on a w x h rectangle with its corner at (x0, y0), inserted in the part.
  QorISpecObject_var Wall(double x0, double y0, double w, double h, double z = 0.0)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, y0, w, h, z);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  static QorISpecObject_var Flat(const QorISpecObject_var& iWall)
  {
    QorISpecObject_var flat;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iWall))->GetComponent(QorShmViewFlat, flat);
    return flat;
  }
  // A flat-pattern output of the wall in a view.
  static QorBody* FlatOutput(const QorISpecObject_var& iWall, QorShmViewKind iView)
  {
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(Flat(iWall)))->GetResultOUT(iView, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The pieces the folded part is put together from after the wall: its store's, else its unmerged folded view's.
  static QorBody* Pieces(const QorISpecObject_var& iWall)
  {
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(Flat(iWall)))->GetResultOUT(QorShmViewUnmergedFolded, out);
    out = QorShfPiecesOf(out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The transformations stored in the wall's list.
  static int Transformations(const QorISpecObject_var& iWall)
  {
    QorIShmMapListTransfo_var list;
    QorIWall_var(static_cast<QorBaseUnknown*>(iWall))->GetListTransfo(list);
    return TransformationCount(list);
  }
  static QorISpecObject_var Folded(const QorISpecObject_var& iWall)
  {
    QorISpecObject_var folded;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iWall))->GetComponent(QorShmViewFolded, folded);
    return folded;
  }
  // The folded output of a wall: the part's solid after the wall.
  static QorBody* Output(const QorISpecObject_var& iWall)
  {
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(Folded(iWall)))->GetResultOUT(QorShmViewFolded, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  static int Count(QorBody* iBody, int iDimension)
  {
    QorListPtrQorCell cells;
    if (iBody) iBody->GetAllCells(cells, iDimension);
    return cells.Size();
  }
  static int TransfoType(const QorISpecObject_var& iWall)
  {
    int type = 0;
    EXPECT_EQ(QorIShmMapRequirements_var(static_cast<QorBaseUnknown*>(iWall))->GetTransfoType(type), 1);
    return type;
  }
  // Faces of the body named as top or bottom faces in the feature's scope.
  static int TopBottomFaces(QorBody* iBody, const QorISpecObject_var& iElement)
  {
    QorBrpScope* scope = QorMfFindScopeOf(static_cast<QorBaseUnknown*>(iElement));
    QorListPtrQorCell faces;
    if (iBody) iBody->GetAllCells(faces, 2);
    int n = 0;
    for (QorCell* f : faces)
      for (const std::string& label : scope ? scope->GetLabels(f) : std::vector<std::string>())
        if (label == "1" || label == "2") {
          ++n;
          break;
        }
    return n;
  }
  void SetDirection(const QorISpecObject_var& iWall, double x, double y, double z)
  {
    QorIPrtAxis1_var axis(static_cast<QorBaseUnknown*>(Held(iWall, "Direction")));
    ASSERT_TRUE(axis);
    ASSERT_EQ(axis->SetDirection(QorMathDirection(x, y, z)), S_OK);
    Folded(iWall)->SetUpToDate(0);
  }

  QorISpecObject_var shePart, automaticFolded;
};
}  // namespace

TEST_F(ShfWallTest, FirstWallIsItsPrismAndASecondWallIsUnited)
{
  QorISpecObject_var first = Wall(0, 0, 100, 50);
  EXPECT_EQ(Update(), "");
  QorBody* one = Output(first);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->GetVolume(), 100 * 50 * 2, 1e-6);
  EXPECT_EQ(Count(one, 2), 6);
  // The prism is the build feature's own result too, with its top and bottom faces named.
  QorBody* prism = QorMfGetResultBodies(Folded(first)).Size() ? QorMfGetResultBody(Folded(first)) : nullptr;
  ASSERT_TRUE(prism);
  EXPECT_NEAR(prism->GetVolume(), 10000, 1e-6);
  EXPECT_EQ(TopBottomFaces(prism, Folded(first)), 2);
  EXPECT_EQ(TransfoType(first), 1);
  EXPECT_TRUE(QorIShmRefFeature_var(static_cast<QorBaseUnknown*>(first)));
  EXPECT_EQ(ErrorOf(first), "");
  // The build refreshed the wall's dimensions.
  QorIDimProvider_var provider(static_cast<QorBaseUnknown*>(cont));
  ASSERT_TRUE(provider);
  EXPECT_EQ(provider->WasRefreshed(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(first))), 1);

  // A second wall beside the first, on the same plane: one solid of both.
  QorISpecObject_var second = Wall(100, 0, 50, 50);
  EXPECT_EQ(Update(), "");
  QorBody* both = Output(second);
  ASSERT_TRUE(both);
  EXPECT_NEAR(both->GetVolume(), 15000, 1e-6);
  EXPECT_EQ(Count(both, 3), 1);
  EXPECT_EQ(TransfoType(second), 2);
  EXPECT_EQ(TransfoType(first), 1);
  EXPECT_NEAR(Output(first)->GetVolume(), 10000, 1e-6);

  // Deactivated, the second wall passes the part's solid through; active again, it is united again.
  for (bool active : {false, true}) {
    SCOPED_TRACE(active);
    QorIMechanicalActivity_var activity(static_cast<QorBaseUnknown*>(second));
    ASSERT_TRUE(activity);
    if (active) activity->Activate();
    else activity->Deactivate();
    EXPECT_EQ(Update(), "");
    ASSERT_TRUE(Output(second));
    EXPECT_NEAR(Output(second)->GetVolume(), active ? 15000 : 10000, 1e-6);
    // Its flat-pattern build passes its views on as well: the pieces are the part's.
    ASSERT_TRUE(FlatOutput(second, QorShmViewUnmergedFolded));
    EXPECT_NEAR(FlatOutput(second, QorShmViewUnmergedFolded)->GetVolume(), active ? 15000 : 10000, 1e-6);
    EXPECT_EQ(FlatOutput(second, QorShmViewUnmergedFolded)->GetNumberOfDomains(), active ? 2 : 1);
  }
}

// A profile bounded in part by arcs: a rectangle ended by a half circle, a whole circle. The wall is its
// prism of the thickness, its sides along the arcs cylinders.
TEST_F(ShfWallTest, WallOnAProfileWithArcsIsItsPrism)
{
  struct Case {
    const char* name;
    std::function<void(const QorISketch_var&)> draw;
    double area;
    int faces;
  } cases[] = {{"rounded end",
                [](const QorISketch_var& s) {
                  s->CreateLine(0, 0, 100, 0);
                  s->CreateArc(100, 25, 25, -QorPI / 2, QorPI / 2);
                  s->CreateLine(100, 50, 0, 50);
                  s->CreateLine(0, 50, 0, 0);
                },
                100 * 50 + QorPI * 25 * 25 / 2, 6},
               {"disc", [](const QorISketch_var& s) { s->CreateCircle(30, 20, 15); }, QorPI * 15 * 15, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
    QorISpecObject_var sketch = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                       QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    c.draw(edit);
    edit->CloseEdition(0);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    ASSERT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    EXPECT_EQ(Update(), "");
    EXPECT_EQ(ErrorOf(wall), "");
    QorBody* prism = Output(wall);
    ASSERT_TRUE(prism);
    EXPECT_EQ(prism->Check(), 0);
    EXPECT_EQ(Count(prism, 3), 1);
    EXPECT_EQ(Count(prism, 2), c.faces);
    EXPECT_NEAR(prism->GetVolume(), c.area * 2, 1e-3);
    EXPECT_EQ(TopBottomFaces(QorMfGetResultBody(Folded(wall)), Folded(wall)), 2);
    TearDown();
  }
}

TEST_F(ShfWallTest, DirectionInTheSketchPlaneIsRefusedAndLeavesNothing)
{
  QorISpecObject_var first = Wall(0, 0, 100, 50);
  ASSERT_EQ(Update(), "");

  // A first build that fails: nothing stored, the part's solid passes through.
  QorISpecObject_var second = Wall(0, 50, 100, 50);
  SetDirection(second, 1, 0, 0);
  QorISpecObject_var sketch;
  QorIShfPrism_var(static_cast<QorBaseUnknown*>(second))->GetSketch(sketch);
  sketch->Update(QorIDomain_var());
  const int bodies = BodyCount();
  EXPECT_EQ(Update(), "BuildShape of Generated Wall Folded : Orientation Unknown.");
  EXPECT_EQ(ErrorOf(second), "BuildShape of Generated Wall Folded : Orientation Unknown.");
  EXPECT_EQ(QorMfGetResultBodies(Folded(second)).Size(), 0);
  ASSERT_TRUE(Output(second));
  EXPECT_NEAR(Output(second)->GetVolume(), 10000, 1e-6);
  // Its flat-pattern build, run alone, has no folded body to flatten: the flat views pass the first wall's on
  // (the flattened one made of them when read).
  EXPECT_EQ(RaisedKey([&] { Flat(second)->Build(); }), "");
  EXPECT_EQ(BodyCount(), bodies);
  for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    ASSERT_TRUE(FlatOutput(second, view)) << view;
    EXPECT_NEAR(FlatOutput(second, view)->GetVolume(), 10000, 1e-6) << view;
  }

  // A good wall made bad: its last good result stays, and the error goes once the direction is mended.
  SetDirection(first, 0, 1, 0);
  Folded(second)->SetUpToDate(0);
  EXPECT_EQ(Update(), "BuildShape of Generated Wall Folded : Orientation Unknown.");
  EXPECT_EQ(ErrorOf(first), "BuildShape of Generated Wall Folded : Orientation Unknown.");
  ASSERT_TRUE(Output(first));
  EXPECT_NEAR(Output(first)->GetVolume(), 10000, 1e-6);
  SetDirection(first, 0, 0, -1);
  SetDirection(second, 0, 0, 1);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(first), "");
  EXPECT_EQ(ErrorOf(second), "");
  QorMathBox box;
  Output(second)->GetBoundingBox(box);
  EXPECT_NEAR(Output(second)->GetVolume(), 20000, 1e-6);
  EXPECT_NEAR(box.GetLow().GetZ(), -2, 1e-9);
  EXPECT_NEAR(box.GetHigh().GetZ(), 2, 1e-9);
}

TEST_F(ShfWallTest, FailingShapeStepsLeaveNoBodyOfTheirRun)
{
  QorISpecObject_var base = Wall(0, 0, 100, 50);
  ASSERT_EQ(Update(), "");
  struct Case {
    const char* name;
    std::function<QorISpecObject_var()> make;
    const char* text;
  } cases[] = {
      // Three sides of a square: the profile gives no face.
      {"open profile",
       [&] {
         QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
         QorISpecObject_var s = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                       QorMathDirection(0, 1, 0), QorISpecObject_var());
         QorISketch_var edit(static_cast<QorBaseUnknown*>(s));
         edit->OpenEdition();
         edit->CreateLine(0, 60, 20, 60);
         edit->CreateLine(20, 60, 20, 80);
         edit->CreateLine(20, 80, 0, 80);
         edit->CloseEdition(0);
         QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
         QorISpecObject_var wall;
         factory->CreateWall(part, s, wall, 0);
         return wall;
       },
       "BuildShape of Wall Folded : Topological Problem."},
      // Neither a sketch nor a recognised face set.
      {"no sketch",
       [&] {
         QorISpecObject_var wall;
         factory->CreateWall(part, QorISpecObject_var(), wall, 0);
         return wall;
       },
       "BuildShape of Generated Wall Folded : No Topological Spec."},
  };
  for (const Case& c : cases)
    for (const char* check : {static_cast<const char*>(nullptr), "1"}) {
      SCOPED_TRACE(std::string(c.name) + (check ? " with the journal check" : ""));
      ScopedEnv env("SH_CHECK_JOURNAL", check);
      QorISpecObject_var wall = c.make();
      ASSERT_TRUE(wall);
      QorISpecObject_var sketch;
      QorIShfPrism_var(static_cast<QorBaseUnknown*>(wall))->GetSketch(sketch);
      if (sketch) sketch->Update(QorIDomain_var());
      const int bodies = BodyCount();
      EXPECT_EQ(Update(), c.text);
      EXPECT_EQ(ErrorOf(wall), c.text);
      EXPECT_EQ(QorMfGetResultBodies(Folded(wall)).Size(), 0);
      EXPECT_EQ(BodyCount(), bodies);
      ASSERT_TRUE(Output(wall));
      EXPECT_NEAR(Output(wall)->GetVolume(), 10000, 1e-6);
      // The part's last result is the one before the failing wall.
      EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(wall))->Remove(), S_OK);
      EXPECT_EQ(Update(), "");
    }
  // With the check on, a good wall builds as without it.
  ScopedEnv env("SH_CHECK_JOURNAL", "1");
  QorISpecObject_var next = Wall(0, 50, 100, 20);
  EXPECT_EQ(Update(), "");
  EXPECT_NEAR(Output(next)->GetVolume(), 14000, 1e-6);
}

TEST_F(ShfWallTest, WallDataAndMappingAnswers)
{
  QorISpecObject_var wall = Wall(0, 0, 100, 50, 5);
  ASSERT_EQ(Update(), "");
  QorIWall_var data(static_cast<QorBaseUnknown*>(wall));
  QorIWall_var onFolded(static_cast<QorBaseUnknown*>(Folded(wall)));
  ASSERT_TRUE(data);
  ASSERT_TRUE(onFolded);
  QorISpecObject_var shePartFound;
  EXPECT_EQ(onFolded->GetShePart(shePartFound), 1);
  EXPECT_EQ(shePartFound, shePart);

  // The axis: the sketch's centre, the extrusion direction third, two directions of its plane.
  QorMathAxis axis;
  EXPECT_EQ(data->GetAxis(axis), 1);
  EXPECT_NEAR(axis.GetOrigin().GetX(), 50, 1e-9);
  EXPECT_NEAR(axis.GetOrigin().GetY(), 25, 1e-9);
  EXPECT_NEAR(axis.GetOrigin().GetZ(), 5, 1e-9);
  EXPECT_NEAR(std::fabs(axis.GetThirdDirection().GetZ()), 1, 1e-12);
  EXPECT_NEAR(axis.GetFirstDirection().Dot(axis.GetThirdDirection().GetVector()), 0, 1e-12);
  EXPECT_NEAR(axis.GetSecondDirection().Dot(axis.GetThirdDirection().GetVector()), 0, 1e-12);
  QorMathAxis mapped;
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(wall));
  EXPECT_EQ(requirements->GetAxis(mapped), 1);
  EXPECT_NEAR(mapped.GetOrigin().GetZ(), 5, 1e-9);
  double thickness = 0;
  EXPECT_EQ(requirements->GetThickness(thickness), 1);
  EXPECT_DOUBLE_EQ(thickness, 2.0);
  // One top and one bottom face, the two sides of the sheet.
  QorListPtrQorFace top, bottom;
  EXPECT_EQ(requirements->GetTopFaces(top), 1);
  EXPECT_EQ(requirements->GetBottomFaces(bottom), 1);
  ASSERT_EQ(top.Size(), 1);
  ASSERT_EQ(bottom.Size(), 1);
  EXPECT_NEAR(std::fabs(top[1]->GetBoundingBox().GetLow().GetZ() - bottom[1]->GetBoundingBox().GetLow().GetZ()), 2,
              1e-9);

  // Bend-only questions answer nothing for a wall.
  ExpectNoBendAnswers(wall);

  // Wall on edge, angle, support plane.
  unsigned char onEdge = 9;
  EXPECT_EQ(data->IsWallOnEdge(onEdge), 1);
  EXPECT_EQ(onEdge, 0);
  data->SetWallOnEdge();
  data->IsWallOnEdge(onEdge);
  EXPECT_EQ(onEdge, 1);
  double angle = 9;
  EXPECT_EQ(data->GetAngle(angle), 1);
  EXPECT_EQ(angle, 0.0);
  QorIWsmFactory_var planes(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var p1 = planes->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), "");
  QorISpecObject_var p2 = planes->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 9), QorMathVector(0, 0, 1)), "");
  const std::string first = p1->GetName().ToUtf8();
  EXPECT_EQ(data->SetPlane(p1), 1);
  QorISpecObject_var plane;
  data->GetPlane(plane);
  EXPECT_EQ(plane, p1);
  p1 = QorISpecObject_var();
  EXPECT_EQ(data->SetPlane(p2), 1);
  data->GetPlane(plane);
  EXPECT_EQ(plane, p2);
  EXPECT_FALSE(QorISpecObject_var(cont->FindMemberByName(first.c_str()), QorAdopt));
  EXPECT_EQ(data->SetPlane(QorISpecObject_var()), 1);
  data->GetPlane(plane);
  EXPECT_FALSE(plane);

  // One transformation list, made on first request.
  QorIShmMapListTransfo_var list1, list2;
  EXPECT_EQ(data->GetListTransfo(list1), 1);
  EXPECT_EQ(data->GetListTransfo(list2), 1);
  ASSERT_TRUE(list1);
  EXPECT_EQ(list1.Ptr(), list2.Ptr());
}

TEST_F(ShfWallTest, LoneWallFlatIsItsPrismInTheThreeViewsWithOneTransformation)
{
  QorISpecObject_var wall = Wall(0, 0, 100, 50);
  ASSERT_EQ(Update(), "");
  // Rebuilt twice: each run empties the list before the mapping fills it.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const int bodies = BodyCount();
    for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
      SCOPED_TRACE(view);
      QorBody* body = FlatOutput(wall, view);
      ASSERT_TRUE(body);
      EXPECT_NEAR(body->GetVolume(), 10000, 1e-6);
      EXPECT_EQ(Count(body, 2), 6);
      QorMathBox box;
      body->GetBoundingBox(box);
      EXPECT_NEAR(box.GetDx(), 100, 1e-9);
      EXPECT_NEAR(box.GetDy(), 50, 1e-9);
      EXPECT_NEAR(box.GetDz(), 2, 1e-9);
    }
    EXPECT_EQ(Transformations(wall), 1);
    QorIShmMapTransfo_var stored;
    QorIShmMapRequirements_var(static_cast<QorBaseUnknown*>(wall))->GetTransfo(wall, stored);
    QorIShmMapTransfoRig_var rigid(static_cast<QorBaseUnknown*>(stored));
    ASSERT_TRUE(rigid);
    double m[12] = {};
    rigid->GetMatrix(m);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(m[i], identity[i]) << i;
    Folded(wall)->SetUpToDate(0);
    Flat(wall)->SetUpToDate(0);
    EXPECT_EQ(Update(), "");
    // The run's outputs replace the former ones: no body is left behind.
    EXPECT_EQ(BodyCount(), bodies);
  }

  // A second wall no bend links to the first one keeps the flat pattern of the first.
  QorISpecObject_var second = Wall(0, 50, 100, 50);
  ASSERT_EQ(Update(), "");
  EXPECT_NEAR(FlatOutput(second, QorShmViewFlat)->GetVolume(), 10000, 1e-6);
  EXPECT_NEAR(FlatOutput(second, QorShmViewUnmergedFolded)->GetVolume(), 20000, 1e-6);
  EXPECT_EQ(Transformations(second), 0);
  EXPECT_EQ(Transformations(wall), 1);
}

TEST_F(ShfWallTest, SavedPartLoadsAndUpdatesToTheSameResults)
{
  TempDir dir;
  QorISpecObject_var first = Wall(0, 0, 100, 50);
  QorISpecObject_var second = Wall(100, 0, 50, 50);
  ASSERT_EQ(Update(), "");
  const std::string firstName = first->GetName().ToUtf8(), secondName = second->GetName().ToUtf8();
  const std::string path = dir.File("Walls.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  first = second = shePart = QorISpecObject_var();
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  first = QorISpecObject_var(cont->FindMemberByName(firstName.c_str()), QorAdopt);
  second = QorISpecObject_var(cont->FindMemberByName(secondName.c_str()), QorAdopt);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Output(first));
    ASSERT_TRUE(Output(second));
    EXPECT_NEAR(Output(first)->GetVolume(), 10000, 1e-6);
    EXPECT_NEAR(Output(second)->GetVolume(), 15000, 1e-6);
    EXPECT_NEAR(FlatOutput(first, QorShmViewFlat)->GetVolume(), 10000, 1e-6);
    EXPECT_EQ(Transformations(first), 1);
    EXPECT_EQ(TransfoType(first), 1);
    EXPECT_EQ(TransfoType(second), 2);
    for (const QorISpecObject_var& w : {first, second}) {
      Folded(w)->SetUpToDate(0);
      Flat(w)->SetUpToDate(0);
    }
    EXPECT_EQ(Update(), "");
  }
}

TEST_F(ShfWallTest, CopyPasteAnswersFollowTheProfile)
{
  int lines[4] = {};
  QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 100, 50, 0, lines);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
  QorISpecObject_var wall, bare;
  ASSERT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
  ASSERT_EQ(factory->CreateWall(part, QorISpecObject_var(), bare, 1), 1);
  ASSERT_EQ(Update(), "");
  QorIMechanicalCCP_var ccp(static_cast<QorBaseUnknown*>(wall)), bareCcp(static_cast<QorBaseUnknown*>(bare));
  ASSERT_TRUE(ccp);
  ASSERT_TRUE(bareCcp);
  QorListValQorISpecObject_var favourites = ccp->GiveMeYourFavoriteSpecifications();
  ASSERT_EQ(favourites.Size(), 1);
  EXPECT_EQ(favourites[1], sketch);
  // The anchor and normal of the sketch, the first element of the profile.
  QorIMechanicalCCP_var sketchCcp(static_cast<QorBaseUnknown*>(sketch));
  const QorMathPoint anchor = ccp->GetAnchorPoint();
  const QorMathDirection normal = ccp->GetReferenceNormal();
  const QorMathPoint sketchAnchor = sketchCcp ? sketchCcp->GetAnchorPoint() : QorMathPoint(0, 0, 0);
  const QorMathDirection sketchNormal = sketchCcp ? sketchCcp->GetReferenceNormal() : QorMathDirection(1, 0, 0);
  EXPECT_DOUBLE_EQ(anchor.DistanceTo(sketchAnchor), 0.0);
  EXPECT_NEAR(normal.Dot(sketchNormal.GetVector()), 1.0, 1e-12);
  // Without a profile: nothing, the origin and the x direction.
  EXPECT_EQ(bareCcp->GiveMeYourFavoriteSpecifications().Size(), 0);
  EXPECT_DOUBLE_EQ(bareCcp->GetAnchorPoint().DistanceTo(QorMathPoint(0, 0, 0)), 0.0);
  EXPECT_NEAR(bareCcp->GetReferenceNormal().GetX(), 1.0, 1e-12);

  // A wall pastes where a sheet-metal feature may go; a wall on edge never does.
  QorPathElement path(static_cast<QorBaseUnknown*>(part));
  EXPECT_EQ(ccp->IsElementValidForPaste(&path), 1);
  QorIWall_var(static_cast<QorBaseUnknown*>(wall))->SetWallOnEdge();
  EXPECT_EQ(ccp->IsElementValidForPaste(&path), 0);
  EXPECT_EQ(bareCcp->IsElementValidForPaste(&path), 1);
}

TEST_F(ShfWallTest, SketchDimensionsShowOnTheSweptFaces)
{
  int lines[4] = {};
  QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 100, 50, 0, lines);
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  // The distance between the bottom and top sides (50).
  ASSERT_NE(edit->CreateConstraint(lines[0], lines[2], 0, 1, 0, 0), 0);
  edit->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
  ASSERT_EQ(Update(), "");
  QorIDimVisualization_var dims(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(dims);

  QorDimContext context;
  context.AddSupport(QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)));
  context.AddSupport(QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 1, 0)));
  context.SetContainer(cont);
  struct Case {
    int flags;
    int maths;
  } cases[] = {{QorDimSolution::M_ELEMENTS | QorDimSolution::M_DIMMATH, 2},
               {QorDimSolution::M_ELEMENTS, 1},
               {QorDimSolution::M_DIMMATH, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    QorDimSolution solution(&context, c.flags);
    EXPECT_EQ(dims->GetSolution(&solution), S_OK);
    // Only the distance is a dimension; a sketch's one is shown on every support plane.
    ASSERT_EQ(solution.GetDimMathCount(), c.maths);
    QorDimMath* math = solution.GetDimMath(1);
    EXPECT_EQ(math->GetType(), 2);
    EXPECT_NEAR(math->GetValue(), 50, 1e-9);
    if (!(c.flags & QorDimSolution::M_ELEMENTS)) continue;
    // The sides' lines are shown as the wall's side faces swept from them, at y 0 and y 50.
    std::vector<double> ys;
    for (int k = 1; k <= 2; ++k) {
      QorIBRepAccess_var access(math->GetElement(k).Ptr());
      ASSERT_TRUE(access) << k;
      QorListPtrQorCell cells;
      access->GetCells(cells);
      ASSERT_EQ(cells.Size(), 1);
      ASSERT_EQ(cells[1]->GetDimension(), 2);
      const QorMathBox box = cells[1]->GetBoundingBox();
      EXPECT_NEAR(box.GetDy(), 0, 1e-9);
      EXPECT_NEAR(box.GetDz(), 2, 1e-9);
      ys.push_back(box.GetLow().GetY());
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[0], 0, 1e-9);
    EXPECT_NEAR(ys[1], 50, 1e-9);
  }
}

TEST_F(ShfWallTest, GeneratedWallThickensTheRecognisedFacesOnItsSide)
{
  QorISpecObject_var first = Wall(0, 0, 100, 50);
  ASSERT_EQ(Update(), "");
  // The recognised face set: a 50 x 50 face beside the first wall, held by a feature of its own.
  QorISpecObject_var startUp(CreateStartUp("ShfTestFaceSet", "ShfTestFaceSet", "QorISpecObject", cont, "",
                                           QorISpecObject_var()),
                             QorAdopt);
  QorISpecObject_var faces(startUp->Instanciate("", cont, 0), QorAdopt);
  ShfPartGeometry geometry(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part)));
  QorListValQorBaseUnknown_var held;
  held.Append(QorBaseUnknown_var(geometry.Rect(100, 0, 150, 50, 0)));
  ASSERT_EQ(faces->SetImplementationValue(held), S_OK);

  struct Case {
    const char* name;
    bool withFaces;
    int orientation;  // 0: unset
    const char* text;
    double low;   // of the generated prism
    int volumes;  // of the united solid: below, the prism meets the first wall along an edge only
  } cases[] = {
      {"matter above", true, 1, "", 0, 1},
      {"matter below", true, -1, "", -2, 2},
      {"orientation unknown", true, 2, "BuildShape of Generated Wall Folded : Orientation Unknown.", 0, 0},
      {"orientation unset", true, 0, "BuildShape of Generated Wall Folded : Orientation Unknown.", 0, 0},
      {"no face set", false, 1, "BuildShape of Generated Wall Folded : No Topological Spec.", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorShmRecognizedObject recognised('w');
    recognised.setOrientation(static_cast<short>(c.orientation));
    QorISpecObject_var generated;
    ASSERT_EQ(factory->CreateGeneratedWall(part, recognised, generated), 1);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(generated))->Insert(QorISpecObject_var()), S_OK);
    if (c.withFaces) QorShmAttr(generated, "RShapeFD")->SetSpecObject(faces, 0, 0, 0);
    if (!c.orientation) QorShmAttr(generated, "Orientation")->Unset();
    const int bodies = BodyCount();
    EXPECT_EQ(Update(), c.text);
    if (*c.text) {
      EXPECT_EQ(ErrorOf(generated), c.text);
      EXPECT_EQ(BodyCount(), bodies);
    } else {
      // United with the first wall: the face thickened on the orientation's side.
      QorBody* body = Output(generated);
      ASSERT_TRUE(body);
      EXPECT_NEAR(body->GetVolume(), 15000, 1e-6);
      EXPECT_EQ(Count(body, 3), c.volumes);
      QorMathBox box;
      QorMfGetResultBody(Folded(generated))->GetBoundingBox(box);
      EXPECT_NEAR(box.GetLow().GetZ(), c.low, 1e-9);
      EXPECT_NEAR(box.GetHigh().GetZ(), c.low + 2, 1e-9);
      EXPECT_EQ(TransfoType(generated), 2);
    }
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(generated))->Remove(), S_OK);
    ASSERT_EQ(Update(), "");
  }
}

TEST_F(ShfWallTest, SideFaceMergedIntoAWallsSheetFaceLeavesItsNames)
{
  // A base 100 x 50, and a wall 50 x 40 standing at its end, its outer sheet face in the base's end plane.
  QorISpecObject_var base = Wall(0, 0, 100, 50);
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var sketch = sketches->CreateSketch(QorMathPoint(100, 0, 0), QorMathDirection(0, 1, 0),
                                                     QorMathDirection(0, 0, 1), QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  edit->CreateLine(0, 0, 50, 0);
  edit->CreateLine(50, 0, 50, 40);
  edit->CreateLine(50, 40, 0, 40);
  edit->CreateLine(0, 40, 0, 0);
  edit->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
  QorISpecObject_var side;
  ASSERT_EQ(factory->CreateWall(part, sketch, side, 0), 1);
  SetDirection(side, -1, 0, 0);
  ASSERT_EQ(Update(), "");
  QorBody* bracket = Output(side);
  ASSERT_TRUE(bracket);
  EXPECT_NEAR(bracket->GetVolume(), 10000 + 50 * 40 * 2 - 50 * 2 * 2, 1e-6);
  // The face in the plane x = 100 merges the base's end face (a side face) and the standing wall's sheet
  // face: it carries the sheet face's names only.
  QorISpecObject_var out;
  QorIShmComponent_var(static_cast<QorBaseUnknown*>(Folded(side)))->GetResultOUT(QorShmViewFolded, out);
  QorBrpScope* scope = QorMfFindScopeOf(static_cast<QorBaseUnknown*>(out));
  ASSERT_TRUE(scope);
  int found = 0;
  for (QorCell* face : [&] {
         QorListPtrQorCell faces;
         bracket->GetAllCells(faces, 2);
         return faces;
       }()) {
    const QorMathBox box = face->GetBoundingBox();
    if (box.GetDx() > 1e-9 || std::fabs(box.GetLow().GetX() - 100) > 1e-9) continue;
    ++found;
    EXPECT_NEAR(box.GetDz(), 40, 1e-9);
    const std::vector<std::string> labels = scope->GetLabels(face);
    ASSERT_FALSE(labels.empty());
    for (const std::string& label : labels) EXPECT_TRUE(label == "1" || label == "2") << label;
  }
  EXPECT_EQ(found, 1);
}

TEST_F(ShfWallTest, WallGeneratedByAnAutomaticFeatureIsUnitedWithTheSolidBeforeIt)
{
  QorISpecObject_var base = Wall(0, 0, 100, 50);
  QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(cont));
  auto def = [](const char* n, const char* p) { return QorShmObjDef(n, n, p, p); };
  QorISpecObject_var automatic;
  ASSERT_EQ(modeler->CreateEvolutiveFeature(part, def("ShfTestAuto", "ShmEvolutive"), def("ShfTestAutoGen", "ShmGenerator"),
                                            QorListValQorShmAttrMap(), automatic),
            S_OK);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(automatic))->Insert(base), S_OK);
  QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 100, 0, 50, 50);
  QorISpecObject_var generated;
  ASSERT_EQ(factory->CreateWall(part, sketch, generated, 1), 1);
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(automatic))->GetComponent(QorShmViewFolded, automaticFolded);
  QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(automaticFolded));
  ASSERT_TRUE(generator);
  ASSERT_EQ(generator->AppendToResult(generated), 1);
  ASSERT_TRUE(QorIShmFeature_var(static_cast<QorBaseUnknown*>(generated))->GetGeneratorFeature());
  sketch->Update(QorIDomain_var());
  EXPECT_EQ(Update(), "");
  // The part's update leaves the automatic feature's tool to its generator: the wall is built on its own.
  EXPECT_EQ(RaisedKey([&] { generated->Update(QorIDomain_var()); }), "");
  ASSERT_TRUE(Output(generated));
  EXPECT_NEAR(Output(generated)->GetVolume(), 15000, 1e-6);
  EXPECT_EQ(Count(Output(generated), 3), 1);
  // The solid before the automatic feature is a piece beside the wall's in the wall's store of pieces: put
  // together they are the wall's folded output. The unmerged folded view holds the wall's piece alone.
  QorBody* view = FlatOutput(generated, QorShmViewUnmergedFolded);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetNumberOfDomains(), 1);
  EXPECT_NEAR(view->GetVolume(), 5000, 1e-6);
  QorBody* pieces = Pieces(generated);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->GetNumberOfDomains(), 2);
  const Assembled assembled = Assemble(pieces);
  EXPECT_NEAR(assembled.volume, 15000, 1e-6);
  EXPECT_EQ(assembled.solids, 1);
  EXPECT_EQ(assembled.faces, Count(Output(generated), 2));
  EXPECT_EQ(assembled.edges, Count(Output(generated), 1));
}

// A wall after a solid that no sheet-metal feature made joins it among the pieces: that solid is a piece of the
// wall's store of pieces (less what the walls after it take of it), and the folded part is the pieces put
// together when read, the first wall's too. The unmerged folded view holds the walls' pieces only, the view
// before each wall followed by its prism.
TEST_F(ShfWallTest, AWallAfterAPadHasThePadAsAPieceOfItsUnmergedView)
{
  QorISpecObject_var padSketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 100, 50, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(padSketch))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(padSketch, 2, 0);
  ASSERT_TRUE(pad);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  // Beside the pad, then across its end.
  QorISpecObject_var beside = Wall(100, 0, 50, 50);
  QorISpecObject_var across = Wall(-20, 0, 40, 50);
  ASSERT_EQ(Update(), "");
  double walls = 0;
  for (const auto& [wall, domains] : {std::pair{beside, 2}, std::pair{across, 3}}) {
    SCOPED_TRACE(domains);
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(Folded(wall)))->GetResultOUT(QorShmViewFolded, out);
    EXPECT_TRUE(QorMfIsMadeWhenRead(out));
    const QorBody_var prism = QorShfSingleBody(Folded(wall));
    ASSERT_TRUE(prism);
    walls += prism->GetVolume();
    QorBody* view = FlatOutput(wall, QorShmViewUnmergedFolded);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetNumberOfDomains(), domains - 1);
    EXPECT_NEAR(view->GetVolume(), walls, 1e-6 * walls);
    QorBody* pieces = Pieces(wall);
    QorBody* part = Output(wall);
    ASSERT_TRUE(pieces && part);
    EXPECT_EQ(pieces->GetNumberOfDomains(), domains);
    // Side by side: the pieces' volumes add up to the part's.
    EXPECT_NEAR(pieces->GetVolume(), part->GetVolume(), 1e-6 * part->GetVolume());
    const Assembled assembled = Assemble(pieces);
    EXPECT_NEAR(assembled.volume, part->GetVolume(), 1e-6 * part->GetVolume());
    EXPECT_EQ(assembled.solids, Count(part, 3));
    EXPECT_EQ(assembled.faces, Count(part, 2));
    EXPECT_EQ(assembled.edges, Count(part, 1));
  }
}
