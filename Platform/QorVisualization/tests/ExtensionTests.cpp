// Visualisation extensions: building on demand, identificators, model events, graphic properties.
#include "VisTestSupport.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"

#include <gtest/gtest.h>

namespace
{
QorRep* RepOf(VisTestNode* n)
{
  QorI3DGeoVisu_var v(n);
  return v ? v->GetRep() : nullptr;
}
QorRep* KeptRepOf(VisTestNode* n)
{
  QorI3DGeoVisu_var v(n);
  return v ? v->GiveRep() : nullptr;
}
} // namespace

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
  EXPECT_EQ(VisTestBuildLog(), std::vector<std::string>{"kid"});
  EXPECT_EQ(first->GetModelIdentificator().GiveObject(), kid);
  EXPECT_EQ(first->GetKeeper() != nullptr, true);
}

TEST_F(VisuExtension, ParentBuildsTopDownAndHoldsTheKeptChild)
{
  QorRep* top = RepOf(root);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ((VisTestBuildLog() == std::vector<std::string>{"root", "kid"}), true);
  QorRep* child = KeptRepOf(kid);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(top->HasChild(child));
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
  QorI3DGeoVisu_var(kid)->UnreferenceRep();
  EXPECT_FALSE(child->IsDestroyed()) << "the root's bag owns it now";
  EXPECT_TRUE(top->HasChild(child));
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
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_FALSE(top->HasChild(child));
  child->Release();
}

TEST_F(VisuExtension, RedrawRequestUnreferences)
{
  QorRep* r = RepOf(kid);
  r->AddRef();
  QorDispatchCallbacks(GetDefaultCallbackManager(kid), "QorRedrawNotification", new QorRedrawNotification, nullptr);
  EXPECT_EQ(KeptRepOf(kid), nullptr);
  EXPECT_TRUE(r->IsDestroyed());
  EXPECT_NE(RepOf(kid), r);
  EXPECT_EQ(VisTestBuildLog().size(), 2u);
  r->Release();
}

TEST_F(VisuExtension, HiddenObjectsGiveHiddenRepresentations)
{
  kid->showState = 0;
  QorRep* r = RepOf(kid);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetShowMode(), 1);
}

TEST_F(VisuExtension, IdentificatorClearedWhenTheObjectGoes)
{
  auto* lone = new VisTestNode("lone");
  QorRep* r = RepOf(lone);
  ASSERT_NE(r, nullptr);
  auto* bag = new Qor3DBagRep;
  bag->AddChild(r); // the bag keeps it beyond the object
  EXPECT_EQ(r->GetModelIdentificator().GiveObject(), lone);
  lone->Release();
  EXPECT_FALSE(r->IsDestroyed());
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
  p.GetShowMode(v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(p.MigrateToVisProperties(), S_OK);
}
