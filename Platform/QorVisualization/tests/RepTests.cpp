// Attribute words, display accuracy, representation ownership and paths.
#include "VisTestSupport.h"
#include "Kernbase/QorSettingRepository.h"

#include <gtest/gtest.h>
#include <cmath>

// Attribute words as the builders write them: start from 0xff014000 / 255, apply a change, read back.
struct WordCase {
  const char* name;
  // A change may write raw bits, as the builders do, or go through a setter such as SetHidden; a
  // lambda without captures converts to this plain function pointer.
  void (*change)(QorGraphicAttributeSet&);
  // Values the named accessors must return once the change has run on a fresh set.
  int type, transparent, opacity, hidden, thickness, index;
};

// Each case gets its own attribute set, so changes never add up. The starting word 0xff014000
// carries colour index 255 in its top byte, with the type bits 4-5, the thickness bits 8-11 and
// the transparency bit 0x80 all zero, which is what the first row expects.
TEST(AttributeWords, NamedAccessorsReadThePackedWords)
{
  const WordCase cases[] = {
      {"as built", [](QorGraphicAttributeSet&) {}, 0, 0, 255, 0, 0, 255},
      {"volume", [](QorGraphicAttributeSet& a) { a.SetFirstWord(a.GetFirstWord() | 0x30); }, 3, 0, 255, 0, 0, 255},
      {"skin", [](QorGraphicAttributeSet& a) { a.SetFirstWord((a.GetFirstWord() & ~0x10u) | 0x20u); }, 2, 0, 255, 0, 0, 255},
      {"transparency", [](QorGraphicAttributeSet& a) {
         a.SetFirstWord(a.GetFirstWord() | 0x80);
         // The low byte of the second word is the opacity. It is lowered to 179 only while it is
         // still 255, so an opacity chosen earlier would be kept.
         if ((a.GetSecondWord() & 0xFF) == 255) a.SetSecondWord((a.GetSecondWord() & ~0xFFu) | 179u);
       }, 0, 1, 179, 0, 0, 255},
      {"hidden", [](QorGraphicAttributeSet& a) { a.SetHidden(1); }, 0, 0, 255, 1, 0, 255},
      {"rep look", [](QorGraphicAttributeSet& a) { a.SetFirstWord((a.GetFirstWord() & ~0x0d20u) | 0x0212u); }, 1, 0, 255, 0, 2, 255},
      {"axis word", [](QorGraphicAttributeSet& a) { a.SetFirstWord((251u << 24) | 0x14000u | (3u << 8)); }, 0, 0, 255, 0, 3, 251},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    QorGraphicAttributeSet a(0xff014000u, 255u);
    c.change(a);
    EXPECT_EQ(a.GetType(), c.type);
    // Reads the type again straight from bits 4-5, so the accessor cannot agree with itself while
    // the bits have moved.
    EXPECT_EQ((a.GetFirstWord() >> 4) & 3u, unsigned(c.type));
    EXPECT_EQ(a.IsTransparent(), c.transparent);
    EXPECT_EQ(a.GetOpacity(), c.opacity);
    EXPECT_EQ(a.IsHidden(), c.hidden);
    EXPECT_EQ(a.GetThickness(), c.thickness);
    EXPECT_EQ(a.GetColorIndex(), c.index);
  }
}

// Applies the setters one after another to the same words, then compares the whole first word: an
// overlap between two fields would show as a wrong bit in the sum.
TEST(AttributeWords, SettersKeepTheOtherBits)
{
  QorGraphicAttributeSet a(0xff014000u, 255u);
  a.SetType(QorGraphicAttributeSet::TypeVolume);
  a.SetThickness(6);
  a.SetTransparency(1);
  a.SetOpacity(179);
  a.SetColor(247);
  // Index 247 sits in the top byte, 0x14000 is left from the start value, 0x600 is thickness 6,
  // 0x80 transparency and 0x30 type 3.
  EXPECT_EQ(a.GetFirstWord(), (247u << 24) | 0x14000u | 0x600u | 0x80u | 0x30u);
  EXPECT_EQ(a.GetSecondWord(), 179u);
  a.SetShowMode(1, 0);
  EXPECT_EQ(a.GetFirstWord() & 0x8u, 0x8u);
  a.SetShowMode(0, 0);
  EXPECT_EQ(a.GetFirstWord() & 0x8u, 0u);
  a.SetThickness(99); // clamped into the field
  EXPECT_EQ(a.GetThickness(), 15);
  // The type still reads 3 after the oversized thickness: 99 stops at 15, the most four bits hold,
  // and does not spill into neighbouring fields.
  EXPECT_EQ(a.GetType(), 3);
}

// A colour comes either from an index or from RGBA, and index 255 is the value that lets the RGBA
// colour, or inheritance, take effect. The steps build on each other: the last one needs the RGBA
// colour set before it.
TEST(AttributeWords, ColourIndexOrRGBA)
{
  QorGraphicAttributeSet a;
  int r = 0, g = 0, b = 0, al = 0;
  EXPECT_FALSE(a.HasColor()) << "index 255 without RGBA inherits";
  EXPECT_FALSE(a.GetEffectiveColor(r, g, b));
  a.SetColor(251);
  ASSERT_TRUE(a.GetEffectiveColor(r, g, b));
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  // Components are clamped to 0..255, so 300 reads back as 255 and -5 as 0. The call also puts the
  // index back from 251 to 255, otherwise the index would go on winning.
  a.SetColorRGBA(10, 300, -5, 128);
  EXPECT_EQ(a.GetColorIndex(), 255);
  EXPECT_TRUE(a.GetColorRGBA(r, g, b, al));
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(al, 128);
  EXPECT_EQ(a.GetOpacity(), 255) << "the RGBA alpha does not change the opacity word";
  a.SetColor(244);
  ASSERT_TRUE(a.GetEffectiveColor(r, g, b));
  EXPECT_EQ(b, 255) << "an index other than 255 wins over the RGBA colour";
}

// Accuracy settings are read from the repository at each call.
TEST(Accuracy, RepositoryValuesAtEachCall)
{
  QorSettingRepository* repo = QorSettingRepository::GetRepository(QorVisAccuracyRepository);
  // The repository may hold values from earlier writes, so the three settings are removed before
  // the defaults are checked.
  repo->RemoveSetting("AccuracyMode");
  repo->RemoveSetting("FixedAccuracy");
  repo->RemoveSetting("ProportionalAccuracy");
  EXPECT_EQ(QorGet3DAccuracyMode(), 0);
  EXPECT_FLOAT_EQ(QorGet3DFixedAccuracy(), 0.2f);
  EXPECT_FLOAT_EQ(QorGet3DProportionnalAccuracy(), 0.2f);
  // The proportional accuracy is a percentage of the size: 0.2 * 10 / 100 = 0.02.
  EXPECT_NEAR(QorGet3DSagForSize(10.0), 0.02, 1e-9);
  // With the defaults a round section of radius 10 gets 25 points per half circle.
  double s = QorGet3DProportionnalAccuracy() * 10.0 * 0.01;
  // Angle of a chord whose sag is s on radius 10: s = 0.02 gives 2 * acos(0.998), about 0.1265
  // rad. Pi divided by that is about 24.8, cut to 24 steps, hence 25 points.
  double step = 2.0 * std::acos((10.0 - s) / 10.0);
  EXPECT_EQ(int(3.14159265358979 / step) + 1, 25);

  int mode = 1;
  double fixed = 0.5, prop = 0.05;
  repo->WriteSetting("AccuracyMode", &mode);
  repo->WriteSetting("FixedAccuracy", &fixed);
  repo->WriteSetting("ProportionalAccuracy", &prop);
  EXPECT_EQ(QorGet3DAccuracyMode(), 1);
  EXPECT_FLOAT_EQ(QorGet3DFixedAccuracy(), 0.5f);
  EXPECT_FLOAT_EQ(QorGet3DProportionnalAccuracy(), 0.05f);
  // The size plays no part in this mode: the proportional rule would give 0.05 * 10 / 100 = 0.005
  // here.
  EXPECT_NEAR(QorGet3DSagForSize(10.0), 0.5, 1e-6) << "fixed mode";
  mode = 0;
  repo->WriteSetting("AccuracyMode", &mode);
  // Both accuracies are still stored and only the mode changed: 0.05 * 100 / 100 = 0.05, where the
  // fixed value would be 0.5.
  EXPECT_NEAR(QorGet3DSagForSize(100.0), 0.05, 1e-6) << "proportional mode";
  double bad = -3.0;
  repo->WriteSetting("ProportionalAccuracy", &bad);
  EXPECT_FLOAT_EQ(QorGet3DProportionnalAccuracy(), 0.2f) << "a non-positive value falls back to the default";
  // Removes the written values, the bad one included, so that later readers of the repository get
  // the defaults again.
  repo->RemoveSetting("AccuracyMode");
  repo->RemoveSetting("FixedAccuracy");
  repo->RemoveSetting("ProportionalAccuracy");
}

// Ownership: bags own their children, kept representations survive their bag, viewpoints only hold.
class RepOwnership : public ::testing::Test {
protected:
  // The caller receives the creation reference and must end it with Destroy, directly or through
  // an owning bag.
  static QorRep* Line()
  {
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    return new Qor3DLineRep(a, b);
  }
};

// Two children differ only in having a keeper. Destroying the bag must destroy the one without and
// merely detach the other.
TEST_F(RepOwnership, BagDestroysWhatOnlyItOwns)
{
  auto* bag = new Qor3DBagRep;
  QorRep* owned = Line();
  QorRep* kept = Line();
  QorExtIVisu keeper; // stands for the extension keeping it
  kept->SetKeeper(&keeper);
  // Destroy gives up the creation reference, so without an extra one the checks after
  // bag->Destroy() would read freed memory.
  owned->AddRef(); // observe it after its destruction
  kept->AddRef();
  ASSERT_EQ(bag->AddChild(owned), 1);
  ASSERT_EQ(bag->AddChild(kept), 1);
  EXPECT_EQ(bag->AddChild(owned), 0) << "a child is added once";
  EXPECT_EQ(bag->AddChild(bag), 0);
  EXPECT_EQ(owned->GetParentCount(), 1);
  bag->Destroy();
  EXPECT_TRUE(owned->IsDestroyed());
  EXPECT_FALSE(kept->IsDestroyed());
  EXPECT_EQ(kept->GetParentCount(), 0);
  // The one reference left is the observer's: the bag's and the creation one have gone.
  EXPECT_EQ(owned->GetRefCount(), 1u);
  owned->Release();
  // The keeper is a local object, so the link is cut before it leaves scope. Release then returns
  // the observer's reference and Destroy ends the representation itself.
  kept->SetKeeper(nullptr);
  kept->Release();
  kept->Destroy();
}

TEST_F(RepOwnership, NestedBagsAndCycles)
{
  auto* top = new Qor3DBagRep;
  auto* mid = new Qor3DBagRep;
  QorRep* leaf = Line();
  leaf->AddRef();
  top->AddChild(mid);
  mid->AddChild(leaf);
  // top already holds mid, so accepting it as a child of mid would close a loop that recursive
  // destruction could not leave.
  EXPECT_EQ(mid->AddChild(top), 0) << "a bag cannot hold its ancestor";
  // A child shared by two bags lives until its last owner goes.
  auto* other = new Qor3DBagRep;
  other->AddChild(leaf);
  // Destruction goes down from top through mid to leaf. Leaf had two parents, mid and other, and
  // drops to one, so it stays alive.
  top->Destroy();
  EXPECT_FALSE(leaf->IsDestroyed());
  EXPECT_EQ(leaf->GetParentCount(), 1);
  other->Destroy();
  EXPECT_TRUE(leaf->IsDestroyed());
  leaf->Destroy(); // harmless twice
  leaf->Release();
}

// Removal undoes the ownership made by AddChild: the bag's destruction no longer reaches the
// child, and the caller has to destroy it. Removing it a second time returns 0 and changes
// nothing.
TEST_F(RepOwnership, RemovedChildBelongsToTheCaller)
{
  auto* bag = new Qor3DBagRep;
  QorRep* r = Line();
  bag->AddChild(r);
  EXPECT_EQ(bag->RemoveChild(r), 1);
  EXPECT_EQ(bag->RemoveChild(r), 0);
  EXPECT_EQ(r->GetParentCount(), 0);
  bag->Destroy();
  EXPECT_FALSE(r->IsDestroyed());
  r->Destroy();
}

// A viewpoint refuses a duplicate and does not own what it shows: the representation is destroyed
// from outside, and the count must fall to 0 without a removal call.
TEST_F(RepOwnership, ViewpointDropsDestroyedRepresentations)
{
  Qor3DViewpoint* vp = new Qor3DViewpoint;
  QorRep* r = Line();
  EXPECT_EQ(vp->AddRep(r), 1);
  EXPECT_EQ(vp->AddRep(r), 0);
  EXPECT_EQ(vp->GetRepCount(), 1);
  r->Destroy(); // the viewpoint's reference keeps the memory, not the representation
  EXPECT_EQ(vp->GetRepCount(), 0);
  vp->Release();
}

TEST(RepPath, WalkFromTheLeafAndRecordedParents)
{
  auto* top = new Qor3DBagRep;
  auto* mid = new Qor3DBagRep;
  top->AddChild(mid);
  auto* extra = new Qor3DBagRep;
  // The link runs one way: extra knows mid as its parent, but mid does not list extra, so
  // destroying mid will not destroy it.
  extra->AddParent(mid); // recorded parent: climbing only
  EXPECT_EQ(extra->GetLastParent(), mid);
  EXPECT_FALSE(mid->HasChild(extra));

  QorRepPath* path = new QorRepPath;
  path->AddRep(top);
  path->AddRep(mid);
  path->AddRep(extra);
  // The cursor starts just beyond the leaf, so the first NextFatherElement returns the leaf itself
  // rather than its father. CurrentElement then reads the same element without moving.
  path->InitToLeafElement();
  EXPECT_EQ(path->NextFatherElement(), extra);
  EXPECT_EQ(path->CurrentElement(), extra);
  EXPECT_EQ(path->NextFatherElement(), mid);
  EXPECT_EQ(path->NextFatherElement(), top);
  EXPECT_EQ(path->NextFatherElement(), nullptr);
  path->InitToTopElement();
  EXPECT_EQ(path->NextChildElement(), top);
  // The path goes before the bags it refers to are destroyed.
  path->Release();

  top->Destroy(); // mid goes with it; extra forgets its recorded parent
  EXPECT_EQ(extra->GetParentCount(), 0);
  extra->Destroy();
}

TEST(SurfacicRep, LevelOfDetailFollowsTheToleratedSag)
{
  auto* rep = new QorSurfacicRep;
  // One triangle is enough, as only the sag values matter. The indices 0, 3, 6 are offsets into
  // this float array, not vertex numbers.
  std::vector<float> v = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (float sag : {0.5f, 2.0f, 8.0f})
    rep->AddLOD(new Qor3DFaceGP(std::vector<float>(v), {}, {0, 3, 6}), nullptr, sag);
  rep->AddLOD(nullptr, new QorGraphicAttributeSet, 1.0f); // ignored, its attributes freed
  EXPECT_EQ(rep->GetLODCount(), 3);
  const struct {
    float allowed;
    int lod;
  } cases[] = {{0.0f, -1}, {0.4f, -1}, {0.5f, 0}, {3.0f, 1}, {100.0f, 2}};
  for (const auto& c : cases) EXPECT_EQ(rep->SelectLOD(c.allowed), c.lod) << c.allowed;
  rep->Destroy();
}

TEST(FaceGP, StripsAndFansExpandWithOneWinding)
{
  // Offsets 0, 3, 6 and 9 are the corners of a unit square in the z = 0 plane, so a triangle's
  // orientation is just the sign of its z normal.
  const float v[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0};
  // The strip yields (0,3,6) and then 3, 6, 9, which runs the other way round and must have two
  // corners swapped.
  const int strip[] = {0, 3, 6, 9};
  const int stripLen[] = {4};
  // The fan turns around its first vertex and gives (0,3,9) and (0,9,6), which already run the
  // same way.
  const int fan[] = {0, 3, 9, 6};
  const int fanLen[] = {4};
  const int tri[] = {0, 3, 99}; // an offset outside the array is skipped
  Qor3DFaceGP face(v, 15, nullptr, 0, tri, 1, strip, 1, stripLen, fan, 1, fanLen);
  std::vector<double> zNormals;
  face.ForEachTriangle([&](int a, int b, int c) {
    float pa[3], pb[3], pc[3];
    face.GetVertex(a, pa);
    face.GetVertex(b, pb);
    face.GetVertex(c, pc);
    // The z component of the cross product of two edges, positive when the corners run
    // counter-clockwise.
    zNormals.push_back((pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0]));
  });
  // Two triangles from the strip and two from the fan; the lone one with offset 99 adds nothing,
  // and GetTriangleCount leaves it out too.
  ASSERT_EQ(zNormals.size(), 4u);
  for (double z : zNormals) EXPECT_GT(z, 0.0) << "every triangle keeps the first one's orientation";
  EXPECT_EQ(face.GetTriangleCount(), 4);
}

TEST(ShapeRep, BoxTessellatedWithEdgesAndLevels)
{
  QorSurfacicRep* rep = VisTestBoxRep(10, 20, 30);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->GetGeomFaceCount(), 6);
  EXPECT_EQ(rep->GetGeomEdgeCount(), 12);
  EXPECT_EQ(rep->GetLODCount(), 2);
  // Levels go from fine to coarse, the order in which SelectLOD numbers them.
  EXPECT_LT(rep->GetLODSag(0), rep->GetLODSag(1));
  EXPECT_EQ(rep->GetEditMode(), 0);
  Qor3DBoundingSphere s = rep->GetBoundingElement();
  EXPECT_NEAR(s.GetCenter().y, 10.0f, 1e-4);
  // The sphere goes through the corners: half the diagonal, sqrt(100 + 400 + 900) / 2, about 18.7.
  EXPECT_NEAR(s.GetRadius(), 0.5f * std::sqrt(1400.0f), 1e-3);
  rep->Destroy();
  EXPECT_EQ(QorBuildShapeRep(nullptr), nullptr);
}
