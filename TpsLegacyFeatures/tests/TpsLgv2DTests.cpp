// 2D display of legacy tolerancing: rows of a set block stacked with their spacing, frames and title; the
// block's handle command released with the block; a tolerance drawn by its annotation centred on its text.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorTPS2DGeoVisu.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorManipulator.h"
#include "TpsLegacyFeatures/QorTPS2DReps.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

// Checks the 2D layout and drawing of tolerancing sets against boxes worked out by hand. Each test
// fills a model, binds its elements through Bound and either lays out a set block or builds the
// display of one tolerance, then reads matrices, boxes and children from the result. Bound asks
// for slot 1, so the session has to be empty before a model is made. Blocks and displays built by
// a test are destroyed by it.
QorBaseUnknown_var Bound(int32_t iElement)
{
  return QorBaseUnknown_var(QorIABindInterface(iElement, "QorBaseUnknown", 1), QorAdopt);
}

QorITPS2DGeoVisu_var Visu(const QorBaseUnknown_var& iObject) { return QorITPS2DGeoVisu_var(iObject.Ptr()); }

// Looks at direct children only, counted from 1, and returns the first match or null. A frame
// nested inside a row is therefore not found from the block.
const QorRep* FindKind(const QorRep* iBag, const char* iKind)
{
  for (int i = 1; i <= iBag->GetChildCount(); ++i)
    if (iBag->GetChild(i)->IsAKindOf(iKind)) return iBag->GetChild(i);
  return nullptr;
}

struct Box {
  double minX, maxX, minY, maxY;
};

// The session is closed on both sides of a test so that its model lands in the slot Bound asks for
// and leaves nothing to the next test.
struct Tps2D : ::testing::Test {
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override { Lgv::Session::Get().CloseAll(); }
};

}  // namespace

TEST_F(Tps2D, RowsStackUnderTheTopMarginAndShareTheWidestWidth)
{
  LgvFixture f("tps2d.model");
  int32_t solid = f.solid();
  int32_t set = f.tolSet(solid);
  int32_t first = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
  int32_t second = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
  int32_t bare = f.ttrs(set, 1, {f.surface({f.face()}, solid)});  // no tolerance: no row
  f.item(first, 1201).ints({2}).reals({0.05});
  f.item(second, 1201).ints({2}).reals({0.1});
  (void)bare;
  QorBaseUnknown_var setObject = Bound(set), firstObject = Bound(first), secondObject = Bound(second);
  // The rows are the kept displays of the related surfaces; their own layout is stood in by the boxes below.
  auto* firstRow = dynamic_cast<QorTPS2DBagRep*>(Visu(firstObject)->GetRep());
  auto* secondRow = dynamic_cast<QorTPS2DBagRep*>(Visu(secondObject)->GetRep());
  ASSERT_TRUE(firstRow && secondRow);
  // In the order the set lists its related surfaces.
  const Box boxes[2] = {{-10, 40, -20, 0}, {0, 60, -30, 0}};
  std::vector<QorTPS2DBagRep*> laid;
  // Stands in for the real row layout: it gives rows their box in the order the block asks for
  // them, and "laid" records that order. The vector must be cleared before another layout so that
  // the first row gets the first box again.
  auto reorder = [&](QorTPS2DBagRep* row) {
    const Box& b = boxes[laid.size() % 2];
    laid.push_back(row);
    row->minX = b.minX, row->maxX = b.maxX, row->minY = b.minY, row->maxY = b.maxY;
  };
  auto* block = new QorTPS2DBagRep;
  // With a spacing of 8 the first row starts at -8. It is 20 high, so the second starts at -8 - 20
  // - 8 = -36. The second is 30 high and ends at -66, and one more spacing gives the block's
  // bottom at -74.
  QorTPSLayOutSetBlock(block, setObject.Ptr(), 8, reorder);
  ASSERT_EQ(laid.size(), 2u);
  EXPECT_FLOAT_EQ(laid[0]->GetMatrix().Get(1, 2), -8.0f);
  EXPECT_FLOAT_EQ(laid[1]->GetMatrix().Get(1, 2), -36.0f);
  // The rows together span x from -10 to 60, and the block adds 5 on both sides: -15 to 65.
  EXPECT_DOUBLE_EQ(block->minX, -15.0);
  EXPECT_DOUBLE_EQ(block->maxX, 65.0);
  EXPECT_DOUBLE_EQ(block->minY, -74.0);
  EXPECT_DOUBLE_EQ(block->maxY, 0.0);
  // Both frames take the common span widened by 3, -10 - 3 = -13 and 60 + 3 = 63, although the
  // rows' own boxes differ. The points are x, y pairs, so index 4 is the x of the third point.
  for (QorTPS2DBagRep* row : {firstRow, secondRow}) {
    auto* frame = static_cast<const Qor2DPolygonRep*>(FindKind(row, "Qor2DPolygonRep"));
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->GetPoints()[0], -13.0f);
    EXPECT_FLOAT_EQ(frame->GetPoints()[4], 63.0f);
  }
  auto* title = static_cast<const QorTPS2DTextRep*>(FindKind(block, "QorTPS2DTextRep"));
  ASSERT_NE(title, nullptr);
  // The title size follows the block's width, 65 + 15 = 80.
  EXPECT_FLOAT_EQ(title->GetSize(), 80 * 0.06666667f);
  ASSERT_NE(FindKind(block, "Qor2DPolygonRep"), nullptr);
  // Laid out again, the block keeps one frame and one title.
  laid.clear();
  // A second layout of the same block must replace the frame and title of the first one, not add
  // to them.
  QorTPSLayOutSetBlock(block, setObject.Ptr(), 8, reorder);
  int frames = 0;
  for (int i = 1; i <= block->GetChildCount(); ++i) frames += block->GetChild(i)->IsAKindOf("Qor2DPolygonRep");
  EXPECT_EQ(frames, 1);
  block->Destroy();
}

// Without rows the box keeps 5 on each side of x = 0 and a single spacing of 8 below the top. A
// related surface without tolerance counts as no row, so both cases give the same result.
TEST_F(Tps2D, ABlockWithoutRowsHasItsMarginBoxAndNoFrame)
{
  struct Case {
    const char* what;
    bool relatedSurface;
  };
  for (const Case& c : {Case{"no related surface", false}, Case{"a related surface without tolerance", true}}) {
    SCOPED_TRACE(c.what);
    // Needed inside the loop as well, because each case makes a new model and binds it through
    // slot 1.
    Lgv::Session::Get().CloseAll();
    LgvFixture f("tps2d.model");
    int32_t solid = f.solid();
    int32_t set = f.tolSet(solid);
    if (c.relatedSurface) f.ttrs(set, 1, {f.surface({f.face()}, solid)});
    QorBaseUnknown_var setObject = Bound(set);
    auto* block = new QorTPS2DBagRep;
    QorTPSLayOutSetBlock(block, setObject.Ptr(), 8);
    EXPECT_DOUBLE_EQ(block->minX, -5.0);
    EXPECT_DOUBLE_EQ(block->maxX, 5.0);
    EXPECT_DOUBLE_EQ(block->minY, -8.0);
    EXPECT_DOUBLE_EQ(block->maxY, 0.0);
    EXPECT_EQ(FindKind(block, "Qor2DPolygonRep"), nullptr);
    EXPECT_EQ(FindKind(block, "QorTPS2DTextRep"), nullptr);
    block->Destroy();
  }
}

TEST_F(Tps2D, TheBlockHandleGoesWithTheBlock)
{
  for (int build = 0; build < 3; ++build) {
    auto* block = new QorTPS2DBagRep;
    // The block takes the command over, so the test does not release it; destroying the block must
    // also take the handle out of the lookup by name. Three rounds show that an earlier handle
    // does not linger and get found in place of the new one.
    block->HoldCommand(new QorTPSSetDummyCommand(block));
    QorManipulator* handle = QorManipulator::Find(QorString("TPSSetDummyManipulator"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetRep(), block);
    block->Destroy();
    EXPECT_EQ(QorManipulator::Find(QorString("TPSSetDummyManipulator")), nullptr);
  }
}

TEST_F(Tps2D, AToleranceIsItsAnnotationCentredOnItsTextAndHiddenWhenFilteredOut)
{
  LgvFixture f("tps2d.model");
  int32_t solid = f.solid();
  int32_t set = f.tolSet(solid);
  int32_t ttrs = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
  int32_t flat = f.item(ttrs, 1201).ints({2}).reals({0.05});
  int32_t drawn = f.annotation(ttrs, 1201);
  // A closed outline 25 wide starting at x = 0. Centring moves it by half its width, -12.5, and
  // leaves y alone.
  f.model().Find(drawn)->drawnLines.push_back({0, 0, 25, 0, 25, 5, 0, 5});
  int32_t bare = f.item(ttrs, 1202).ints({2}).reals({0.2});
  QorBaseUnknown_var flatness = Bound(flat);

  QorRep* rep = Visu(flatness)->BuildRep();
  ASSERT_NE(rep, nullptr);
  auto* bag = dynamic_cast<Qor2DBagRep*>(rep);
  ASSERT_NE(bag, nullptr);
  EXPECT_STREQ(bag->IsA(), "Qor2DBagRep");  // the tolerance bag is dropped for a single annotation
  ASSERT_NE(dynamic_cast<Qor2DAnnotationRep*>(bag->GetChild(1)), nullptr);
  EXPECT_FLOAT_EQ(bag->GetMatrix().Get(0, 2), -12.5f);
  EXPECT_FLOAT_EQ(bag->GetMatrix().Get(1, 2), 0.0f);
  EXPECT_FALSE(bag->IsHidden());
  rep->Destroy();

  QorITPSFilteredElement_var mark(flatness.Ptr());
  ASSERT_TRUE(!!mark);
  // Zero filters the tolerance out. The display is still built but hidden, so callers get a
  // representation and not null; it must be built again to see the changed mark.
  mark->SetFiltered(0);
  rep = Visu(flatness)->BuildRep();
  ASSERT_NE(rep, nullptr);
  EXPECT_TRUE(rep->IsHidden());
  rep->Destroy();
  mark->SetFiltered(1);

  // Without graphic element a tolerance that is no simple datum has no display.
  EXPECT_EQ(Visu(Bound(bare))->BuildRep(), nullptr);
}

// No lines or texts are drawn, so there is no extent to centre on. The offset must then be 0 and
// not a value computed from an empty box.
TEST_F(Tps2D, AnAnnotationWithoutDrawingStaysInPlace)
{
  LgvFixture f("tps2d.model");
  int32_t solid = f.solid();
  int32_t set = f.tolSet(solid);
  int32_t ttrs = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
  int32_t flat = f.item(ttrs, 1201).ints({2}).reals({0.05});
  f.annotation(ttrs, 1201);
  QorRep* rep = Visu(Bound(flat))->BuildRep();
  ASSERT_NE(rep, nullptr);
  auto* bag = dynamic_cast<Qor2DBagRep*>(rep);
  ASSERT_NE(bag, nullptr);
  EXPECT_TRUE(std::isfinite(bag->GetMatrix().Get(0, 2)));
  EXPECT_FLOAT_EQ(bag->GetMatrix().Get(0, 2), 0.0f);
  rep->Destroy();
}

// The extra graphic is shown for exactly three graphics. With two or four, the result is a plain
// bag with the first annotation.
TEST_F(Tps2D, APositionOfASurfaceWithThreeGraphicsShowsTheThirdBeforeItsOwn)
{
  struct Case {
    int graphics;
    bool bag;  // a tolerance bag holding the third graphic's annotation, then the first's
  };
  for (const Case& c : {Case{3, true}, Case{2, false}, Case{4, false}}) {
    SCOPED_TRACE(c.graphics);
    Lgv::Session::Get().CloseAll();
    LgvFixture f("tps2d.model");
    int32_t solid = f.solid();
    int32_t set = f.tolSet(solid);
    int32_t ttrs = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
    int32_t position = f.item(ttrs, 1601).ints({8, 0, 0, 0}).reals({0.1, 0, 0.2});
    std::vector<int32_t> drawn;
    for (int g = 0; g < c.graphics; ++g) {
      drawn.push_back(f.annotation(ttrs, 1601));
      // Widths of 10, 20 and 30 make each annotation recognisable by its centring offset.
      const float width = 10.0f * float(g + 1);
      f.model().Find(drawn.back())->drawnLines.push_back({0, 0, width, 0, width, 5, 0, 5});
    }
    QorRep* rep = Visu(Bound(position))->BuildRep();
    ASSERT_NE(rep, nullptr);
    // Answers 0 for a null bag, a bag without children or a first child that is no annotation, so
    // a wrong structure fails the comparison and does not crash.
    auto annotationOf = [](const QorRep* iBag) {
      auto* a = iBag && iBag->GetChildCount() ? dynamic_cast<const Qor2DAnnotationRep*>(iBag->GetChild(1)) : nullptr;
      return a ? a->GetElement() : 0;
    };
    if (c.bag) {
      EXPECT_STREQ(rep->IsA(), "QorTPS2DBagRep");
      ASSERT_EQ(rep->GetChildCount(), 2);
      EXPECT_EQ(annotationOf(rep->GetChild(1)), drawn[2]);
      EXPECT_EQ(annotationOf(rep->GetChild(2)), drawn[0]);
      // Each annotation is centred on its own text: the third (30 wide) at -15.
      EXPECT_FLOAT_EQ(static_cast<Qor2DBagRep*>(rep->GetChild(1))->GetMatrix().Get(0, 2), -15.0f);
    } else {
      EXPECT_STREQ(rep->IsA(), "Qor2DBagRep");
      EXPECT_EQ(annotationOf(rep), drawn[0]);
    }
    rep->Destroy();
  }
}
