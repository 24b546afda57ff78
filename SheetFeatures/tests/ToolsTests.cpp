// The feature tools on a real wall: the bodies of a component's inputs and of its dual, the named cells of
// a result, the part's manufacturing plane, the validity of sketches, the faces paired across the
// unmerged views; and the display the features set on their sketches, the parameters feature's 3D look.
#include "ShfTestFixture.h"

#include "QorIShfSketch.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorShfTools.h"

#include "Kernbase/QorDictionary.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathVector.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPrtTestSketches.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "QorVisualization/QorIVisu.h"

#include <dlfcn.h>

#include <cmath>

namespace {
class ShfToolsTest : public ShfPartTest {
protected:
  // An updated wall on a 100 x 50 rectangle in the plane z = 0: the part's reference wall.
  QorISpecObject_var Wall()
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 100, 50, 0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    EXPECT_EQ(Update(), "");
    return wall;
  }
  static QorBody* Input(const QorISpecObject_var& iComponent, QorShmViewKind iView)
  {
    QorISpecObject_var in;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(iComponent))->GetResultIN(iView, in);
    return in ? QorMfGetResultBody(in) : nullptr;
  }
  static QorBody* Output(const QorISpecObject_var& iComponent, QorShmViewKind iView)
  {
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(iComponent))->GetResultOUT(iView, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
};
}  // namespace

TEST_F(ShfToolsTest, BodiesOfAComponentsInputsAndOfItsDual)
{
  MakeShePart();
  QorISpecObject_var wall = Wall();
  QorISpecObject_var folded = Component(wall, QorShmViewFolded), flat = Component(wall, QorShmViewFlat);
  for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    SCOPED_TRACE(view);
    EXPECT_EQ(QorShfTools::GetBodyIn(flat, view).Ptr(), Input(flat, view));
  }
  EXPECT_EQ(QorShfTools::GetBodyIn(folded, QorShmViewFolded).Ptr(), Input(folded, QorShmViewFolded));
  QorBody_var dual = QorShfTools::GetDualShape(flat);
  ASSERT_TRUE(dual);
  EXPECT_EQ(dual.Ptr(), QorMfGetResultBody(folded));
  EXPECT_NEAR(dual->GetVolume(), 10000, 1e-6);
  EXPECT_EQ(QorShfTools::GetDualShape(folded).Ptr(), QorMfGetResultBody(flat));
  // The wall itself is no component.
  EXPECT_FALSE(QorShfTools::GetBodyIn(wall, QorShmViewFlat));
  EXPECT_FALSE(QorShfTools::GetDualShape(wall));
  EXPECT_FALSE(QorShfTools::GetDualShape(QorISpecObject_var()));
}

TEST_F(ShfToolsTest, NamedCellsOfAResultGoIntoTheTargetOneDomainEach)
{
  MakeShePart();
  QorISpecObject_var folded = Component(Wall(), QorShmViewFolded);
  QorBody_var source(QorMfGetResultBody(folded));
  ASSERT_TRUE(source);
  QorGeoFactory* geometry = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));
  struct Case {
    short side;
    const char* name;
    int result, domains;
  } cases[] = {{1, nullptr, 1, 1}, {-1, nullptr, 1, 1}, {0, nullptr, 0, 0}, {2, nullptr, 0, 0}, {0, "Nothing", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : std::to_string(c.side));
    QorBody_var target(geometry->CreateBody());
    const int result = c.name ? QorShfTools::GetCells(folded, QorUnicodeString(c.name), folded, source, target)
                              : QorShfTools::GetCells(folded, c.side, folded, source, target);
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(target->GetNumberOfDomains(), c.domains);
    if (c.domains) {
      QorListPtrQorCell faces;
      target->GetAllCells(faces, 2);
      ASSERT_EQ(faces.Size(), 1);
      EXPECT_TRUE(source->Contains(faces[1]));
      EXPECT_NEAR(dynamic_cast<QorFace*>(faces[1])->GetArea(), 5000, 1e-6);
    }
    geometry->Remove(target.Ptr());
  }
  // Without an element nothing is looked for.
  QorBody_var target(geometry->CreateBody());
  EXPECT_EQ(QorShfTools::GetCells(folded, 1, QorISpecObject_var(), source, target), 0);
  geometry->Remove(target.Ptr());
}

TEST_F(ShfToolsTest, ManufacturingPlaneIsTheReferenceWallsBottom)
{
  MakeShePart();
  QorMathPlane plane;
  // No reference wall yet.
  EXPECT_EQ(QorShfTools::GetMfgPlane(part, plane), 0);
  EXPECT_EQ(QorShfTools::GetMfgPlane(QorISpecObject_var(), plane), 0);
  QorISpecObject_var wall = Wall();
  ASSERT_EQ(QorShfTools::GetMfgPlane(wall, plane), 1);
  const QorMathVector normal = plane.GetNormal().GetVector();
  EXPECT_NEAR(std::fabs(normal.GetZ()), 1.0, 1e-9);
  // The sheet lies between z = 0 and z = 2: the bottom is one of its two faces.
  const double z = plane.GetOrigin().GetZ();
  EXPECT_TRUE(std::fabs(z) < 1e-9 || std::fabs(z - 2) < 1e-9) << z;
}

TEST_F(ShfToolsTest, ValidSketchIsOneClosedWire)
{
  auto sketch = [&](int iLoops) {
    return DrawSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), [&](QorISketch* s) {
      for (int k = 0; k < iLoops; ++k) {
        const double x = 30.0 * k;
        s->CreateLine(x, 0, x + 10, 0);
        s->CreateLine(x + 10, 0, x + 10, 10);
        s->CreateLine(x + 10, 10, x, 10);
        s->CreateLine(x, 10, x, 0);
      }
    });
  };
  QorISpecObject_var one = sketch(1), two = sketch(2);
  EXPECT_EQ(QorShfTools::IsValidSketch(one), 1);
  EXPECT_EQ(QorShfTools::IsValidSketch(QorISketch_var(static_cast<QorBaseUnknown*>(one))), 1);
  EXPECT_EQ(QorShfTools::IsValidSketch(two), 0);
  EXPECT_EQ(QorShfTools::IsValidSketch(QorISpecObject_var()), 0);
  EXPECT_EQ(QorShfTools::IsValidSketch(QorISketch_var()), 0);
}

TEST_F(ShfToolsTest, OnlyAOneElementListGivesItsElementAndIsDeleted)
{
  QorBaseUnknown_var element;
  EXPECT_EQ(QorShfTools::GetFirstElementFromList(nullptr, element), 0);
  auto* one = new QorListValQorBaseUnknown_var;
  one->Append(static_cast<QorBaseUnknown*>(part));
  ASSERT_EQ(QorShfTools::GetFirstElementFromList(one, element), 1);  // the list is gone
  EXPECT_TRUE(element == QorBaseUnknown_var(static_cast<QorBaseUnknown*>(part)));
  for (int size : {0, 2}) {
    SCOPED_TRACE(size);
    QorListValQorBaseUnknown_var kept;
    for (int i = 0; i < size; ++i) kept.Append(static_cast<QorBaseUnknown*>(part));
    QorBaseUnknown_var none;
    EXPECT_EQ(QorShfTools::GetFirstElementFromList(&kept, none), 0);
    EXPECT_EQ(kept.Size(), size);  // still the caller's
    EXPECT_FALSE(none);
  }
}

// The lone reference wall lies in place in both unmerged views: every face of its unmerged flattened
// result is paired with the face of the unmerged folded result it comes from, index by index.
TEST_F(ShfToolsTest, LinkedFacesPairTheTwoUnmergedResults)
{
  MakeShePart();
  QorISpecObject_var flat = Component(Wall(), QorShmViewFlat);
  QorListPtrQorFace first, second;
  ASSERT_EQ(QorShfTools().GetLinkedFaces(flat, first, second), 1);
  ASSERT_EQ(first.Size(), 6);
  ASSERT_EQ(second.Size(), first.Size());
  QorBody* folded = Output(flat, QorShmViewUnmergedFolded);
  QorBody* flattened = Output(flat, QorShmViewUnmergedFlat);
  for (int i = 1; i <= first.Size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(folded->Contains(first[i]));
    EXPECT_TRUE(flattened->Contains(second[i]));
    EXPECT_NEAR(first[i]->GetArea(), second[i]->GetArea(), 1e-6);
  }
  // The scope walk changes nothing.
  EXPECT_EQ(QorShfTools::CheckScope(flat), 1);
  EXPECT_EQ(QorShfTools::CheckScope(QorISpecObject_var()), 1);
  QorListPtrQorFace again1, again2;
  QorShfTools().GetLinkedFaces(flat, again1, again2);
  EXPECT_EQ(again1.Size(), first.Size());
}

// The check mode the sheet-metal commands set through the sketch services is the sketch's display
// setting (the user-interface side of the feature library serves it).
TEST_F(ShfToolsTest, SketchCheckModeIsTheSketchsGraphicProperty)
{
  QorISpecObject_var sketch = DrawSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                         [](QorISketch* s) { s->CreateCircle(0, 0, 5); });
  QorIShfSketch_var services(static_cast<QorBaseUnknown*>(sketch));
  QorIGraphicProperties_var graphic(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(services);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->GetCheckMode(), 0);
  for (int mode : {5, 0, 1, -1, 0}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(services->SetCheckMode(mode), 1);
    EXPECT_EQ(graphic->GetCheckMode(), mode ? 1 : 0);
  }
}

// The parameters feature answers the 3D visualisation with nothing to draw; the precondition a record may
// name for it refuses every object.
TEST_F(ShfToolsTest, ParametersFeatureHasA3DLookThatDrawsNothing)
{
  QorISpecObject_var shePart = MakeShePart();
  QorI3DGeoVisu_var visu(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_TRUE(visu);
  EXPECT_EQ(visu->GetRep(), nullptr);
  EXPECT_EQ(visu->BuildRep(), nullptr);
  EXPECT_EQ(visu->BuildRepPath(), nullptr);
  // The sheet-metal parameters' look is not a part's: the part keeps its own.
  QorI3DGeoVisu_var partVisu(static_cast<QorBaseUnknown*>(part));
  EXPECT_FALSE(partVisu && partVisu.Ptr() == visu.Ptr());

  void* library = dlopen("libSheetFeaturesUI.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "the dictionary loaded the library serving the look";
  auto precondition = reinterpret_cast<QorPreconditionFunction>(dlsym(library, "QorShfSheetMetalParametersGeoVisuPreCond"));
  ASSERT_NE(precondition, nullptr);
  EXPECT_EQ(precondition(static_cast<QorBaseUnknown*>(shePart), IID_QorI3DGeoVisu), 0);
  EXPECT_EQ(precondition(static_cast<QorBaseUnknown*>(part), IID_QorI3DGeoVisu), 0);
  dlclose(library);
}
