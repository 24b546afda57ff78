// Visualisation extensions: building on demand, identificators, model events, graphic properties.
#include "VisTestSupport.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"

#include <gtest/gtest.h>

namespace
{
// GetRep builds the representation when none is kept, so calling this helper can change the state
// under test. The pointer comes back without a reference for the caller: tests that read it after
// it may have been dropped take their own with AddRef.
QorRep* RepOf(VisTestNode* n)
{
  QorI3DGeoVisu_var v(n);
  return v ? v->GetRep() : nullptr;
}
// GiveRep only hands back what is already kept. Checks on whether something was built or forgotten
// must use this helper, since RepOf would build a new representation and hide the answer.
QorRep* KeptRepOf(VisTestNode* n)
{
  QorI3DGeoVisu_var v(n);
  return v ? v->GiveRep() : nullptr;
}
} // namespace

// Each test starts from a fresh two-node model, root above kid, and an empty build log. The log is
// shared by the whole program, so without the clear in SetUp the names logged by an earlier test
// would break the exact comparisons.
class VisuExtension : public ::testing::Test {
protected:
  void SetUp() override
  {
    VisTestBuildLog().clear();
    root = new VisTestNode("root");
    kid = new VisTestNode("kid");
    root->AddKid(kid);
  }
  void TearDown() override
  {
    kid->Release();
    root->Release();
  }
  VisTestNode* root = nullptr;
  VisTestNode* kid = nullptr;
};

TEST_F(VisuExtension, GetRepBuildsOnceAndGiveRepNeverBuilds)
{
  EXPECT_EQ(KeptRepOf(kid), nullptr);
  EXPECT_TRUE(VisTestBuildLog().empty());
  QorRep* first = RepOf(kid);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RepOf(kid), first);
  EXPECT_EQ(KeptRepOf(kid), first);
  // Two GetRep calls left a single "kid" in the log, so the second call was answered from the kept
  // representation.
  EXPECT_EQ(VisTestBuildLog(), std::vector<std::string>{"kid"});
  EXPECT_EQ(first->GetModelIdentificator().GiveObject(), kid);
  EXPECT_EQ(first->GetKeeper() != nullptr, true);
}

TEST_F(VisuExtension, ParentBuildsTopDownAndHoldsTheKeptChild)
{
  QorRep* top = RepOf(root);
  ASSERT_NE(top, nullptr);
  // Only the root was asked for, yet both names are logged: building a parent pulls in its
  // children, and the parent is logged first.
  EXPECT_EQ((VisTestBuildLog() == std::vector<std::string>{"root", "kid"}), true);
  QorRep* child = KeptRepOf(kid);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(top->HasChild(child));
  // The path runs from the root's representation down to the kid's, hence the size of 2 below. The
  // caller owns it and must release it.
  QorRepPath* path = QorI3DGeoVisu_var(kid)->BuildRepPath();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetSize(), 2);
  EXPECT_EQ(path->GetTop(), top);
  EXPECT_EQ(path->GetLeaf(), child);
  path->Release();
}

TEST_F(VisuExtension, ModelEventsUnreferenceAndTheNextGetRepRebuilds)
{
  QorRep* top = RepOf(root);
  QorRep* child = KeptRepOf(kid);
  // Being destroyed and being freed are two different states. These references keep both objects
  // readable, so that IsDestroyed can be asked after the event has dropped them.
  top->AddRef();
  child->AddRef();
  // A modification of the kid reaches the root too (events go up): both are rebuilt.
  auto* modify = new QorModify(kid, QorModify::ClassId(), 1, 0);
  VisTestDispatch(kid, modify);
  modify->Release();
  EXPECT_EQ(KeptRepOf(kid), nullptr);
  EXPECT_EQ(KeptRepOf(root), nullptr);
  EXPECT_TRUE(top->IsDestroyed()) << "forgotten and held by no bag";
  EXPECT_TRUE(child->IsDestroyed()) << "its bag went with it";
  VisTestBuildLog().clear();
  QorRep* again = RepOf(root);
  ASSERT_NE(again, nullptr);
  // The old representation is still referenced by the test, so its address cannot have been reused
  // and a different pointer does mean a new object.
  EXPECT_NE(again, top);
  EXPECT_EQ((VisTestBuildLog() == std::vector<std::string>{"root", "kid"}), true);
  EXPECT_EQ(again->GetModelIdentificator().GiveObject(), root);
  top->Release();
  child->Release();
}

TEST_F(VisuExtension, ForgottenChildStaysOwnedByItsBag)
{
  QorRep* top = RepOf(root);
  QorRep* child = KeptRepOf(kid);
  // UnreferenceRep is called on the kid directly, with no model event, so the root hears nothing
  // and keeps its own representation with the old child in it.
  QorI3DGeoVisu_var(kid)->UnreferenceRep();
  EXPECT_FALSE(child->IsDestroyed()) << "the root's bag owns it now";
  EXPECT_TRUE(top->HasChild(child));
  // The kid has forgotten its representation, so this call builds a second one while the first
  // lives on in the bag.
  EXPECT_NE(RepOf(kid), child);
}

TEST_F(VisuExtension, DeleteRemovesTheRepresentationFromItsBag)
{
  QorRep* top = RepOf(root);
  QorRep* child = KeptRepOf(kid);
  child->AddRef();
  // The deletion is seen by the kid (its representation leaves the display) and by the root.
  auto* del = new QorDelete(kid, 0);
  QorIModelEvents_var ev(kid);
  ev->GetDispatcher()->DispatchCallbacks(ev->GetDispatcher()->GetConnexion(), del, nullptr);
  del->Release();
  // A plain unreference would leave the child alive in its bag; a deletion also takes it out. The
  // next line reads top without a reference of its own, so it relies on the root's representation
  // outliving the event.
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_FALSE(top->HasChild(child));
  child->Release();
}

TEST_F(VisuExtension, RedrawRequestUnreferences)
{
  QorRep* r = RepOf(kid);
  r->AddRef();
  // The request travels by name through the kid's callback manager, a different route from the
  // model events of the tests above, with the same result: the kept representation is dropped.
  QorDispatchCallbacks(GetDefaultCallbackManager(kid), "QorRedrawNotification", new QorRedrawNotification, nullptr);
  EXPECT_EQ(KeptRepOf(kid), nullptr);
  EXPECT_TRUE(r->IsDestroyed());
  EXPECT_NE(RepOf(kid), r);
  EXPECT_EQ(VisTestBuildLog().size(), 2u);
  r->Release();
}

TEST_F(VisuExtension, HiddenObjectsGiveHiddenRepresentations)
{
  // The state is set before the first GetRep because the look is written when the representation
  // is built. The scales are opposite: show state 0 means hidden, and the representation records
  // it as show mode 1.
  kid->showState = 0;
  QorRep* r = RepOf(kid);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetShowMode(), 1);
  EXPECT_EQ(r->GetCheckMode(), 0);
}

// An object in check mode gives representations that record it; a rebuild follows the object.
TEST_F(VisuExtension, CheckModeRecordedOnRepresentations)
{
  QorIGraphicProperties_var props(kid);
  ASSERT_TRUE(props);
  props->SetCheckMode(1);
  QorRep* r = RepOf(kid);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetCheckMode(), 1);
  EXPECT_EQ(r->GetShowMode(), 0);
  props->SetCheckMode(0);
  QorI3DGeoVisu_var(kid)->ModifyRep();
  EXPECT_EQ(RepOf(kid)->GetCheckMode(), 0);
}

TEST_F(VisuExtension, IdentificatorClearedWhenTheObjectGoes)
{
  // This test needs a node of its own: it releases the object halfway, and TearDown would release
  // a fixture node a second time.
  auto* lone = new VisTestNode("lone");
  QorRep* r = RepOf(lone);
  ASSERT_NE(r, nullptr);
  auto* bag = new Qor3DBagRep;
  bag->AddChild(r); // the bag keeps it beyond the object
  EXPECT_EQ(r->GetModelIdentificator().GiveObject(), lone);
  lone->Release();
  EXPECT_FALSE(r->IsDestroyed());
  // The representation outlives its object here, so the identificator has to answer null instead
  // of a pointer to a node that is gone.
  EXPECT_EQ(r->GetModelIdentificator().GiveObject(), nullptr);
  bag->Destroy();
}

TEST(LineicProperties, DefaultsAndValues)
{
  QorExtILineicGraphicProperties p;
  int r, g, b, v;
  p.GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
  QorGraphicAttributeSet a;
  a.SetColor(251);
  a.SetThickness(4);
  a.SetLineType(3);
  a.SetHidden(1);
  EXPECT_EQ(p.SetValue(a), S_OK);
  p.GetColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  p.GetThickness(v);
  EXPECT_EQ(v, 4);
  p.GetLineType(v);
  EXPECT_EQ(v, 3);
  // Hidden reads as 0 here, whereas a representation answers show mode 1 when it is hidden. The
  // two scales must not be mixed up.
  p.GetShowMode(v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(p.MigrateToVisProperties(), S_OK);
}

// ---------------------------------------------------------------------------------------------------
// Graphic properties of geometric specification objects.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace
{
// Sketches of the test are drawn as a point.
class QorEVisTestSketchVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorEVisTestSketchVisu)
public:
  // A new point is returned at every call, so a rebuilt representation is a different object from
  // the one kept before.
  QorRep* BuildRep() override { return new Qor3DPointRep(QorMathPointf(0, 0, 0), 3); }
};
QOR_IMPLEMENT_CLASS(QorEVisTestSketchVisu, QorExtIVisu, QorKindDataExtension, "PRTSketch", "QorVisualizationTests")
QOR_TIE(QorI3DGeoVisu, QorEVisTestSketchVisu)
} // namespace

// Show state and check mode are kept with a feature, and a change rebuilds its representation with the
// new look; objects outside the geometric types have none.
TEST(GeomGraphicProperties, ShowStateAndCheckModeFollowTheDisplay)
{
  QorDocument* doc = QorDocumentServices::New("QorPart");
  ASSERT_NE(doc, nullptr);
  QorIContainer* raw = doc->GetSpecContainer();
  ASSERT_NE(raw, nullptr);
  // The handle keeps the container alive on its own, so the raw pointer's reference is given back
  // at once. The start-up and the sketch below follow the same pattern.
  QorIContainer_var c(raw);
  raw->Release();
  QorISpecObject* rawSu = FindStartUp("QorISpecObject", "PRTSketch", "PRTSketch", c);
  ASSERT_NE(rawSu, nullptr);
  QorISpecObject_var su(rawSu);
  rawSu->Release();
  QorISpecObject* rawSketch = su->Instanciate("Sketch.1", c, 0);
  ASSERT_NE(rawSketch, nullptr);
  QorISpecObject_var sketch(rawSketch);
  rawSketch->Release();

  {
    QorIGraphicProperties_var props(sketch);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->GetShowState(), 1);
    EXPECT_EQ(props->GetCheckMode(), 0);
  }
  QorI3DGeoVisu_var visu(sketch);
  ASSERT_TRUE(visu);
  QorRep* shown = visu->GetRep();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetShowMode(), 0);
  shown->AddRef();
  {
    QorIGraphicProperties_var props(sketch);
    EXPECT_EQ(props->SetShowState(0), S_OK);
    // Check mode is stored as a flag: the 5 given here reads back as 1, both on the representation
    // and through the properties.
    EXPECT_EQ(props->SetCheckMode(5), S_OK);
  }
  // The change unreferenced the kept representation; the next one carries the new look.
  EXPECT_TRUE(shown->IsDestroyed());
  shown->Release();
  EXPECT_EQ(visu->GiveRep(), nullptr);
  QorRep* hidden = visu->GetRep();
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetShowMode(), 1);
  EXPECT_EQ(hidden->GetCheckMode(), 1);
  {
    // Kept with the object, whatever handle reads it.
    QorIGraphicProperties_var props(sketch);
    EXPECT_EQ(props->GetShowState(), 0);
    EXPECT_EQ(props->GetCheckMode(), 1);
    // Setting the same value again changes nothing.
    props->SetShowState(0);
    EXPECT_EQ(visu->GiveRep(), hidden);
    // Unlike the repeated 0 just before, this is a real change, so the kept representation is
    // dropped and hidden must not be read after this line.
    props->SetShowState(1);
  }
  EXPECT_EQ(visu->GetRep()->GetShowMode(), 0);

  // The part object has its own properties.
  QorListValQorBaseUnknown_var roots = doc->GetRoots();
  // Lists count from 1, so one root is enough for roots[1] to be valid.
  ASSERT_GE(roots.Size(), 1);
  QorIGraphicProperties_var part(roots[1].Ptr());
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetShowState(), 1);
  part->SetShowState(0);
  EXPECT_EQ(QorIGraphicProperties_var(roots[1].Ptr())->GetShowState(), 0);
  // Hiding the part leaves the sketch's own state at 1: the state is stored for each object and
  // does not pass down from the part.
  EXPECT_EQ(QorIGraphicProperties_var(sketch)->GetShowState(), 1);
  QorDocumentServices::Close(doc);
}
