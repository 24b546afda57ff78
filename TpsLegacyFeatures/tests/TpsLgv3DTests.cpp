// 3D display of legacy tolerances: each drafting annotation laid into the plane of the user database, hidden
// with the filter mark; planes read in part or degenerate are left out; sets show nothing while the browser
// is closed.
#include <gtest/gtest.h>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"
#include "TpsLegacyFeatures/QorTPS3DGeoVisu.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

// Checks where legacy tolerance annotations are placed in 3D and when they are hidden or left out.
// A test makes a model with one flatness and nine plane values, and Build turns the flatness into
// a display and copies what it finds into plain records before destroying it. Tests then compare
// those records. The visibility states are global, so the fixture sets them back to 1 after each
// test.
struct Placed {
  QorMathPointf origin;
  QorMathDirectionf first, second;
  bool hidden;
  Qor2DBoundingBox block;
};

struct Tps3D : ::testing::Test {
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override
  {
    Lgv::Session::Get().CloseAll();
    QorTPSVisuState = QorTPSVisuTol3DState = QorTPSVisuRelatedState = 1;
  }

  // A flatness on a TTRS of a set, drawn by one annotation with the given plane values.
  struct Model {
    LgvFixture f{"tps3d.model"};
    int32_t solid, set, ttrs, flat, annotation;
    // The nine values are three rows of origin, first and second direction, one row per
    // coordinate. {10, 1, 0, 20, 0, 1, 30, 0, 0} gives origin (10, 20, 30), first direction (1, 0,
    // 0) and second (0, 1, 0).
    explicit Model(const std::array<double, 9>& plane)
    {
      solid = f.solid();
      set = f.tolSet(solid);
      int32_t face = f.face();
      ttrs = f.ttrs(set, 1, {f.surface({face}, solid)});
      flat = f.item(ttrs, 1201).ints({2}).reals({0.05});
      annotation = f.annotation(ttrs, 1201, plane);
      Lgv::Element* a = f.model().Find(annotation);
      // The outline is 12 by 5 and the text starts inside it, so the expected bounds come from the
      // outline.
      a->drawnLines.push_back({0, 0, 12, 0, 12, 5, 0, 5});
      a->drawnTexts.push_back({1.0f, 1.0f, 3.0f, "0.05"});
    }
  };

  // An empty result means that no annotation was placed. A missing display is reported as a
  // failure here, so callers that expect an empty result still check that a display was built.
  static std::vector<Placed> Build(int32_t iTolerance)
  {
    QorBaseUnknown_var object(QorIABindInterface(iTolerance, "QorBaseUnknown", 1), QorAdopt);
    QorI3DGeoVisu_var visu(object.Ptr());
    EXPECT_TRUE(!!visu);
    std::vector<Placed> out;
    if (!visu) return out;
    QorRep* rep = visu->BuildRep();
    EXPECT_NE(rep, nullptr);
    if (!rep) return out;
    for (int i = 1; i <= rep->GetChildCount(); ++i) {
      auto* placed = dynamic_cast<Qor2DTo3DRep*>(rep->GetChild(i));
      // Children that are not placed in a plane are skipped, so the count covers annotations with
      // a usable plane.
      if (!placed) continue;
      auto* annotation = dynamic_cast<Qor2DAnnotationRep*>(placed->GetChild(1));
      EXPECT_NE(annotation, nullptr);
      // Values are copied out because the representations go with rep->Destroy() below.
      out.push_back({placed->GetOrigin(), placed->GetFirstDirection(), placed->GetSecondDirection(),
                     placed->IsHidden() != 0,
                     annotation ? annotation->TextBlocRep()->GetBoundingElement() : Qor2DBoundingBox()});
    }
    rep->Destroy();
    return out;
  }
};

}  // namespace

TEST_F(Tps3D, AnnotationLiesInTheUserDatabasePlaneAndHidesWithTheFilterMark)
{
  Model m({10, 1, 0, 20, 0, 1, 30, 0, 0});
  std::vector<Placed> placed = Build(m.flat);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FLOAT_EQ(placed[0].origin.x, 10.0f);
  EXPECT_FLOAT_EQ(placed[0].origin.y, 20.0f);
  EXPECT_FLOAT_EQ(placed[0].origin.z, 30.0f);
  EXPECT_FLOAT_EQ(placed[0].first.x, 1.0f);
  EXPECT_FLOAT_EQ(placed[0].first.y, 0.0f);
  EXPECT_FLOAT_EQ(placed[0].second.y, 1.0f);
  EXPECT_FLOAT_EQ(placed[0].second.z, 0.0f);
  EXPECT_FALSE(placed[0].hidden);
  // The drawing of the annotation element fills its text block.
  EXPECT_FLOAT_EQ(placed[0].block.GetXMax(), 12.0f);
  EXPECT_FLOAT_EQ(placed[0].block.GetYMax(), 5.0f);

  QorBaseUnknown_var object(QorIABindInterface(m.flat, "QorBaseUnknown", 1), QorAdopt);
  QorITPSFilteredElement_var mark(object.Ptr());
  ASSERT_TRUE(!!mark);
  mark->SetFiltered(0);
  // The display is built again to pick up the mark; the annotation is still placed, now hidden.
  placed = Build(m.flat);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_TRUE(placed[0].hidden);
  mark->SetFiltered(1);
}

TEST_F(Tps3D, PlanesReadInPartOrDegenerateAreLeftOut)
{
  struct Case {
    const char* what;
    std::array<double, 9> plane;
    int missing;  // index of a value taken out of the user database, 0 for none
  };
  // Parallel directions read by column: (1, 0, 0) and (2, 0, 0) span no plane. The zero case has
  // first direction (0, 0, 0).
  const Case cases[] = {
      {"ninth value missing", {10, 1, 0, 20, 0, 1, 30, 0, 0}, 9},
      {"fourth value missing", {10, 1, 0, 20, 0, 1, 30, 0, 0}, 4},
      {"zero first direction", {10, 0, 0, 20, 0, 1, 30, 0, 0}, 0},
      {"parallel directions", {10, 1, 2, 20, 0, 0, 30, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lgv::Session::Get().CloseAll();
    Model m(c.plane);
    // The values are numbered from 1 in the user database, which leaves 0 free to mean that
    // nothing is removed.
    if (c.missing) m.f.model().userValues.erase(Lgv::UserKey{m.annotation, "REQUPLF", "RTBPLF", c.missing});
    EXPECT_TRUE(Build(m.flat).empty());
  }
}

TEST_F(Tps3D, SetsShowNothingWhileTheBrowserIsClosed)
{
  // The plane is a valid one, so the missing display does not come from a degenerate plane.
  Model m({0, 1, 0, 0, 0, 1, 0, 0, 0});
  QorBaseUnknown_var set(QorIABindInterface(m.set, "QorBaseUnknown", 1), QorAdopt);
  QorI3DGeoVisu_var visu(set.Ptr());
  ASSERT_TRUE(!!visu);
  // Both states are 0 here, and a set then answers null, unlike a filtered tolerance, which
  // answers a hidden display.
  QorTPSVisuTol3DState = QorTPSVisuRelatedState = 0;
  EXPECT_EQ(visu->BuildRep(), nullptr);
}
