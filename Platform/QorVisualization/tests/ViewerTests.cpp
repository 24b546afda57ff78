// Viewers, viewpoints, the visualisation manager with highlight, cameras and viewer events.
#include "VisTestSupport.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// The interface list says what kind of display an attachment may use; the nodes of these tests
// answer this one.
QorListValIID Only3D()
{
  QorListValIID l;
  l.Append(IID_QorI3DGeoVisu);
  return l;
}
// Looks up the representation the node's extension currently holds, or null when the node answers
// no 3D interface. The result must be fetched again after a rebuild, which replaces it.
QorRep* KeptRepOf(VisTestNode* n)
{
  QorI3DGeoVisu_var v(n);
  return v ? v->GiveRep() : nullptr;
}
} // namespace

class ViewerAttach : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The log is a static shared by the whole program, so names from an earlier test would spoil
    // the order checks.
    VisTestBuildLog().clear();
    root = new VisTestNode("root");
    a = new VisTestNode("a");
    b = new VisTestNode("b");
    root->AddKid(a);
    root->AddKid(b);
    a->size = 10.0;
    b->size = 10.0;
    // The boxes are 10 wide, so a spans 0 to 10 and b 20 to 30 along x, and neither hides the
    // other by overlapping.
    b->origin[0] = 20.0;
    viewer = new Qor3DViewer(nullptr, QorString("Viewer"), 0, 200, 120);
    viewer->SetGraduatedBackground(0);
    vp = viewer->GetMain3DViewpoint();
  }
  void TearDown() override
  {
    // The viewer goes first, while the nodes it displays still exist. The nodes are then released
    // one by one because a father does not hold its kids.
    viewer->Release();
    for (VisTestNode* n : {b, a, root}) n->Release();
  }
  VisTestNode *root, *a, *b;
  Qor3DViewer* viewer;
  // Obtained from the viewer and not released by the fixture.
  Qor3DViewpoint* vp;
  QorBaseUnknown hso; // stands for the editor's highlighted set
};

// Follows one attachment through its life: build, highlight, model change, redraw, pixels, then
// detachment. The steps depend on the state left by those before.
TEST_F(ViewerAttach, AttachBuildsTopDownAndHighlightsTheHSOPath)
{
  QorVisManager* m = QorVisManager::GetVisManager();
  ASSERT_EQ(m->AttachTo(root, vp, Only3D()), S_OK);
  EXPECT_EQ(m->AttachTo(root, vp, Only3D()), S_FALSE);
  // BuildRep logs a node before asking its kids, which gives root, a, b. Three entries also show
  // that the second AttachTo built nothing. The extra parentheses keep the commas of the braced
  // list from splitting the macro's arguments.
  EXPECT_EQ((VisTestBuildLog() == std::vector<std::string>{"root", "a", "b"}), true);
  QorRep* top = m->GetAttachedRep(root, vp);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(vp->GetRepCount(), 1);
  // Representations of a viewpoint are numbered from 1.
  EXPECT_EQ(vp->GetRep(1), top);

  ASSERT_EQ(m->AttachHSOTo(&hso, vp), S_OK);
  // The content is a list of paths from top to leaf. Only the leaf b takes the highlight; root, on
  // the same path, and a, its sibling, stay as they are.
  m->SetSetContent(&hso, {{root, b}});
  EXPECT_EQ(KeptRepOf(b)->GetHighlightMode(), 1);
  EXPECT_EQ(KeptRepOf(a)->GetHighlightMode(), 0);
  EXPECT_EQ(top->GetHighlightMode(), 0);

  // After a change of b the display is rebuilt at the next Draw and b is highlighted again.
  QorRep* oldB = KeptRepOf(b);
  // Holding the old representation keeps its address in use, so a new one cannot land there and
  // make the inequality below fail by chance.
  oldB->AddRef();
  auto* modify = new QorModify(b, QorModify::ClassId(), 1, 0);
  VisTestDispatch(b, modify);
  // The event was not handed over, so the creator still has its reference to return.
  modify->Release();
  viewer->Draw();
  QorRep* newB = KeptRepOf(b);
  ASSERT_NE(newB, nullptr);
  EXPECT_NE(newB, oldB);
  EXPECT_EQ(newB->GetHighlightMode(), 1);
  // The rebuild reaches the top as well: the viewpoint must show the representation the manager
  // now records for root, not an outdated one.
  EXPECT_EQ(vp->GetRep(1), m->GetAttachedRep(root, vp));
  oldB->Release();

  // The highlighted box shows in the highlight colour.
  QorPixelImage* img = viewer->Render();
  ASSERT_NE(img, nullptr);
  EXPECT_GT(VisTestCountHue(*img, 'o'), 200);
  img->Release();

  // Empty content takes the look off again while the set itself remains attached.
  m->SetSetContent(&hso, {});
  EXPECT_EQ(KeptRepOf(b)->GetHighlightMode(), 0);
  EXPECT_EQ(m->DetachHSOFrom(&hso, vp), S_OK);
  EXPECT_EQ(m->DetachFrom(root, vp, Only3D()), S_OK);
  EXPECT_EQ(vp->GetRepCount(), 0);
  EXPECT_EQ(m->GetAttachmentCount(vp), 0);
}

// An empty list or a null root is an invalid argument, while a valid list that root does not
// answer gives E_NOINTERFACE. The final count proves that no refused call leaves an attachment
// behind.
TEST_F(ViewerAttach, AttachRefusals)
{
  QorVisManager* m = QorVisManager::GetVisManager();
  QorListValIID none;
  EXPECT_EQ(m->AttachTo(root, vp, none), E_INVALIDARG);
  EXPECT_EQ(m->AttachTo(nullptr, vp, Only3D()), E_INVALIDARG);
  QorListValIID only2D;
  only2D.Append(IID_QorI2DGeoVisu);
  EXPECT_EQ(m->AttachTo(root, vp, only2D), E_NOINTERFACE);
  EXPECT_EQ(m->GetAttachmentCount(vp), 0);
}

// An object path as the editor's (top to leaf, with a walk cursor).
struct FakePath {
  std::vector<QorBaseUnknown*> objects;
  int cursor = 0;
  void InitToTopElement() { cursor = 0; }
  // The cursor counts from 1 and is advanced before reading. For {root, a} the calls return root,
  // a, then null, and the cursor ends past the last element.
  QorBaseUnknown* NextChildElement() { return ++cursor <= int(objects.size()) ? objects[cursor - 1] : nullptr; }
  // Null before the first step and after the end, since the cursor is then outside 1..size.
  QorBaseUnknown* CurrentElement() { return cursor >= 1 && cursor <= int(objects.size()) ? objects[cursor - 1] : nullptr; }
};

TEST_F(ViewerAttach, PathsAttachTheirTopAndViewpointsForgetAttachments)
{
  FakePath path{{root, a}};
  QorVisManager* m = QorVisManager::GetVisManager();
  Qor3DViewpoint* own = new Qor3DViewpoint;
  ASSERT_EQ(m->AttachTo(&path, own, Only3D()), S_OK);
  // The path leads to a, but the attachment is found under root, its top element.
  EXPECT_NE(m->GetAttachedRep(root, own), nullptr);
  EXPECT_EQ(m->DetachFrom(&path, own, Only3D()), S_OK);
  // Attached once more so that the viewpoint is released with a live attachment instead of an
  // empty list.
  ASSERT_EQ(m->AttachTo(&path, own, Only3D()), S_OK);
  own->Release(); // the manager drops what was attached to it
  EXPECT_EQ(m->GetAttachmentCount(own), 0);
}

// An attachment made for the next refresh asks nothing and builds nothing until the viewer draws; a root
// answering no listed interface is asked again at each refresh; either detaches like any attachment.
TEST_F(ViewerAttach, AttachmentsOnRefreshWaitForTheDrawing)
{
  QorVisManager* m = QorVisManager::GetVisManager();
  ASSERT_EQ(m->AttachOnRefresh(root, vp, Only3D()), S_OK);
  EXPECT_EQ(m->AttachOnRefresh(root, vp, Only3D()), S_FALSE);
  EXPECT_EQ(m->AttachOnRefresh(nullptr, vp, Only3D()), E_INVALIDARG);
  // The manager has accepted the request, yet no BuildRep has run and no representation is
  // recorded. Draw is what turns the request into a display.
  EXPECT_TRUE(VisTestBuildLog().empty());
  EXPECT_EQ(m->GetAttachedRep(root, vp), nullptr);
  viewer->Draw();
  EXPECT_FALSE(VisTestBuildLog().empty());
  QorRep* rep = m->GetAttachedRep(root, vp);
  ASSERT_NE(rep, nullptr);
  EXPECT_TRUE(vp->HasRep(rep));

  QorBaseUnknown* mute = QorCreateLateTypedObject("VisTestNothingDrawn");
  QorListValIID only2D;
  only2D.Append(IID_QorI2DGeoVisu);
  // Unlike AttachTo, which refuses root for this same list, the deferred call accepts an object
  // without asking what it answers.
  ASSERT_EQ(m->AttachOnRefresh(mute, vp, only2D), S_OK);
  viewer->Draw();
  // The mute object counts as an attachment but brings no representation, so the two counts differ
  // after the drawing.
  EXPECT_EQ(m->GetAttachmentCount(vp), 2);
  EXPECT_EQ(vp->GetRepCount(), 1);
  EXPECT_EQ(m->DetachFrom(mute, vp, only2D), S_OK);
  EXPECT_EQ(m->DetachFrom(root, vp, Only3D()), S_OK);
  EXPECT_EQ(m->GetAttachmentCount(vp), 0);
  EXPECT_EQ(vp->GetRepCount(), 0);
  mute->Release();
}

// The subscriber outlives the viewer it watches, because the destruction count is read after the
// viewer has gone.
TEST_F(ViewerAttach, ViewerEventsAndCurrentViewer)
{
  struct Counter : QorEventSubscriber {
    int updates = 0, destroyed = 0;
  };
  Counter* c = new Counter;
  auto* other = new Qor2DViewer(nullptr, QorString("Other"), 0, 50, 50);
  QorAddCallback(c, other, QorViewer::VIEWER_UPDATE,
                 [c, other](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                   auto* e = dynamic_cast<QorViewerEvent*>(n);
                   // The notification must be a viewer event naming this very viewer; anything
                   // else leaves the count alone.
                   if (e && e->GetViewer() == other) ++c->updates;
                 },
                 nullptr);
  QorAddCallback(c, other, QorViewer::VIEWER_DESTROYED,
                 [c](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++c->destroyed; }, nullptr);
  other->Draw();
  other->Draw();
  EXPECT_EQ(c->updates, 2);
  EXPECT_EQ(other->GetDrawCount(), 2);
  QorViewer::SetCurrentViewer(other);
  EXPECT_EQ(QorViewer::GetCurrentViewer(), other);
  // The last reference goes, which sends the destroyed event and clears the current viewer, so
  // nobody can fetch a dangling pointer from it.
  other->Release();
  EXPECT_EQ(c->destroyed, 1);
  EXPECT_EQ(QorViewer::GetCurrentViewer(), nullptr);
  c->Release();
}

TEST(Camera, DefaultsAndRefusals)
{
  auto* cam = new QorFrm3DCamera(QorUnicodeString("TOP   part1"), QorMathPoint(0, 0, 50), QorMathDirection(0, 0, -1),
                                 QorMathDirection(0, 1, 0));
  QorICamera_var c(cam);
  ASSERT_TRUE(!!c);
  QorUnicodeString name;
  c->GetName(name);
  // The run of three spaces must survive: names are kept as given, without trimming or merging.
  EXPECT_STREQ(name.CastToCharPtr(), "TOP   part1");
  EXPECT_EQ(c->GetType(), 1);
  // A sight along the up direction leaves no way to tell which side is right, so it is refused.
  // Type 2 and a zero zoom are refused likewise.
  EXPECT_EQ(c->SetSight(QorMathDirection(0, 1, 0)), E_INVALIDARG) << "sight parallel to up";
  EXPECT_EQ(c->SetType(2), E_INVALIDARG);
  EXPECT_EQ(c->SetZoom(0.0), E_INVALIDARG);
  EXPECT_EQ(c->SetViewAngle(45.0), S_OK);
  EXPECT_DOUBLE_EQ(c->GetViewAngle(), 45.0);
  cam->Release();
}

// A parallel camera looking down z sees the long side of a 100 x 20 x 5 slab; one looking along x sees its
// short side.
TEST(Camera, ViewDirectionDecidesTheSilhouette)
{
  QorSurfacicRep* slab = VisTestBoxRep(100, 20, 5, -50, -10, 0);
  auto* viewer = new Qor3DViewer(nullptr, QorString("V"), 0, 200, 200);
  // VisTestInkBox takes a pixel as ink unless it is near white, so a darker gradient would be
  // measured as part of the slab.
  viewer->SetGraduatedBackground(0);
  viewer->AddRep(slab);
  struct {
    QorMathPoint eye;
    QorMathDirection sight, up;
    bool wide;
  } cases[] = {{QorMathPoint(0, 0, 200), QorMathDirection(0, 0, -1), QorMathDirection(0, 1, 0), true},
               {QorMathPoint(200, 0, 0), QorMathDirection(-1, 0, 0), QorMathDirection(0, 0, 1), false}};
  for (const auto& cs : cases) {
    auto* cam = new QorFrm3DCamera(QorUnicodeString("c"), cs.eye, cs.sight, cs.up);
    // A field of 125 over 200 pixels gives 1.6 pixels per unit: the sides 100, 20 and 5 become
    // 160, 32 and 8 pixels. Looking down z shows 160 x 32, looking along x shows 32 x 8.
    cam->SetZoom(0.8); // field 125
    viewer->SetCurrentCamera(cam);
    cam->Release();
    QorPixelImage* img = viewer->Render();
    int x0, y0, x1, y1;
    ASSERT_TRUE(VisTestInkBox(*img, x0, y0, x1, y1));
    // The box bounds are inclusive, hence the + 1.
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (cs.wide) {
      EXPECT_NEAR(w, 160, 3);
      EXPECT_NEAR(h, 32, 3);
    } else {
      EXPECT_NEAR(w, 32, 3);
      EXPECT_NEAR(h, 8, 3);
    }
    img->Release();
  }
  viewer->Release();
  // The viewer merely shows the slab, so the test destroys it, after the viewer is gone.
  slab->Destroy();
}

// Names match whatever their case, and an unknown or null name gives -1, which must not be turned
// into a view.
TEST(Viewpoint3D, StandardViewsByName)
{
  const struct {
    const char* name;
    int view;
    double sight[3];
  } cases[] = {{"ISO", Qor3DViewpoint::Iso, {-1, -1, -1}}, {"top", Qor3DViewpoint::Top, {0, 0, -1}},
               {"Front", Qor3DViewpoint::Front, {0, 1, 0}}, {"sideways", -1, {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int v = Qor3DViewpoint::StandardViewFromName(c.name);
    EXPECT_EQ(v, c.view);
    if (v < 0) continue;
    auto* vp = new Qor3DViewpoint;
    vp->SetStandardView(Qor3DViewpoint::StandardView(v));
    QorMathDirection s = vp->GetSight();
    QorMathDirection expected(c.sight[0], c.sight[1], c.sight[2]);
    // The dot product of two unit directions is 1 only when they coincide, so the table can list
    // (-1, -1, -1) without normalising it.
    EXPECT_NEAR(s.Dot(expected.GetVector()), 1.0, 1e-9);
    EXPECT_TRUE(vp->IsFraming());
    vp->Release();
  }
  EXPECT_EQ(Qor3DViewpoint::StandardViewFromName(nullptr), -1);
}

TEST(Viewpoint2D, ReframeOnAndOrigin)
{
  auto* viewer = new QorNavigation2DViewer(nullptr, QorString("Viewer"), 0x40000, 800, 500);
  Qor2DViewpoint* vp = viewer->GetMain2DViewpoint();
  // The arguments are the x range, then the y range. The origin becomes their middle, (10, 5), and
  // the field their extent, 40 x 20. The window is 800 x 500, a different proportion, and the
  // field still reads back as requested.
  viewer->ReframeOn(-10.0, 30.0, -5.0, 15.0);
  QorMathPoint2D o = vp->GetOrigin();
  EXPECT_DOUBLE_EQ(o.GetX(), 10.0);
  EXPECT_DOUBLE_EQ(o.GetY(), 5.0);
  double fw, fh;
  vp->GetField(fw, fh);
  EXPECT_DOUBLE_EQ(fw, 40.0);
  EXPECT_DOUBLE_EQ(fh, 20.0);
  vp->SetOrigin(QorMathPoint2D(0.0, -36.0));
  vp->GetField(fw, fh);
  EXPECT_DOUBLE_EQ(fw, 40.0) << "moving the origin keeps the field";
  EXPECT_DOUBLE_EQ(vp->GetOrigin().GetY(), -36.0);
  EXPECT_EQ(viewer->GetGraduatedBackground(), 1);
  viewer->SetGraduatedBackground(0);
  EXPECT_EQ(viewer->GetGraduatedBackground(), 0);
  viewer->Release();
}

#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorPathElement.h"

// The editor's highlighted and preselected sets drive the looks as their content changes.
TEST_F(ViewerAttach, EditorSetsFollowTheirContent)
{
  QorVisManager* m = QorVisManager::GetVisManager();
  auto* rootPath = new QorPathElement(root);
  ASSERT_EQ(m->AttachTo(rootPath, vp, Only3D()), S_OK);
  auto* hsoSet = new QorCSO(QorCSO::HSO);
  auto* psoSet = new QorCSO(QorCSO::PSO);
  ASSERT_EQ(m->AttachHSOTo(hsoSet, vp), S_OK);
  ASSERT_EQ(m->AttachPSOTo(psoSet, vp), S_OK);

  auto* pa = new QorPathElement(root);
  pa->AddChildElement(a);
  // The second argument 0 holds the change back until EndAddElements. The preselected element
  // below is added without it and shows at once.
  hsoSet->AddElement(pa, 0);
  EXPECT_EQ(KeptRepOf(a)->GetHighlightMode(), 0) << "a batch shows at its end";
  hsoSet->EndAddElements();
  EXPECT_EQ(KeptRepOf(a)->GetHighlightMode(), 1);
  auto* pb = new QorPathElement(root);
  pb->AddChildElement(b);
  psoSet->AddElement(pb);
  EXPECT_EQ(KeptRepOf(b)->GetPreselectMode(), 1);
  // Preselection and highlight are separate looks: b has one without the other, and emptying the
  // highlighted set does not touch it.
  EXPECT_EQ(KeptRepOf(b)->GetHighlightMode(), 0);
  hsoSet->Empty();
  EXPECT_EQ(KeptRepOf(a)->GetHighlightMode(), 0);

  // The set still contains b at this point, so it is the detachment itself that takes the look
  // off.
  EXPECT_EQ(m->DetachPSOFrom(psoSet, vp), S_OK);
  EXPECT_EQ(KeptRepOf(b)->GetPreselectMode(), 0);
  EXPECT_EQ(m->DetachHSOFrom(hsoSet, vp), S_OK);
  EXPECT_EQ(m->DetachFrom(rootPath, vp, Only3D()), S_OK);
  // The pointers have different types, so the list names their common base; a bare braced list
  // would not deduce one.
  for (QorBaseUnknown* o : std::initializer_list<QorBaseUnknown*>{pa, pb, hsoSet, psoSet, rootPath}) o->Release();
}
