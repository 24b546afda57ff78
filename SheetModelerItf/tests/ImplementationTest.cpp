// Test implementations of one interface of each group, reached through handles on late-typed objects.
#include "ShmTestFixture.h"
#include "ShmTestPlatformStubs.h"

#include "QorIShmComponent.h"
#include "QorIShmFlattenedView.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmProceduralView.h"
#include "QorIShmRefFeature.h"
#include "QorIShmStartUpFactory.h"
#include "QorShmStringDefs.h"

#include <gtest/gtest.h>

namespace {

// Owns one reference to a test object for the length of a test. Each test declares its Obj
// variables before the handles on them, so the handles are destroyed first. Do not copy an Obj:
// both destructors would release the same reference.
struct Obj {
  QorBaseUnknown* p;
  explicit Obj(const char* lateType, int view = 0) : p(new QorShmTestObject(lateType, view)) {}
  ~Obj() { p->Release(); }
};

// Returns a std::string so that names can be joined with + and compared by content.
std::string Text(const QorUnicodeString& s) { return s.CastToCharPtr(); }

}  // namespace

// Two objects of the same late type differ only in the view given at construction, so the
// differing GetViewType answers show that each handle reaches its own object.
TEST(Implementation, FeatureGroupComponent)
{
  Obj folded("ShmTestSubRoot", QorShmViewFolded);
  Obj flat("ShmTestSubRoot", QorShmViewFlat);
  QorIShmComponent_var a(folded.p), b(flat.p);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetViewType(), QorShmViewFolded);
  EXPECT_EQ(b->GetViewType(), QorShmViewFlat);
  QorISpecObject_var result;
  EXPECT_EQ(a->GetResultIN(QorShmViewFolded, result), 1);
  EXPECT_EQ(static_cast<QorBaseUnknown*>(result), folded.p);
  // Here result still holds the folded object from the call before. The empty handle checked next
  // therefore shows that a 0 return also clears the output.
  EXPECT_EQ(a->GetResultOUT(QorShmViewFolded, result), 0);
  EXPECT_FALSE(result);
}

// Checks that a derived interface and its parent act on the same object: values are written
// through the parent handle and read back through the derived one.
TEST(Implementation, MappingGroupDerivedTransformation)
{
  Obj transfo("ShmTestTransfoRig");
  Obj wall("ShmTestRoot");
  QorIShmMapTransfoRig_var rig(transfo.p);
  ASSERT_TRUE(rig);
  // The derived interface answers its parent's identifier on the same object.
  QorIShmMapTransfo_var base(transfo.p);
  ASSERT_TRUE(base);
  // Converts from the derived handle instead of from the raw object. GetImpl must still lead to
  // the object that was created.
  QorIShmMapTransfo_var fromRig(rig);
  EXPECT_EQ(fromRig->GetImpl(), transfo.p);
  EXPECT_EQ(base->SetType(QorShmTransfoRigid), 1);
  EXPECT_EQ(base->SetLinkedFeature(QorISpecObject_var(wall.p)), 1);
  QorShmMapTransfoType type = QorShmTransfoNone;
  EXPECT_EQ(rig->GetType(type), 1);
  EXPECT_EQ(type, QorShmTransfoRigid);
  QorISpecObject_var linked;
  EXPECT_EQ(rig->GetLinkedFeature(linked), 1);
  EXPECT_EQ(static_cast<QorBaseUnknown*>(linked), wall.p);

  // The values are copied and never computed with, so the loop below can compare them exactly.
  // 1e-300 is too small for a float and would come back as 0 if a coefficient were narrowed on the
  // way.
  const double matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1e-300, -2.5, 7};
  EXPECT_EQ(rig->SetMatrix(matrix), 1);
  double back[12] = {};
  EXPECT_EQ(rig->GetMatrix(back), 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], matrix[i]) << i;
}

// Checks which late types answer an interface: the root type is a member, the component type is
// not, and the markers are answered by neither.
TEST(Implementation, PartGroupMemberAndMarkers)
{
  Obj feature("ShmTestRoot");
  Obj component("ShmTestSubRoot");
  QorIShmMember_var member(feature.p);
  ASSERT_TRUE(member);
  EXPECT_EQ(member->GetDefinitionView(), QorShmViewFlat);  // inherited operations answer
  EXPECT_EQ(member->IsDefinitionViewCurrent(), 0);
  QorIShmFeatureView_var view(member);
  EXPECT_TRUE(view);
  EXPECT_FALSE(QorIShmMember_var(component.p));
  // Markers without implementation: their handles are always empty, and compare equal.
  QorIShmViewSwitch_var viewSwitch(feature.p);
  QorIShmFlattenedView_var flattened(feature.p);
  QorIShmProceduralView_var procedural(feature.p);
  QorIShmRefFeature_var reference(feature.p), other(component.p);
  EXPECT_FALSE(viewSwitch || flattened || procedural || reference);
  EXPECT_TRUE(reference == other);
  // The doubled parentheses keep the comma between the template arguments from splitting the
  // macro's argument.
  EXPECT_TRUE((std::is_base_of_v<QorIShmViewSwitch_var, QorIShmFlattenedView_var>));
}

// Exercises operations that return handles by value, which pass through the deferred forwarders of
// the adapter.
TEST(Implementation, PartGroupHandlesByValue)
{
  Obj part("ShmTestPart");
  Obj parameters("ShmTestRoot");
  Obj wall("ShmTestRoot");
  QorIShmPart_var p(part.p);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->GetSheetMetalParametersFeature());
  EXPECT_EQ(p->SetSheetMetalParametersFeature(QorISpecObject_var(parameters.p)), S_OK);
  // The parameters feature can be set only once on this test part: the second call fails and the
  // first feature stays, as the next line checks. The reference feature, by contrast, can be
  // reset.
  EXPECT_EQ(p->SetSheetMetalParametersFeature(QorISpecObject_var(wall.p)), E_FAIL);
  EXPECT_EQ(static_cast<QorBaseUnknown*>(p->GetSheetMetalParametersFeature()), parameters.p);
  EXPECT_EQ(p->SetReferenceFeature(QorISpecObject_var(wall.p)), S_OK);
  EXPECT_EQ(static_cast<QorBaseUnknown*>(p->GetReferenceFeature()), wall.p);
  EXPECT_EQ(p->SetReferenceFeature(QorISpecObject_var()), S_OK);  // an empty handle resets it
  EXPECT_FALSE(p->GetReferenceFeature());
  EXPECT_EQ(p->SetCurrentFeature(), S_OK);
}

// Passes records, maps and output handles through the factory, then reads what the implementation
// received from the fixture's record of the last call.
TEST(Implementation, FactoryGroupTakesDefinitionRecords)
{
  Obj container("ShmTestContainer");
  QorIShmStartUpFactory_var factory(container.p);
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->OpenPrerequisiteCatalogs(), S_OK);

  const QorUnicodeString root = QorShmStringDefs::strShmRoot, subRoot = QorShmStringDefs::strShmSubRoot;
  const QorShmObjDef wall("Wall", "Wall", root, root), folded("Wall_FD", "Wall_FD", subRoot, subRoot),
      flat("Wall_FP", "Wall_FP", subRoot, subRoot);
  QorListValQorShmAttrMap maps;
  // Kind 23 at place 0 is the feature's own "Thickness", referenced by the folded component's at
  // place 1, both inputs. The next map is an aggregated object whose second place is 4, nowhere,
  // so it links to no component.
  maps.Append(QorShmAttrMap(23, 23, 0, "Thickness", 1, 1, "Thickness", 1));
  maps.Append(QorShmAttrMap(26, 26, 0, "ListTransfo", 0, 4, "ListTransfo", 0));
  QorISpecObject_var s1, s2, s3;
  EXPECT_EQ(factory->CreateFeatureStartUp(wall, folded, flat, maps, s1, s2, s3), S_OK);
  ASSERT_TRUE(s1 && s2 && s3);
  EXPECT_STREQ(s3->IsA(), "Wall_FP");
  ShmTestStartUpCall call = ShmTestFixtureLastStartUpCall();
  ASSERT_EQ(call.names.size(), 3u);
  // Joining the names checks their order as well as their texts: feature, folded, flat.
  EXPECT_EQ(Text(call.names[0]) + Text(call.names[1]) + Text(call.names[2]), "WallWall_FDWall_FP");
  EXPECT_EQ(call.maps, 2);

  // An evolutive type has no flat-pattern definition.
  const QorShmObjDef none("None", "None", "None", "None");
  EXPECT_EQ(factory->CreateFeatureStartUp(wall, folded, none, maps, s1, s2, s3), S_OK);
  // s3 still held "Wall_FP" from the first creation, so this also shows that an absent definition
  // empties the output handle.
  EXPECT_FALSE(s3);

  EXPECT_EQ(factory->AddAttributesToStartUps(maps, "Wall", "Wall_FD", "None"), S_OK);
  // call is a copy of the earlier record and must be fetched again to see the
  // AddAttributesToStartUps call.
  call = ShmTestFixtureLastStartUpCall();
  ASSERT_EQ(call.names.size(), 3u);
  EXPECT_EQ(Text(call.names[2]), "None");
}
