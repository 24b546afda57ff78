// Cameras of the named legacy views of a set's model, the objects of each view and the View filter.
#include <gtest/gtest.h>

#include <memory>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorVisualization/QorICamera.h"
#include "TpsBrowserUI/QorTPSFilter.h"
#include "TpsBrowserUI/QorTPSViewsManager.h"

namespace {

QorBaseUnknown_var Bound(int32_t iElement)
{
  return QorBaseUnknown_var(QorIABindInterface(iElement, "QorBaseUnknown", 1), QorAdopt);
}

// A null handle, or an implementation of another class, gives 0, so a failed binding shows up as a
// mismatch in the comparison below.
int32_t ElementOf(const QorBaseUnknown_var& iObject)
{
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(iObject.Ptr() ? iObject->GetImpl() : nullptr);
  return orvex ? orvex->GetJele() : 0;
}

}  // namespace

TEST(TpsViews, NamedViewsOfTheSetBecomeCamerasWithTheirTolerances)
{
  // The session is shared by the whole process, so models left open are closed before the test and
  // again once the fixture has gone out of scope.
  Lgv::Session::Get().CloseAll();
  {
    LgvFixture f("/tmp/part1.model");
    int32_t solid = f.solid();
    int32_t set = f.tolSet(solid);
    int32_t ttrs = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
    int32_t flat = f.item(ttrs, 1201).ints({2}).reals({0.05});
    int32_t drawn = f.annotation(ttrs, 1201);
    // The annotation shares its ttrs and the number 1201 with the flat tolerance, and that pairing
    // is what lets the TOP view yield flat further down.
    f.userRecord(set, 3001, "TOP", {drawn});
    f.userRecord(set, 3002, "ISO");
    f.userRecord(set, 3003, "SIDE");
    // The target is expected at origin plus distance times direction, so z = 100 + 100 * (-1) = 0.
    // The last argument, 2, comes back as the zoom.
    f.window("TOP", 1, {0, 0, 100}, {0, 0, -1}, {0, 1, 0}, 100, 0.5, 2);
    f.window("ISO", 2, {100, 100, 100}, {-1, -1, -1}, {0, 0, 1}, 50, 40, 1);
    // SIDE has a record in the set but 4 as its window's second argument, and OTHER has a window
    // but no record, so neither is expected among the two cameras.
    f.window("SIDE", 4, {100, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 100, 0.5, 1);
    f.window("OTHER", 1, {0, 100, 0}, {0, -1, 0}, {0, 0, 1}, 100, 0.5, 1);
    f.build();

    QorTPSViewsManager* manager = new QorTPSViewsManager;
    QorListValQorBaseUnknown_var sets;
    sets.Append(Bound(set));
    manager->BuildFromSets(sets);
    std::unique_ptr<QorListValQorBaseUnknown_var> cameras(manager->GetCameras());
    ASSERT_EQ(cameras->Size(), 2);
    QorICamera_var top((*cameras)[1].Ptr()), iso((*cameras)[2].Ptr());
    ASSERT_TRUE(!!top && !!iso);
    QorUnicodeString name;
    top->GetName(name);
    EXPECT_EQ(name.ToUtf8(), "TOP   part1");
    EXPECT_EQ(top->GetType(), 1);
    EXPECT_DOUBLE_EQ(top->GetZoom(), 2.0);
    QorMathPoint target;
    top->GetTarget(target);
    EXPECT_DOUBLE_EQ(target.GetZ(), 0.0);
    iso->GetName(name);
    EXPECT_EQ(name.ToUtf8(), "ISO   part1");
    EXPECT_EQ(iso->GetType(), 0);
    EXPECT_DOUBLE_EQ(iso->GetViewAngle(), 40.0);

    std::unique_ptr<QorListValQorBaseUnknown_var> objects(manager->GetViewObjects((*cameras)[1].Ptr()));
    ASSERT_EQ(objects->Size(), 1);
    EXPECT_EQ(ElementOf((*objects)[1]), flat);
    // ISO was recorded without annotations, so its list must be empty and yet not null.
    std::unique_ptr<QorListValQorBaseUnknown_var> none(manager->GetViewObjects((*cameras)[2].Ptr()));
    EXPECT_EQ(none->Size(), 0);

    // A View filter keeps the tolerances of its view.
    QorTPSFilterViews::Set(manager);
    QorListValQorBaseUnknown_var tolerances;
    tolerances.Append(Bound(flat));
    QorTPSFilter onTop(QorTPSFilterChoiceView, QorUnicodeString("TOP   part1"), 0, QorListValQorBaseUnknown_var());
    QorTPSFilter onIso(QorTPSFilterChoiceView, QorUnicodeString("ISO   part1"), 0, QorListValQorBaseUnknown_var());
    EXPECT_EQ(onTop.FilterTPSList(tolerances).Size(), 1);
    EXPECT_EQ(onIso.FilterTPSList(tolerances).Size(), 0);
    // The filters look up views through the manager set above, so without it even the matching
    // filter keeps nothing. Clearing it before Release also leaves no pointer to a released
    // manager.
    QorTPSFilterViews::Set(nullptr);
    EXPECT_EQ(onTop.FilterTPSList(tolerances).Size(), 0);
    manager->Release();
  }
  Lgv::Session::Get().CloseAll();
}
