// Layout of the tolerancing 2D bags: stacking of annotation bags and nested bags, frame and title.
#include <gtest/gtest.h>

#include "TpsLegacyFeatures/QorTPS2DReps.h"

namespace {

// A plain bag holding one annotation whose text block has the given box.
Qor2DBagRep* AnnotationBag(float iXMin, float iXMax, float iYMin, float iYMax)
{
  auto* annotation = new Qor2DAnnotationRep(QorModelIdentificator(), 0, 1);
  annotation->TextBlocRep()->SetBoundingElement(Qor2DBoundingBox(iXMin, iXMax, iYMin, iYMax));
  auto* bag = new Qor2DBagRep;
  bag->AddChild(annotation);
  return bag;
}

// Children are numbered from 1, and only direct children are counted; nested bags are not
// searched.
int CountKind(const QorRep* iBag, const char* iKind)
{
  int n = 0;
  for (int i = 1; i <= iBag->GetChildCount(); ++i) n += iBag->GetChild(i)->IsAKindOf(iKind) ? 1 : 0;
  return n;
}

// Returns the first direct child of that kind, or nullptr. Callers cast and dereference the result
// unchecked, so they assert the count first.
const QorRep* FindKind(const QorRep* iBag, const char* iKind)
{
  for (int i = 1; i <= iBag->GetChildCount(); ++i)
    if (iBag->GetChild(i)->IsAKindOf(iKind)) return iBag->GetChild(i);
  return nullptr;
}

}  // namespace

TEST(TpsLgvVisu, AnnotationBagsStackFromTheLastChildCentredOnTheirTextBlocks)
{
  auto* bag = new QorTPS2DBagRep;
  Qor2DBagRep* first = AnnotationBag(0, 10, 0, 4);    // 4 high, centre y 2
  Qor2DBagRep* second = AnnotationBag(-5, 5, 2, 8);   // 6 high, centre y 5
  Qor2DBagRep* hidden = AnnotationBag(-50, 50, 0, 100);
  hidden->SetShowMode(1, 0);
  bag->AddChild(first);
  bag->AddChild(second);
  bag->AddChild(hidden);
  // Each visible block gets a row twice its own height and is centred in it. Rows run down from y
  // 0, last child first: second takes 0 to -12 (centre -6), first takes -12 to -20 (centre -16).
  bag->Reorder();
  // The second child's block is centred 6 below the top, the first's 16; the hidden one takes no room.
  EXPECT_FLOAT_EQ(second->GetMatrix().Get(1, 2) + 5.0f, -6.0f);
  // Get(1, 2) is the y translation; adding the block's own centre y gives where that centre lands,
  // here -18 + 2.
  EXPECT_FLOAT_EQ(first->GetMatrix().Get(1, 2) + 2.0f, -16.0f);
  // A hidden child is skipped, not placed. Had its block counted, minX would be -56 (50 + 6).
  EXPECT_FALSE(hidden->HasMatrix());
  EXPECT_DOUBLE_EQ(bag->minY, -20.0);
  EXPECT_DOUBLE_EQ(bag->maxY, 0.0);
  EXPECT_DOUBLE_EQ(bag->minX, -11.0);  // half the widest block (10), then the margin of 6
  EXPECT_DOUBLE_EQ(bag->maxX, 11.0);
  bag->Destroy();
}

TEST(TpsLgvVisu, NestedBagsFollowEachOtherAndEmptyBagsKeepTheMargin)
{
  auto* empty = new QorTPS2DBagRep;
  empty->Reorder();
  EXPECT_DOUBLE_EQ(empty->minY, 0.0);
  EXPECT_DOUBLE_EQ(empty->minX, -6.0);
  EXPECT_DOUBLE_EQ(empty->maxX, 6.0);
  empty->Destroy();

  auto* outer = new QorTPS2DBagRep;
  auto* upper = new QorTPS2DBagRep;
  auto* lower = new QorTPS2DBagRep;
  lower->AddChild(AnnotationBag(-20, 20, 0, 10));  // lays out to 20 high, x -26..26
  outer->AddChild(upper);
  outer->AddChild(lower);
  // Only the outer bag is asked to reorder, yet the values below need the nested bags' own extents
  // to be laid out by then.
  outer->Reorder();
  EXPECT_FLOAT_EQ(lower->GetMatrix().Get(1, 2), 0.0f);
  // The last child, lower, fills 0 to -20; upper starts beneath it and, being empty, adds no
  // height.
  EXPECT_FLOAT_EQ(upper->GetMatrix().Get(1, 2), -20.0f);
  EXPECT_DOUBLE_EQ(outer->minY, -20.0);
  // Each level adds its own margin: 20 + 6 = 26 for lower, then 26 + 6 = 32 here.
  EXPECT_DOUBLE_EQ(outer->minX, -32.0);
  EXPECT_DOUBLE_EQ(outer->maxX, 32.0);
  outer->Destroy();
}

TEST(TpsLgvVisu, FrameAndTitleReplaceEarlierOnesAndVanishWithoutHeight)
{
  auto* bag = new QorTPS2DBagRep;
  // Extents are set by hand, without Reorder, and differ in x from the arguments below, so the
  // expected points show that the frame takes its x range from the arguments and its lower edge
  // from minY.
  bag->minX = -6, bag->maxX = 20, bag->minY = -40, bag->maxY = 0;
  bag->BuildCadre(-3, 25, 0, 0);
  bag->BuildCadre(-3, 25, 0, 0);
  ASSERT_EQ(CountKind(bag, "Qor2DPolygonRep"), 1);
  ASSERT_EQ(CountKind(bag, "QorTPS2DTextRep"), 1);
  auto* frame = static_cast<const Qor2DPolygonRep*>(FindKind(bag, "Qor2DPolygonRep"));
  // Corners as x, y pairs: bottom left, top left, top right, bottom right, with the first not
  // repeated.
  const std::vector<float> expected{-3, -40, -3, 0, 25, 0, 25, -40};
  EXPECT_EQ(frame->GetPoints(), expected);
  EXPECT_EQ(frame->GetGraphicAttributeSet().GetThickness(), 2);
  auto* title = static_cast<const QorTPS2DTextRep*>(FindKind(bag, "QorTPS2DTextRep"));
  // The title size is one fifteenth of the frame width, 25 - (-3) = 28, so about 1.87.
  EXPECT_FLOAT_EQ(title->GetSize(), float(28 * 0.06666666666666667));
  EXPECT_FLOAT_EQ(title->GetPosition().x, -3.0f);
  EXPECT_FLOAT_EQ(title->GetPosition().y, 0.0f);
  EXPECT_EQ(title->GetBoundingElement().GetXMax(), 10.0f);

  bag->minY = bag->maxY = 0;
  // With no height nothing new is built, but the earlier frame and title must still be removed.
  bag->BuildCadre(0, 0, 0, 0);
  EXPECT_EQ(CountKind(bag, "Qor2DPolygonRep"), 0);
  EXPECT_EQ(CountKind(bag, "QorTPS2DTextRep"), 0);
  bag->Destroy();
}

TEST(TpsLgvVisu, APropertyRepresentationNeedsALegacyTolerance)
{
  QorTPSPropertiesRep properties;
  EXPECT_EQ(properties.BuildPropertyRep(QorBaseUnknown_var()), nullptr);
  // The object outlives the temporary handle made from it below, so the test destroys it itself at
  // the end.
  auto* plain = new Qor2DBagRep;
  EXPECT_EQ(properties.BuildPropertyRep(QorBaseUnknown_var(plain)), nullptr);
  double limits[4] = {1, 2, 3, 4};
  properties.GetLimits(plain, &limits[0], &limits[1], &limits[2], &limits[3]);
  EXPECT_EQ(limits[3], 4.0);  // no annotation: untouched
  plain->Destroy();
}
