// Test implementations of one interface of each group, reached through handles on late-typed objects.
#include "ShfTestFixture.h"
#include "ShmTestPlatformStubs.h"

#include "QorIASheetMetalFactory.h"
#include "QorIASheetMetalParameters.h"
#include "QorIBendExtremity.h"
#include "QorIExtrude.h"
#include "QorIShePart.h"
#include "QorIShfSketch.h"
#include "QorIShfStartUpFactory.h"
#include "QorIStamp.h"
#include "QorIWall.h"

#include <gtest/gtest.h>

namespace {

// Holds a new object and gives its creation reference back.
struct Obj {
  // Owns the creation reference, which the destructor releases once. Handles declared later in a
  // test are destroyed earlier, so they give up their own references while this one still keeps
  // the object alive.
  QorBaseUnknown* p;
  explicit Obj(const char* lateType) : p(new QorShfTestObject(lateType)) {}
  ~Obj() { p->Release(); }
};

}  // namespace

TEST(Implementation, ParametersFeatureAnswersBothIdentifiers)
{
  Obj part("ShfTestShePart");
  QorIShePart_var shePart(part.p);
  ASSERT_TRUE(shePart);
  // The temporary handle and shePart are built separately from the same object, so equal interface
  // pointers show that no second adapter was made.
  EXPECT_EQ(static_cast<QorIShePart*>(QorIShePart_var(part.p)), static_cast<QorIShePart*>(shePart));  // one adapter
  QorISheetMetalParameters_var parameters(part.p);
  ASSERT_TRUE(parameters);
  // The derived interface's handle is a handle of its parent interface.
  QorISheetMetalParameters_var fromDerived(shePart);
  ASSERT_TRUE(fromDerived);
  EXPECT_EQ(fromDerived->GetImpl(), part.p);
  // QueryInterface returns its pointer with a reference already added. No handle takes it over
  // here, so the Release below has to balance it.
  void* asParent = nullptr;
  ASSERT_EQ(shePart->QueryInterface(IID_QorISheetMetalParameters, &asParent), S_OK);
  static_cast<QorBaseUnknown*>(asParent)->Release();

  double t1 = 0, t2 = 0;
  EXPECT_EQ(shePart->GetThickness(t1), 1);
  EXPECT_EQ(parameters->GetThickness(t2), 1);
  EXPECT_EQ(t1, t2);
  // Starts at 9, so the 1 expected below must have been written by the call. Creating the design
  // table through shePart then turns the answer read through parameters from 1 to 0, which shows
  // that both interfaces share one state.
  unsigned char din = 9;
  EXPECT_EQ(parameters->IsDINKFactorFormulaActive(din), 1);
  EXPECT_EQ(din, 1);
  EXPECT_EQ(shePart->CreateDesignTable("/tmp/thickness.txt"), 1);
  EXPECT_EQ(ShfTestFixtureLastDesignTablePath(), QorUnicodeString("/tmp/thickness.txt"));
  EXPECT_EQ(parameters->IsDINKFactorFormulaActive(din), 1);
  EXPECT_EQ(din, 0);  // the same extension answers both faces
}

TEST(Implementation, HandlesOfAnotherLateTypeAreEmpty)
{
  Obj extrude("ShfTestExtrude");
  EXPECT_FALSE(QorIShePart_var(extrude.p));
  EXPECT_FALSE(QorIWall_var(extrude.p));  // declared, implemented by nobody here
  EXPECT_FALSE(QorIExtrude_var(static_cast<QorBaseUnknown*>(nullptr)));
  // Taken before the inner block opens, so the handle's whole life, from construction to
  // destruction, lies between the two readings of the count.
  const unsigned long before = extrude.p->GetRefCount();
  {
    QorIExtrude_var h(extrude.p);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetImpl(), extrude.p);
  }
  EXPECT_EQ(extrude.p->GetRefCount(), before);  // the handle gave its reference back
}

TEST(Implementation, StartUpFactoryGivesHandlesByValue)
{
  Obj container("ShfTestContainer");
  QorIShfStartUpFactory_var factory(container.p);
  ASSERT_TRUE(factory);
  QorISpecObject_var wall = factory->GetWallStartUp();
  ASSERT_TRUE(wall);
  EXPECT_STREQ(wall->IsA(), "Wall");
  EXPECT_EQ(factory->GetWallStartUp(), wall);  // found again, not made twice
  // An operation that returns its handle by value has no status code, so an absent start-up shows
  // as an empty handle.
  EXPECT_FALSE(factory->GetNullStartUp());
  QorISpecObject_var wallOnEdge = factory->GetWallOnEdgeStartUp();  // served after GetMatrixStartUp
  ASSERT_TRUE(wallOnEdge);
  EXPECT_STREQ(wallOnEdge->IsA(), "WallOnEdge");
}

TEST(Implementation, WallGroup)
{
  Obj wall("ShfTestExtrude");
  QorIExtrude_var extrude(wall.p);
  ASSERT_TRUE(extrude);
  int type = 0;
  EXPECT_EQ(extrude->GetExtrudeType(type), 1);
  EXPECT_EQ(type, 1);
  // The setter and the getter differ in scale by 1000: 20.0 goes in and 0.02 comes out. A value
  // read back must not be passed to the setter unscaled.
  EXPECT_EQ(extrude->SetExtrudeLength1(20.0), 1);
  double length = 0;
  EXPECT_EQ(extrude->GetExtrudeLength1(length), 1);
  EXPECT_DOUBLE_EQ(length, 0.02);
}

TEST(Implementation, GeometryGroup)
{
  Obj sketch("ShfTestSketch");
  QorIShfSketch_var s(sketch.p);
  ASSERT_TRUE(s);
  double centre[3] = {0, 0, 0}, box[3] = {0, 0, 0};
  EXPECT_EQ(s->GetBoundingBoxCentre(centre), 1);
  EXPECT_EQ(s->GetBoundingBox(box), 1);
  EXPECT_EQ(centre[0], 5.0);
  EXPECT_EQ(box[0], 5.0);
  // The start value of -1 differs from the expected 1, so the check fails if the call reports
  // success without writing its output.
  int kind = -1;
  EXPECT_EQ(s->GetProfileType(kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(s->SetCheckMode(7), 1);
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  EXPECT_EQ(s->GetCurves(curves, orientations), 1);
  EXPECT_EQ(orientations.Size(), 1);
}

TEST(Implementation, BendGroup)
{
  Obj bend("ShfTestBend");
  QorIBendExtremity_var extremity(bend.p);
  ASSERT_TRUE(extremity);
  EXPECT_EQ(extremity->SetBendExtremityType(3), 1);
  // The refused value returns 0 and must leave the stored one alone: after 3 is accepted and 6
  // refused, the getter still gives 3.
  EXPECT_EQ(extremity->SetBendExtremityType(6), 0);
  int type = -1;
  EXPECT_EQ(extremity->GetBendExtremityType(type), 1);
  EXPECT_EQ(type, 3);
}

TEST(Implementation, StampGroup)
{
  Obj stamp("ShfTestStamp");
  Obj die("ShfTestMatrix");
  QorIStamp_var s(stamp.p);
  ASSERT_TRUE(s);
  QorISpecObject_var matrix;
  // Before a matrix is set the getter answers 0 instead of 1, so callers must test the result
  // before they use the handle. After SetMatrix the same object comes back, not a copy.
  EXPECT_EQ(s->GetMatrix(matrix), 0);
  EXPECT_EQ(s->SetMatrix(QorISpecObject_var(die.p)), 1);
  EXPECT_EQ(s->GetMatrix(matrix), 1);
  EXPECT_EQ(static_cast<QorBaseUnknown*>(matrix), die.p);
}

TEST(Implementation, AutomationFactoryGivesParameters)
{
  Obj part("ShfTestPart");
  QorIASheetMetalFactory_var factory(part.p);
  ASSERT_TRUE(factory);
  // The automation handle also converts to handles of its ancestors QorIABase and QorIAFactory,
  // and both must be non-empty.
  QorIABase_var asBase(factory);
  EXPECT_TRUE(asBase);
  QorIAFactory_var asFactory(factory);
  EXPECT_TRUE(asFactory);

  // The factory hands out a raw pointer that carries a reference for the caller. The handle has to
  // be built before raw->Release(), because otherwise that release could drop the last reference.
  QorIASheetMetalParameters* raw = nullptr;
  ASSERT_EQ(factory->GetSheetMetalParameters(raw), S_OK);
  ASSERT_NE(raw, nullptr);
  QorIASheetMetalParameters_var parameters(raw);  // the handle takes its own reference
  raw->Release();
  double thickness = 0;
  EXPECT_EQ(parameters->get_Thickness(thickness), S_OK);
  EXPECT_EQ(thickness, 2.0);

  // No type information: the dispatch operations answer "not implemented".
  unsigned int count = 9;
  // This call succeeds and reports zero, overwriting the 9 in count, whereas Invoke and
  // GetIDsOfNames return E_NOTIMPL.
  EXPECT_EQ(parameters->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(parameters->Invoke(1, IID_QorIASheetMetalParameters, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  DISPID id = 0;
  EXPECT_EQ(factory->GetIDsOfNames(IID_QorIASheetMetalFactory, nullptr, 0, 0, &id), E_NOTIMPL);
  BSTR name = nullptr;
  EXPECT_EQ(parameters->get_Name(name), E_NOTIMPL);
}
