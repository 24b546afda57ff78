// Closed corners. A tray whose walls reach its corners (a base and four walls standing on its edges, each bent
// to the base, the bends meeting at the corners) is the part that the order of its features builds with
// whole-part booleans: each wall united with the part as it stands, each bend cutting its negative shapes from
// the part as it stands then, adding its zone, and cutting the part by the extended outer surfaces of the bends
// it meets. Its folded view is checked against that order replayed by plain booleans on the features' own
// results, for every extremity type and whether the walls are all made first or each right before its bend;
// the flat view does not depend on when the walls were made. So it stays after edits, and the tray of the
// figures below, saved and opened again, keeps them.
#include "QorIBendExtremity.h"
#include "QorShfBendTools.h"
#include "QorShfBuild.h"
#include "QorShmMapTools.h"
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class ShfCornerTest : public ShfPartTest {
protected:
  using Made = ShfOwnedBodies;

  // The tray: t 3.1086, R 14.754, K 0.5, relief lengths 3.855 and 4.405; a 100.5 x 97.7 base, walls on its four
  // edges (x = 0 inside, y = 0 inside from x = 3.454, x = 100.5 outside, y = 97.7 outside from x = 3.454 to
  // 103.954), each bent to the base with the extremity type given; the walls all made first, or each wall's
  // bend right after it.
  void MakeTray(int iExtremity, bool iBendAfterEachWall)
  {
    features.clear();
    shePart = MakeShePart();
    for (auto [name, value] : {std::pair{"Thickness", 3.1086}, std::pair{"BendRadius", 14.754}, std::pair{"KFactor", 0.5},
                               std::pair{"ReliefRadialLength", 3.855}, std::pair{"ReliefAxialLength", 4.405}})
      ShfTray::StoredFree(shePart, name, value);
    const struct {
      QorMathPoint origin;
      QorMathDirection h, v;
      double a, b;
    } walls[] = {{QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100.5, 97.7},
                 {QorMathPoint(0, 0, 0), QorMathJ, QorMathK, 97.7, 22.32},
                 {QorMathPoint(3.454, 0, 0), QorMathK, QorMathI, 55.09, 97.046},
                 {QorMathPoint(100.5, 0, 0), QorMathJ, QorMathK, 97.7, 26.63},
                 {QorMathPoint(3.454, 97.7, 0), QorMathK, QorMathI, 77.12, 100.5}};
    std::vector<QorISpecObject_var> made;
    const auto bend = [&](const QorISpecObject_var& iWall) {
      QorISpecObject_var b;
      ASSERT_EQ(factory->CreateBend(part, b, 0), 1);
      QorIBend_var data(static_cast<QorBaseUnknown*>(b));
      data->SetWall1(made.front());
      data->SetWall2(iWall);
      data->ComputeOrientations();
      QorListValQorISpecObject_var extremities;
      data->GetBendExtremities(extremities);
      for (int i = 1; i <= extremities.Size(); ++i)
        QorIBendExtremity_var(static_cast<QorBaseUnknown*>(extremities[i]))->SetBendExtremityType(iExtremity);
      features.push_back(b);
    };
    for (const auto& w : walls) {
      QorISpecObject_var wall;
      ASSERT_EQ(factory->CreateWall(part, ShfTray::Rectangle(cont, w.origin, w.h, w.v, w.a, w.b), wall, 0), 1);
      made.push_back(wall);
      features.push_back(wall);
      if (iBendAfterEachWall && made.size() > 1) bend(wall);
    }
    if (!iBendAfterEachWall)
      for (size_t i = 1; i < made.size(); ++i) bend(made[i]);
  }

  // The folded part in the features' order, by plain booleans on their own results: a wall's prism united with
  // the part; a bend's negative shapes cut from it and its zone united, then, where the bend meets earlier ones,
  // the part cut by the extended outer surfaces of each two consecutive bends of them and the bend (the matter
  // inside kept) and left with its largest solid (it was one). Null when a boolean fails.
  QorBody* InTheFeaturesOrder(Made& ioMade)
  {
    QorBody* body = nullptr;
    QorGeoFactory* geometry = nullptr;
    const auto apply = [&](int iType, QorBody* iTool) {
      if (!body || !iTool || iTool->GetNumberOfDomains() == 0) return;
      QorDynCreateBoolean op(geometry, iType, body, iTool);
      body = op.Run() == 0 ? ioMade.Keep(op.GetResult()) : nullptr;
    };
    for (const QorISpecObject_var& feature : features) {
      QorBody* own = QorMfGetResultBody(Component(feature, 0));
      if (!own) return nullptr;
      geometry = own->GetGeoFactory();
      if (!body) {
        body = own;
        continue;
      }
      const QorIBend_var bend(static_cast<QorBaseUnknown*>(Component(feature, 0)));
      if (!bend) {
        apply(QorBooleanUnion, own);
        continue;
      }
      QorBody_var negatives[2];
      bend->GetNegativeShape(1, negatives[0]);
      bend->GetNegativeShape(2, negatives[1]);
      for (QorBody_var& negative : negatives) apply(QorBooleanSubtraction, negative.Ptr());
      apply(QorBooleanUnion, own);
      QorListValQorISpecObject_var met;
      QorShfBendTools::AnalyzeBendsIntersection(feature, met);
      if (!body || met.Size() == 0) continue;
      EXPECT_EQ(body->GetNumberOfDomains(), 1);
      met.Append(feature);
      for (int i = 1; i < met.Size(); ++i)
        for (int k : {i, i + 1}) {
          QorBody_var surface;
          QorListPtrQorFace faces;
          QorTpkJournalList journal;
          QorShfBendTools::CreateSurfaceExt(met[k], feature, surface, faces, &journal);
          if (!surface) continue;
          ioMade.Keep(surface.Ptr());
          QorDynCreateSplit split(geometry, body, 2);
          split.SetSplittingBody(surface.Ptr());
          QorBody* cut = split.Run() == 0 ? ioMade.Keep(split.GetResult()) : nullptr;
          if (cut && cut->GetNumberOfDomains() > 0) body = cut;
        }
      // The part keeps its largest solid.
      int largest = 0;
      double volume = 0;
      for (int i = 1; i <= body->GetNumberOfDomains(); ++i) {
        const double v = ioMade.Keep(DomainBody(body, i))->GetVolume();
        if (v > volume) std::tie(largest, volume) = std::pair{i, v};
      }
      if (body->GetNumberOfDomains() > 1) body = ioMade.Keep(DomainBody(body, largest));
    }
    return body;
  }

  // The last feature's folded view is the features' order replayed: one solid, its volume (to the relative
  // tolerance) and box.
  void ExpectTheFeaturesOrder(double iTolerance)
  {
    Made made;
    QorBody* folded = ShfTray::OutputBody(features.back(), QorShmViewFolded);
    QorBody* ordered = InTheFeaturesOrder(made);
    ASSERT_TRUE(folded && ordered);
    EXPECT_EQ(folded->GetNumberOfDomains(), 1);
    EXPECT_EQ(ordered->GetNumberOfDomains(), 1);
    EXPECT_NEAR(folded->GetVolume(), ordered->GetVolume(), iTolerance * ordered->GetVolume());
    ExpectBox(folded, ordered);
  }

  static void ExpectBox(QorBody* iBody, QorBody* iReference)
  {
    QorMathBox a, b;
    iBody->GetBoundingBox(a);
    iReference->GetBoundingBox(b);
    for (auto [x, y] : {std::pair{a.GetLow(), b.GetLow()}, std::pair{a.GetHigh(), b.GetHigh()}}) {
      EXPECT_NEAR(x.GetX(), y.GetX(), 1e-6);
      EXPECT_NEAR(x.GetY(), y.GetY(), 1e-6);
      EXPECT_NEAR(x.GetZ(), y.GetZ(), 1e-6);
    }
  }

  QorISpecObject_var shePart;
  std::vector<QorISpecObject_var> features;  // in the order made
};

TEST_F(ShfCornerTest, ClosedCornersAreWhatTheFeaturesOrderBuilds)
{
  for (int extremity : {0, 1, 2, 3, 4, 5}) {
    double flat = 0;
    for (bool bendAfterEachWall : {false, true}) {
      SCOPED_TRACE("extremity type " + std::to_string(extremity) +
                   (bendAfterEachWall ? ", each bend after its wall" : ", the walls first"));
      SetUp();
      MakeTray(extremity, bendAfterEachWall);
      ASSERT_EQ(Update(), "");
      ExpectTheFeaturesOrder(1e-7);
      QorBody* flattened = ShfTray::OutputBody(features.back(), QorShmViewFlat);
      ASSERT_TRUE(flattened);
      EXPECT_EQ(flattened->GetNumberOfDomains(), 1);
      if (bendAfterEachWall) {
        EXPECT_NEAR(flattened->GetVolume(), flat, 1e-9 * flat);
      } else {
        flat = flattened->GetVolume();
      }
      TearDown();
    }
  }
}

// Edits of the tray (a corner bend's radius, then the thickness): after each, its folded view, put together again
// from the pieces the edit changed, is the features' order again.
TEST_F(ShfCornerTest, AnEditedTrayIsWhatTheFeaturesOrderBuildsAgain)
{
  MakeTray(1, false);
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(ShfTray::OutputBody(features.back(), QorShmViewFolded));
  const struct {
    QorISpecObject_var feature;
    const char* parameter;
    double value;
  } edits[] = {{features[6], "BendRadius", 10}, {shePart, "Thickness", 2.5}};
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.parameter);
    ShfTray::StoredFree(edit.feature, edit.parameter, edit.value);
    ASSERT_EQ(Update(), "");
    // Built again, the zones' ends and the cuts at the corners agree to the kernel's tolerances, not closer;
    // a corner built otherwise differs by a solid of tens of cubic millimetres.
    ExpectTheFeaturesOrder(1e-6);
  }
}

// The tray with square reliefs as the former whole-part build made it (folded 73927.2047949 and flat
// 74906.708736 then, its thickness changed from 3.454 after the walls were sketched), saved and opened again:
// the same figures, folded and flat.
TEST_F(ShfCornerTest, ATraySavedWithClosedCornersOpensWithItsFigures)
{
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  MakeTray(1, false);
  ASSERT_EQ(Update(), "");
  const double expected[2] = {73927.2047949, 74906.708736};
  const QorMathBox boxes[2] = {QorMathBox(QorMathPoint(0, 0, 0), QorMathPoint(103.954, 100.8086, 77.12)),
                               QorMathBox(QorMathPoint(0, 0, 0), QorMathPoint(132.342235, 212.802235, 3.1086))};
  const auto expectFigures = [&](const QorISpecObject_var& iLast) {
    for (int view : {0, 1}) {
      SCOPED_TRACE(view ? "flat" : "folded");
      QorBody* body = ShfTray::OutputBody(iLast, view ? QorShmViewFlat : QorShmViewFolded);
      ASSERT_TRUE(body);
      EXPECT_NEAR(body->GetVolume(), expected[view], 1e-3);
      QorMathBox box;
      body->GetBoundingBox(box);
      EXPECT_NEAR(box.GetDx(), boxes[view].GetDx(), 1e-6);
      EXPECT_NEAR(box.GetDy(), boxes[view].GetDy(), 1e-6);
      EXPECT_NEAR(box.GetDz(), boxes[view].GetDz(), 1e-6);
    }
  };
  {
    SCOPED_TRACE("built");
    expectFigures(features.back());
  }
  const std::string path = tmp.File("corners.QorPart");
  const QorUnicodeString last = features.back()->GetName();
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  ASSERT_TRUE(doc);
  const QorISpecObject_var bend = FeatureNamed("Bend", last);
  ASSERT_TRUE(bend);
  SCOPED_TRACE("opened again");
  expectFigures(bend);
  ASSERT_EQ(Update(), "");
  expectFigures(bend);
}

// A tray saved by an earlier version whose bends put the part together otherwise: its stored results are not what
// this build makes of the same features (here the pieces of the last bend's folded view, one wall only, stored
// under the naming rule before the current one). It is built again as it opens, outside any step of the user's,
// and its open warning names the features made otherwise: opened, it shows the figures of this build; a bend's
// radius edited and undone gives them back.
TEST_F(ShfCornerTest, ATraySavedByAnEarlierVersionIsBuiltAgainAsItOpens)
{
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  MakeTray(1, false);
  ASSERT_EQ(Update(), "");
  const double built = ShfTray::OutputBody(features.back(), QorShmViewFolded)->GetVolume();
  ASSERT_NEAR(built, 73927.2047949, 1e-3);
  const QorUnicodeString last = features.back()->GetName();
  {
    // The pieces the last bend's folded view is put together from, one wall only.
    const QorISpecObject_var store = QorShfPiecesOf(ResultOut(Component(features.back(), 1), QorShmViewUnmergedFolded));
    QorBody* pieces = store ? QorMfGetResultBody(store) : nullptr;
    ASSERT_TRUE(pieces && pieces->GetNumberOfDomains() > 1);
    QorListValQorBaseUnknown_var bodies;
    bodies.Append(QorBaseUnknown_var(DomainBody(pieces, 1)));
    QorMfSetResultBodies(store, bodies);
  }
  const auto reopen = [&](const char* iName) {
    const std::string path = tmp.File(iName);
    QorDocumentServices::SaveAs(doc, path.c_str());
    QorSession::GetPtrSession()->CloseAll();
    features.clear();
    Bind(QorDocumentServices::Open(path.c_str()));
  };
  reopen("stored.QorPart");
  ASSERT_TRUE(doc);
  StoredUnderTheRuleBefore(cont);
  reopen("earlier.QorPart");
  ASSERT_TRUE(doc);
  // Built as it opened: nothing to undo, the document as read.
  EXPECT_EQ(QorUndoLog::CanUndo(), 0);
  EXPECT_FALSE(doc->IsModified());
  const QorISpecObject_var bend = FeatureNamed("Bend", last);
  ASSERT_TRUE(bend);
  const auto folded = [&] {
    QorBody* body = ShfTray::OutputBody(bend, QorShmViewFolded);
    return body ? body->GetVolume() : -1.;
  };
  EXPECT_NEAR(folded(), built, 1e-6 * built);
  QorInputError* warning = doc->GetOpenWarning();
  ASSERT_TRUE(warning);
  EXPECT_STREQ(warning->GetMsgId(), "MfPartBuiltAgain");
  ASSERT_EQ(warning->GetNLSParameters().size(), 2u);
  EXPECT_NE(warning->GetNLSParameters()[1].ToUtf8().find(last.ToUtf8()), std::string::npos)
      << warning->GetNLSParameters()[1].ToUtf8();
  warning->Flush();
  QorUndoLog::Begin();
  ShfTray::StoredFree(bend, "BendRadius", 10);
  ASSERT_EQ(Update(), "");
  QorUndoLog::End();
  EXPECT_GT(std::fabs(folded() - built), 1.);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  ASSERT_EQ(Update(), "");
  EXPECT_NEAR(folded(), built, 1e-6 * built);
  // Saved, it opens as this build made it, with nothing more to say.
  reopen("saved.QorPart");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetOpenWarning(), nullptr);
}

// The unmerged folded view of each bend of the tray is the view before it with the bend's two walls less its
// negative shapes and its zone added: no relief and no cut where bends meet, which the pieces the part is put
// together from hold alone. Replayed on the features' own results, feature by feature: each wall's solids and
// their volume, each zone's.
TEST_F(ShfCornerTest, EachBendsUnmergedFoldedViewIsTheViewBeforeWithItsWallsTrimmedAndItsZone)
{
  MakeTray(1, false);
  ASSERT_EQ(Update(), "");
  Made made;
  // Each feature's domains in the view as the replay makes them, in the order made.
  std::vector<std::pair<QorISpecObject_var, QorBody*>> expected;
  const auto find = [&](const QorISpecObject_var& iFeature) {
    return std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == iFeature; });
  };
  for (const QorISpecObject_var& feature : features) {
    QorBody* own = QorMfGetResultBody(Component(feature, 0));
    ASSERT_TRUE(own);
    const QorIBend_var bend(static_cast<QorBaseUnknown*>(Component(feature, 0)));
    if (!bend) {
      expected.emplace_back(feature, own);
      continue;
    }
    SCOPED_TRACE(feature->GetName().ToUtf8());
    QorISpecObject_var walls[2];
    bend->GetWall1(walls[0]);
    bend->GetWall2(walls[1]);
    for (int k : {0, 1}) {
      QorBody_var negative;
      bend->GetNegativeShape(k + 1, negative);
      const auto wall = find(walls[k]);
      ASSERT_NE(wall, expected.end());
      if (!negative || negative->GetNumberOfDomains() == 0) continue;
      QorDynCreateBoolean cut(own->GetGeoFactory(), QorBooleanSubtraction, wall->second, negative.Ptr());
      ASSERT_EQ(cut.Run(), 0);
      wall->second = made.Keep(cut.GetResult());
      ASSERT_TRUE(wall->second);
    }
    expected.emplace_back(feature, own);
    QorBody* view = ShfTray::OutputBody(feature, QorShmViewUnmergedFolded);
    ASSERT_TRUE(view);
    double total = 0;
    int solids = 0;
    for (const auto& [mark, body] : expected) {
      SCOPED_TRACE(mark->GetName().ToUtf8());
      double volume = 0;
      int domains = 0;
      for (int i = 1; i <= view->GetNumberOfDomains(); ++i)
        if (QorShmMapTools::GetFeature(cont, view->GetDomain(i)) == mark) {
          volume += made.Keep(DomainBody(view, i))->GetVolume();
          ++domains;
        }
      EXPECT_EQ(domains, body->GetNumberOfDomains());
      EXPECT_NEAR(volume, body->GetVolume(), 1e-7 * body->GetVolume());
      total += body->GetVolume();
      solids += body->GetNumberOfDomains();
    }
    EXPECT_EQ(view->GetNumberOfDomains(), solids);
    EXPECT_NEAR(view->GetVolume(), total, 1e-7 * total);
  }
}
