// The stamp: its punch, die and scar on the feature, what it answers the unfolding, and its folded
// build pressing a point punch into a real wall.
#include "ShfTestFixture.h"
#include "QorShfBuild.h"
#include "QorShfPattern.h"
#include "ShfTray.h"
#include "QorShfPunchRules.h"
#include "QorShfStampTrace.h"
#include "QorIDftGenRequest.h"
#include "QorShfDefs.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmManageView.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIStamp.h"
#include "QorShmMapTools.h"

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorPrtTestSketches.h"
#include "QorTestSupport.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorIUnknownList.h"
#include "Kernbase/QorPathElement.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
class ShfStampTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  QorISpecObject_var Wall(double w, double h, double x0 = 0)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, 0, w, h, 0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // A 100 x 50 wall stamped at (30, 20) and a second wall of that size from x = 200, each built.
  void StampedWallAndALaterWall(QorISpecObject_var& oStamp, QorISpecObject_var& oLater)
  {
    QorISpecObject_var wall = Wall(100, 50);
    ASSERT_EQ(Update(), "");
    ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(wall, 1, 30, 20), oStamp), 1);
    ASSERT_EQ(Update(), "");
    oLater = Wall(100, 50, 200);
    ASSERT_EQ(Update(), "");
  }
  // A point punch positioned at (x, y) on the plane z.
  QorISpecObject_var PointPunch(double x, double y, double z)
  {
    QorISpecObject_var punch;
    factory->CreatePunch(part, punch);
    QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                    ->CreateSketch(QorMathPoint(0, 0, z), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    edit->CreatePoint(x, y);
    edit->CloseEdition(0);
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetType(1);
    p->AttachSketch(sketch);
    return punch;
  }
  static QorBody* FoldedOutput(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var folded, out;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))->GetComponent(QorShmViewFolded, folded);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The output body of a build component of the feature in a view (the folded component for view 0,
  // the flat-pattern one for the others).
  static QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView, bool iInput = false)
  {
    QorISpecObject_var component, result;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))
        ->GetComponent(iView == QorShmViewFolded ? QorShmViewFolded : QorShmViewFlat, component);
    QorIShmComponent_var c(static_cast<QorBaseUnknown*>(component));
    if (iInput) c->GetResultIN(iView, result);
    else c->GetResultOUT(iView, result);
    return result ? QorMfGetResultBody(result) : nullptr;
  }
  // The pieces the merged folded view is put together from after the feature, or before it (iInput):
  // QorShfPiecesOf its unmerged folded output, or input; the result holding them.
  static QorISpecObject_var PiecesAfter(const QorISpecObject_var& iFeature, bool iInput = false)
  {
    QorISpecObject_var component, result;
    if (QorIShmFeature_var sheetMetal{static_cast<QorBaseUnknown*>(iFeature)})
      sheetMetal->GetComponent(QorShmViewFlat, component);
    if (QorIShmComponent_var flat{static_cast<QorBaseUnknown*>(component)}) {
      if (iInput) flat->GetResultIN(QorShmViewUnmergedFolded, result);
      else flat->GetResultOUT(QorShmViewUnmergedFolded, result);
    } else if (QorIShmShapeFeatureBody_var results{static_cast<QorBaseUnknown*>(iFeature)}) {
      result = iInput ? results->GetResultIN(QorShmViewUnmergedFolded) : results->GetResultOUT(QorShmViewUnmergedFolded);
    }
    return QorShfPiecesOf(result);
  }
  // A punch of the type positioned at (x, y) on the top face of the wall (the face's own reference).
  QorISpecObject_var PunchOnTop(const QorISpecObject_var& iWall, int iType, double x, double y)
  {
    QorBody* plate = FoldedOutput(iWall);
    EXPECT_TRUE(plate);
    if (!plate) return QorISpecObject_var();
    QorMathBox box;
    plate->GetBoundingBox(box);
    QorListPtrQorCell faces;
    plate->GetAllCells(faces, 2);
    QorCell* top = nullptr;
    for (QorCell* face : faces) {
      QorMathBox fb;
      face->GetBoundingBox(fb);
      if (std::fabs(fb.GetLow().GetZ() - box.GetHigh().GetZ()) < 1e-9 && fb.GetHigh().GetX() > x && fb.GetLow().GetX() < x &&
          fb.GetHigh().GetY() > y && fb.GetLow().GetY() < y)
        top = face;
    }
    EXPECT_TRUE(top);
    QorISpecObject_var folded, out;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iWall))->GetComponent(QorShmViewFolded, folded);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    QorIBRepAccess_var access = QorBRepDecode(cont, top, out);
    EXPECT_TRUE(access);
    if (!access) return QorISpecObject_var();
    QorISpecObject_var reference = QorIFeaturize_var(access.Ptr())->Featurize(MfPermanentBody);
    QorISpecObject_var punch;
    factory->CreatePunch(part, punch);
    QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                    ->CreateSketch(QorMathPoint(0, 0, box.GetHigh().GetZ()), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), reference);
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    edit->CreatePoint(x, y);
    edit->CloseEdition(0);
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetType(iType);
    p->AttachSketch(sketch);
    return punch;
  }
  // A 3 x 2 rectangular pattern, 30 apart, of a round stamp at (20, 15) on a 100 x 60 wall (not updated).
  void GridOfStamps(QorISpecObject_var& oWall, QorISpecObject_var& oStamp, QorISpecObject_var& oPattern)
  {
    oWall = Wall(100, 60);
    ASSERT_EQ(Update(), "");
    ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(oWall, 1, 20, 15), oStamp), 1);
    ASSERT_EQ(Update(), "");
    ASSERT_EQ(factory->CreateRectangularPattern(part, oStamp, oPattern), 1);
    QorMfAttr(oPattern, "Nb1")->SetInteger(3, 0);
    QorMfAttr(oPattern, "Nb2")->SetInteger(2, 0);
    QorMfAttr(oPattern, "Step1")->SetDouble(30, 0);
    QorMfAttr(oPattern, "Step2")->SetDouble(30, 0);
  }
  static double Volume(QorBody* iBody) { return iBody ? iBody->GetVolume() : -1.0; }
  static int Faces(QorBody* iBody) { return iBody ? iBody->GetNumberOfCells(2) : -1; }
  QorISpecObject_var shePart;
};
}  // namespace

TEST_F(ShfStampTest, PunchDieAndScarOnTheStampAndItsAnswersToTheUnfolding)
{
  Wall(100, 100);
  QorISpecObject_var first = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, first, stampFeature), 1);
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(stamp);
  QorISpecObject_var held, scar;
  EXPECT_EQ(stamp->GetMatrix(held), 0);  // no die until one is set
  EXPECT_EQ(stamp->GetFoldedScar(scar), 1);
  EXPECT_TRUE(scar);
  QorISpecObject_var die(startUps->GetMatrixStartUp()->Instanciate("", cont, 0), QorAdopt);
  EXPECT_EQ(stamp->SetMatrix(die), 1);
  EXPECT_EQ(stamp->GetMatrix(held), 1);
  EXPECT_TRUE(held == die);
  // Setting the punch it holds keeps it; another one replaces and deletes it.
  EXPECT_EQ(stamp->SetPunch(first), 1);
  stamp->GetPunch(held);
  EXPECT_TRUE(held == first);
  const int members = MemberCount();
  QorISpecObject_var second = PointPunch(50, 50, 2);
  const int withSecond = MemberCount();
  EXPECT_GT(withSecond, members);
  EXPECT_EQ(stamp->SetPunch(second), 1);
  EXPECT_LT(MemberCount(), withSecond);
  QorIShmMapRequirements_var map(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(map);
  int type = -1;
  EXPECT_EQ(map->GetTransfoType(type), 1);
  EXPECT_EQ(type, 0);
  unsigned char linked = 1;
  EXPECT_EQ(map->IsALinkedFace(nullptr, stampFeature, linked), 0);
}

TEST_F(ShfStampTest, FoldedStampPressesThePunchIntoTheWallAndKeepsItsScar)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorBody* plate = FoldedOutput(wall);
  ASSERT_TRUE(plate);
  QorMathBox plateBox;
  plate->GetBoundingBox(plateBox);
  const double top = plateBox.GetHigh().GetZ();
  QorISpecObject_var punch = PointPunch(30, 20, top), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  ASSERT_EQ(Update(), "");
  QorBody* stamped = FoldedOutput(stampFeature);
  ASSERT_TRUE(stamped);
  EXPECT_EQ(stamped->Check(), 0);
  QorMathBox box;
  stamped->GetBoundingBox(box);
  // Pressed down from the top face by the punch's height (4); the formed sheet's underside one thickness
  // (2) further.
  EXPECT_NEAR(box.GetLow().GetZ(), top - 4.0 - 2.0, 1e-6);
  EXPECT_NEAR(box.GetDx(), 100, 1e-6);
  QorISpecObject_var scar;
  QorIStamp_var(static_cast<QorBaseUnknown*>(stampFeature))->GetFoldedScar(scar);
  QorBody* scarBody = QorMfGetResultBody(scar);
  ASSERT_TRUE(scarBody);
  QorMathBox scarBox;
  scarBody->GetBoundingBox(scarBox);
  EXPECT_NEAR(scarBox.GetCenter().GetX(), 30, 1e-6);
  EXPECT_NEAR(scarBox.GetCenter().GetY(), 20, 1e-6);
}

// The stamp feature builds and answers through its folded component; the three late types keep the
// platform's build record, one per feature.
TEST_F(ShfStampTest, StampBuildsAndAnswersThroughItsFoldedComponent)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var punch = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var folded, flat;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(stampFeature))->GetComponent(QorShmViewFolded, folded);
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(stampFeature))->GetComponent(QorShmViewFlat, flat);
  ASSERT_TRUE(folded);

  // The stamp answers its folded component's objects (the formed sheet); its body stays the stamped
  // part it shows, whose edges are the part's.
  std::unique_ptr<QorListValQorBaseUnknown_var> own(stampFeature->GetImplementationValue(""));
  std::unique_ptr<QorListValQorBaseUnknown_var> component(folded->GetImplementationValue(""));
  ASSERT_TRUE(own && component);
  ASSERT_GE(own->Size(), 1);
  ASSERT_EQ(component->Size(), own->Size());
  for (int i = 1; i <= own->Size(); ++i) EXPECT_TRUE((*own)[i] == (*component)[i]) << i;
  QorMathBox box;
  dynamic_cast<QorBody*>((*own)[1].Ptr())->GetBoundingBox(box);
  EXPECT_LT(box.GetDx(), 100);
  EXPECT_NEAR(box.GetCenter().GetX(), 30, 1e-6);
  EXPECT_EQ(QorMfGetResultBody(stampFeature), FoldedOutput(stampFeature));

  // Building the stamp brings its folded component up to date.
  folded->SetUpToDate(0);
  EXPECT_FALSE(folded->IsUpToDate(QorIDomain_var()));
  EXPECT_EQ(stampFeature->Build(), 0);
  EXPECT_TRUE(folded->IsUpToDate(QorIDomain_var()));
  EXPECT_TRUE(FoldedOutput(stampFeature));

  QorIPrtManageFeatBuild_var records[3] = {QorIPrtManageFeatBuild_var(static_cast<QorBaseUnknown*>(stampFeature)),
                                           QorIPrtManageFeatBuild_var(static_cast<QorBaseUnknown*>(folded)),
                                           QorIPrtManageFeatBuild_var(static_cast<QorBaseUnknown*>(flat))};
  for (const auto& r : records) ASSERT_TRUE(r);
  records[0]->SetMultiBody(1);
  records[0]->ReportIsNotNecessary();
  EXPECT_EQ(records[0]->GetMultiBody(), 1);
  EXPECT_EQ(records[0]->ReportNecessity(), 0);
  EXPECT_EQ(records[1]->GetMultiBody(), 0);
  EXPECT_EQ(records[2]->ReportNecessity(), 1);
  EXPECT_EQ(records[1]->BuildNecessity(), 0);
}

TEST_F(ShfStampTest, FoldedStampErrors)
{
  Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var punch = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  QorIStamp_var(static_cast<QorBaseUnknown*>(stampFeature))->SetPunch(QorISpecObject_var());
  EXPECT_EQ(Update(), "Build of Folded Stamp : No Punch defined.");
}

// A stamp's store of pieces goes with the part. Saved and opened again, it is read back as it was saved (the stamp
// is current: the first update builds nothing), and the folded part is put together from it; an edit of the stamp
// undone and redone brings each store back. Each time the folded part, with its names, is the one put together
// from the pieces before, and the unmerged folded view keeps the wall's volume.
TEST_F(ShfStampTest, TheStoreOfPiecesIsSavedOpenedUndoneAndRedoneWithThePart)
{
  QorISpecObject_var wall = Wall(100, 50), stampFeature;
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(wall, 1, 30, 20), stampFeature), 1);
  ASSERT_EQ(Update(), "");
  struct State {
    double folded = -1, pieces = -1, unmerged = -1;
    std::uint64_t names = 0;
  };
  auto measure = [&](const QorISpecObject_var& iStamp) {
    State s;
    QorISpecObject_var folded, out;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iStamp))->GetComponent(QorShmViewFolded, folded);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    if (QorBody* body = out ? QorMfGetResultBody(out) : nullptr) s.folded = Volume(body);
    s.names = ShfTray::NamesOf(out).digest;
    if (QorBody* body = QorMfGetResultBody(PiecesAfter(iStamp))) s.pieces = Volume(body);
    if (QorBody* body = Output(iStamp, QorShmViewUnmergedFolded)) s.unmerged = Volume(body);
    return s;
  };
  auto expectSame = [](const State& iGot, const State& iExpected, const char* iWhen) {
    SCOPED_TRACE(iWhen);
    EXPECT_NEAR(iGot.folded, iExpected.folded, 1e-9);
    EXPECT_NEAR(iGot.pieces, iExpected.folded, 1e-9);
    EXPECT_NEAR(iGot.unmerged, 10000, 1e-9);
    EXPECT_EQ(iGot.names, iExpected.names);
  };
  const State built = measure(stampFeature);
  EXPECT_GT(built.folded, 10000 + 1);
  expectSame(built, built, "built");

  TempDir dir;
  const QorISpecObject_var loaded = SaveAndReopen(dir.File("Stamped.QorPart"), "Stamp");
  ASSERT_TRUE(loaded);
  {
    // The store read back, its feature current, before the folded part is read (which would build it first).
    QorISpecObject_var flat, unmerged;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(loaded))->GetComponent(QorShmViewFlat, flat);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(flat))->GetResultOUT(QorShmViewUnmergedFolded, unmerged);
    const QorISpecObject_var store = QorShfPiecesOf(unmerged);
    ASSERT_TRUE(store && !(store == unmerged));
    ASSERT_TRUE(QorMfGetResultBody(store));
    EXPECT_NEAR(Volume(QorMfGetResultBody(store)), built.folded, 1e-9);
    EXPECT_TRUE(flat->IsUpToDate(QorIDomain_var()));
  }
  expectSame(measure(loaded), built, "opened");
  ASSERT_EQ(Update(), "");
  expectSame(measure(loaded), built, "opened and updated");

  QorISpecObject_var punch;
  QorIStamp_var(static_cast<QorBaseUnknown*>(loaded))->GetPunch(punch);
  QorIPunch_var values(static_cast<QorBaseUnknown*>(punch));
  ASSERT_TRUE(values);
  double height = 0;
  values->GetHeight(height);
  QorUndoLog::Commit();
  QorUndoLog::Begin();
  values->SetHeight(height + 1);
  ASSERT_EQ(Update(), "");
  QorUndoLog::End();
  const State edited = measure(loaded);
  EXPECT_GT(std::fabs(edited.folded - built.folded), 1);
  expectSame(edited, edited, "edited");
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  expectSame(measure(loaded), built, "undone");
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  expectSame(measure(loaded), edited, "redone");
}

// A stamped part saved by an earlier version whose stamp's unmerged folded view held the stamped form (here the
// stamped piece of the stamp's store, stored under the naming rule before the current one), a wall made after it:
// it is built again as it opens, and says so; the stamp's view is the wall with the trace cut, and the later wall's
// view holds it beside its own piece, as this build makes them.
TEST_F(ShfStampTest, AStampedPartSavedByAnEarlierVersionIsBuiltAgainAsItOpens)
{
  QorISpecObject_var stampFeature, later;
  ASSERT_NO_FATAL_FAILURE(StampedWallAndALaterWall(stampFeature, later));
  const double folded = FoldedOutput(later)->GetVolume();
  QorBody* stamped = QorMfGetResultBody(PiecesAfter(stampFeature));
  ASSERT_TRUE(stamped && stamped->GetNumberOfDomains() == 1);
  ASSERT_GT(stamped->GetVolume(), 10000 + 1);
  {
    // The stamp's view as the earlier version held it: the stamped form.
    QorISpecObject_var flat, unmerged;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(stampFeature))->GetComponent(QorShmViewFlat, flat);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(flat))->GetResultOUT(QorShmViewUnmergedFolded, unmerged);
    QorListValQorBaseUnknown_var bodies;
    bodies.Append(QorBaseUnknown_var(DomainBody(stamped, 1)));
    QorMfSetResultBodies(unmerged, bodies);
  }
  const QorUnicodeString stampName = stampFeature->GetName(), laterName = later->GetName();
  TempDir dir;
  ASSERT_TRUE(SaveAndReopen(dir.File("Stored.QorPart"), "Stamp"));
  StoredUnderTheRuleBefore(cont);
  const QorISpecObject_var loaded = SaveAndReopen(dir.File("Earlier.QorPart"), "Stamp");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(QorUndoLog::CanUndo(), 0);  // built as it opened: no step
  const QorISpecObject_var laterNow = FeatureNamed("Wall", laterName);
  ASSERT_TRUE(laterNow);
  QorBody* stampView = Output(loaded, QorShmViewUnmergedFolded);
  QorBody* view = Output(laterNow, QorShmViewUnmergedFolded);
  ASSERT_TRUE(stampView && view);
  EXPECT_NEAR(stampView->GetVolume(), 10000, 1e-6);
  EXPECT_NEAR(view->GetVolume(), 20000, 1e-6);
  ASSERT_TRUE(FoldedOutput(laterNow));
  EXPECT_NEAR(FoldedOutput(laterNow)->GetVolume(), folded, 1e-6 * folded);
  QorInputError* warning = doc->GetOpenWarning();
  ASSERT_TRUE(warning);
  EXPECT_STREQ(warning->GetMsgId(), "MfPartBuiltAgain");
  ASSERT_EQ(warning->GetNLSParameters().size(), 2u);
  EXPECT_NE(warning->GetNLSParameters()[1].ToUtf8().find(stampName.ToUtf8()), std::string::npos);
  warning->Flush();
}

// A wall made after a stamp holds in its unmerged folded view the stamp's view and its own prism: the stamped
// wall with the trace cut, not its stamped form, which stands with the other pieces in the wall's store, the
// folded part put together from them.
TEST_F(ShfStampTest, AWallAfterAStampHoldsTheStampsViewNotTheStampedForm)
{
  QorISpecObject_var stampFeature, later;
  ASSERT_NO_FATAL_FAILURE(StampedWallAndALaterWall(stampFeature, later));
  QorBody* stampView = Output(stampFeature, QorShmViewUnmergedFolded);
  QorBody* view = Output(later, QorShmViewUnmergedFolded);
  ASSERT_TRUE(stampView && view);
  EXPECT_NEAR(stampView->GetVolume(), 10000, 1e-6);
  EXPECT_NEAR(view->GetVolume(), 20000, 1e-6);
  ASSERT_EQ(view->GetNumberOfDomains(), stampView->GetNumberOfDomains() + 1);
  for (int d = 1; d <= stampView->GetNumberOfDomains(); ++d) {
    QorDomain *before = stampView->GetDomain(d), *after = view->GetDomain(d);
    ASSERT_EQ(after->GetNumberOfCells(), before->GetNumberOfCells());
    for (int c = 1; c <= before->GetNumberOfCells(); ++c) EXPECT_EQ(after->GetCell(c), before->GetCell(c));
  }
  QorBody* folded = FoldedOutput(later);
  QorBody* pieces = QorMfGetResultBody(PiecesAfter(later));
  ASSERT_TRUE(folded && pieces);
  EXPECT_GT(folded->GetVolume(), 20000 + 1);
  EXPECT_NEAR(pieces->GetVolume(), folded->GetVolume(), 1e-6 * folded->GetVolume());
}

TEST_F(ShfStampTest, FlatStampCutsTheScarOutlineIntoTheWallInEveryViewWhereTheWallLies)
{
  // The reference wall holds its stored transformation: the trace reaches views 3 and 1. A second wall
  // apart from it has none: a stamp on it leaves no trace there. View 2 is its input with the trace cut on
  // either wall. The volumes of these views never change: the stamped form is in none of them. The pieces
  // the folded part is put together from hold the stamped wall in place of the wall's piece, under the
  // wall's mark, beside the other piece: they gain what the folded part gains.
  QorISpecObject_var reference = Wall(100, 100), apart = Wall(100, 100, 200);
  ASSERT_EQ(Update(), "");
  struct Case {
    const char* name;
    QorISpecObject_var wall;
    int newFaces[3];
  } cases[] = {{"reference wall", reference, {1, 1, 1}}, {"wall without transformation", apart, {1, 0, 0}}};
  const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
  for (const Case& c : cases) {
    QorISpecObject_var stampFeature;
    ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(c.wall, 1, 30 + (c.wall == apart ? 200 : 0), 20), stampFeature), 1);
    ASSERT_EQ(Update(), "") << c.name;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", view " + std::to_string(views[i]));
      QorBody *before = Output(stampFeature, views[i], true), *after = Output(stampFeature, views[i]);
      ASSERT_TRUE(before && after);
      EXPECT_EQ(after->Check(), 0);
      EXPECT_NEAR(Volume(after), Volume(before), 1e-6);
      EXPECT_EQ(Faces(after), Faces(before) + c.newFaces[i]);
    }
    SCOPED_TRACE(std::string(c.name) + ", pieces");
    QorBody *before = QorMfGetResultBody(PiecesAfter(stampFeature, true)),
            *after = QorMfGetResultBody(PiecesAfter(stampFeature));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->Check(), 0);
    EXPECT_NEAR(Volume(after) - Volume(before),
                Volume(FoldedOutput(stampFeature)) - Volume(Output(stampFeature, QorShmViewFolded, true)), 1e-6);
    ASSERT_EQ(after->GetNumberOfDomains(), before->GetNumberOfDomains());
    const QorIContainer_var container(stampFeature->GetFeatContainer(), QorAdopt);
    int marked = 0;
    for (int d = 1; d <= after->GetNumberOfDomains(); ++d) {
      if (!(QorShmMapTools::GetFeature(container, after->GetDomain(d)) == c.wall)) continue;
      ++marked;
      QorMathBox box;
      after->GetDomain(d)->GetBoundingBox(box);
      EXPECT_NEAR(box.GetLow().GetZ(), -4.0, 1e-6);  // pressed 4 below the top (2), less the thickness
    }
    EXPECT_EQ(marked, 1);
  }
}

TEST_F(ShfStampTest, ExtrudedHoleCutsItsDevelopedHoleThroughEveryFlatView)
{
  struct Case {
    double length1, height, angle1, radius;
  } cases[] = {{20, 5, 45, 4.9999934}, {4, 4, 80, 1.2946872}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length1);
    TearDown();
    SetUp();
    QorISpecObject_var wall = Wall(100, 100);
    ASSERT_EQ(Update(), "");
    QorISpecObject_var punch = PunchOnTop(wall, 2, 50, 50), stampFeature;
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetLength1(c.length1);
    p->SetHeight(c.height);
    p->SetAngle1(c.angle1);
    ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
    ASSERT_EQ(Update(), "");
    const double lost = QorPI * c.radius * c.radius * 2.0;
    for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
      SCOPED_TRACE(view);
      QorBody *before = Output(stampFeature, view, true), *after = Output(stampFeature, view);
      ASSERT_TRUE(before && after);
      EXPECT_EQ(after->Check(), 0);
      EXPECT_NEAR(Volume(before) - Volume(after), lost, 1e-4);
    }
    // The pieces hold the extruded wall itself, as the folded part does.
    QorBody* pieces = QorMfGetResultBody(PiecesAfter(stampFeature));
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->Check(), 0);
    EXPECT_NEAR(Volume(pieces), Volume(FoldedOutput(stampFeature)), 1e-6);
  }
  // Defaults with A1 45: the developed radius 2 - 4 / tan 45 is negative. The punch refuses it first;
  // the flat-pattern build refuses any radius not above the resolution itself.
  TearDown();
  SetUp();
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var punch = PunchOnTop(wall, 2, 50, 50), stampFeature;
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetAngle1(45);
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  EXPECT_EQ(Update(), "Build of Folded Punch : Invalid parameters.");
  QorGeoFactory* geometry = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(geometry);
  for (double radius : {QorShfDevelopedHoleRadius(4, 4, 45), 0.0, geometry->GetResolution()}) {
    QorShfFlatRun run(geometry);
    QorShfFlatViews views;
    for (int i = 0; i < 3; ++i) views.body[i] = run.NewBody(), views.journal[i] = run.NewJournal();
    std::string text;
    try {
      QorShfCutDevelopedHole(run, cont, QorIShmMapRequirements_var(), radius, 2.0, QorMathPoint(50, 50, 2),
                             QorMathDirection(0, 0, -1), views);
    } catch (QorMfErrUpdate* e) {
      text = e->GetDiagnostic().ToUtf8();
      e->Release();
    }
    EXPECT_EQ(text, "Build of Flat Pattern Stamp : Invalid developed hole.") << radius;
  }
}

TEST_F(ShfStampTest, DefaultRectangularPatternOfAStampLeavesATraceOfEveryInstanceInTheFlat)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var stampFeature, pattern;
  ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(wall, 1, 30, 20), stampFeature), 1);
  ASSERT_EQ(factory->CreateRectangularPattern(part, stampFeature, pattern), 1);
  ASSERT_EQ(Update(), "");
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(pattern));
  ASSERT_TRUE(results);
  // Flat, two traces on the wall: two discs of one loop each on the top face, 20 apart along x.
  struct Case {
    QorShmViewKind view;
    QorISpecObject_var before;
    int traces;
  } cases[] = {{QorShmViewUnmergedFolded, wall, 2}, {QorShmViewUnmergedFlat, wall, 2}, {QorShmViewFlat, wall, 2}};
  // The pieces hold the wall's piece stamped at both places: the instance adds what the stamp added to the wall's.
  {
    QorBody* wallPiece = Output(wall, QorShmViewUnmergedFolded);
    QorBody* stamped = QorMfGetResultBody(PiecesAfter(stampFeature));
    QorBody* both = QorMfGetResultBody(PiecesAfter(pattern));
    ASSERT_TRUE(wallPiece && stamped && both);
    EXPECT_EQ(both->Check(), 0);
    EXPECT_EQ(both->GetNumberOfDomains(), 1);
    EXPECT_NEAR(Volume(both), 2 * Volume(stamped) - Volume(wallPiece), 1e-6);
    EXPECT_EQ(Faces(both), 2 * Faces(stamped) - Faces(wallPiece));
  }
  for (const Case& c : cases) {
    const QorShmViewKind view = c.view;
    SCOPED_TRACE(view);
    QorBody* plate = Output(c.before, view);
    QorBody* flat = QorMfGetResultBody(results->GetResultOUT(view));
    ASSERT_TRUE(plate && flat);
    EXPECT_EQ(flat->Check(), 0);
    EXPECT_NEAR(Volume(flat), Volume(plate), 1e-6);
    EXPECT_EQ(Faces(flat), Faces(plate) + c.traces);
    std::vector<double> centres;
    QorMathBox whole;
    flat->GetBoundingBox(whole);
    QorListPtrQorCell faces;
    flat->GetAllCells(faces, 2);
    for (QorCell* cell : faces) {
      QorMathBox box;
      cell->GetBoundingBox(box);
      if (static_cast<QorFace*>(cell)->GetNumberOfLoops() == 1 && box.GetDx() < 20 && box.GetDz() < 1e-6 &&
          std::fabs(box.GetLow().GetZ() - whole.GetHigh().GetZ()) < 1e-6)
        centres.push_back(box.GetCenter().GetX());
    }
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(std::fabs(centres[1] - centres[0]), 20.0, 1e-6);
  }
}

namespace {
// The faces, then the edges, of a result: each as its box (to a hundredth) and its identities, sorted, so
// that the digest does not depend on the order the cells come in.
ShfTray::Names NamesByPlace(const QorISpecObject_var& iResult)
{
  ShfTray::Names n;
  QorBody* body = iResult ? QorMfGetResultBody(iResult) : nullptr;
  QorBrpScope* scope = iResult ? QorMfFindScopeOf(iResult) : nullptr;
  if (!body) return n;
  for (int dim : {2, 1}) {
    QorListPtrQorCell cells;
    body->GetAllCells(cells, dim);
    (dim == 2 ? n.faces : n.edges) = cells.Size();
    std::vector<std::string> lines;
    for (QorCell* cell : cells) {
      QorMathBox box;
      cell->GetBoundingBox(box);
      char place[160];
      std::snprintf(place, sizeof place, "%c %.2f %.2f %.2f %.2f %.2f %.2f", dim == 2 ? 'F' : 'E', box.GetLow().GetX() + 0.0,
                    box.GetLow().GetY() + 0.0, box.GetLow().GetZ() + 0.0, box.GetHigh().GetX() + 0.0,
                    box.GetHigh().GetY() + 0.0, box.GetHigh().GetZ() + 0.0);
      std::string line = place;
      // A coordinate a moved cell's box puts a hair below zero is at zero to a hundredth.
      for (size_t at = line.find(" -0.00"); at != std::string::npos; at = line.find(" -0.00", at))
        line.erase(at + 1, 1);
      if (scope)
        for (const std::string& id : scope->GetIdentities(cell)) line += " " + id;
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) n.Add(line);
  }
  return n;
}
}  // namespace

// A 3 x 2 pattern of a round stamp on a plate: the folded result holds every instance, the formed shells
// of the instances are one body of six shells, and every view of the pattern holds the faces and edges, at
// their places and with their identities, that stamping the instances one by one gave (digest of the cells
// of that build sorted by place, the identities as the rule that ranks a key's cells by geometry spells
// them: the instances are applied at once, which orders the cells otherwise).
TEST_F(ShfStampTest, StampPatternNamesItsCellsAsStampingInstanceByInstanceDid)
{
  QorISpecObject_var wall, stampFeature, pattern;
  ASSERT_NO_FATAL_FAILURE(GridOfStamps(wall, stampFeature, pattern));
  ASSERT_EQ(Update(), "");
  const double plate = Volume(Output(wall, QorShmViewFolded)), once = Volume(Output(stampFeature, QorShmViewFolded)) - plate;
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(pattern));
  ASSERT_TRUE(results);
  EXPECT_NEAR(Volume(QorMfGetResultBody(results->GetResultOUT(QorShmViewFolded))), plate + 6 * once, 1e-3);
  const QorListValQorBaseUnknown_var formed = QorMfGetResultBodies(pattern);
  ASSERT_EQ(formed.Size(), 1);
  EXPECT_EQ(dynamic_cast<QorBody*>(formed[1].Ptr())->GetNumberOfDomains(), 5);
  // The formed shells, then the pattern's output in each view, the pieces the folded view is put together from
  // in place of the unmerged folded view (which is the plate with the traces, its volume).
  ShfTray::Names all;
  for (int v = -1; v <= 3; ++v) {
    const QorISpecObject_var out = v < 0 ? pattern : results->GetResultOUT(v);
    const ShfTray::Names n = NamesByPlace(v == QorShmViewUnmergedFolded ? QorShfPiecesOf(out) : out);
    all.Add(std::to_string(n.faces) + "/" + std::to_string(n.edges) + "/" + std::to_string(n.digest));
  }
  EXPECT_EQ(all.digest, 0x1eb43dd7bdf3c8e3ull) << std::hex << all.digest;
  QorBody* unmerged = QorMfGetResultBody(results->GetResultOUT(QorShmViewUnmergedFolded));
  ASSERT_TRUE(unmerged);
  EXPECT_NEAR(Volume(unmerged), plate, 1e-6);
}

// The 3 x 2 pattern above built with every instance stamped and with instances copied from their like (the
// default; along the plate's top edge and inside it): the same cells, places and identities in every view.
TEST_F(ShfStampTest, StampPatternCopiedInstancesAreNamedAsStampedOnes)
{
  QorISpecObject_var wall, stampFeature, pattern;
  ASSERT_NO_FATAL_FAILURE(GridOfStamps(wall, stampFeature, pattern));
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(pattern));
  ASSERT_TRUE(results);
  long copied[2] = {0, 0};
  std::uint64_t digests[2] = {0, 0};
  for (bool copying : {false, true}) {
    QorShfPattern::SetCopyingMovedInstances(copying);
    const long before = QorShfPattern::GetCopiedInstancesInProcess();
    // Built at another step, then at 30 again.
    for (double step : {31.0, 30.0}) {
      QorMfAttr(pattern, "Step1")->SetDouble(step, 0);
      ASSERT_EQ(Update(), "");
    }
    copied[copying] = QorShfPattern::GetCopiedInstancesInProcess() - before;
    ShfTray::Names all;
    for (int v = -1; v <= 3; ++v) {
      const ShfTray::Names n = NamesByPlace(v < 0 ? pattern : results->GetResultOUT(v));
      all.Add(std::to_string(n.faces) + "/" + std::to_string(n.edges) + "/" + std::to_string(n.digest));
    }
    digests[copying] = all.digest;
  }
  QorShfPattern::SetCopyingMovedInstances(true);
  EXPECT_EQ(digests[1], digests[0]);
  EXPECT_EQ(copied[0], 0);
  EXPECT_GT(copied[1], 0);
}

TEST_F(ShfStampTest, CopyPasteAndPropertiesFollowThePunchKind)
{
  Wall(100, 100);
  QorISpecObject_var punch = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  QorISpecObject_var sketch;
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->GetSketch(sketch);
  QorIMechanicalCCP_var ccp(static_cast<QorBaseUnknown*>(stampFeature));
  QorIShapeFeatureProperties_var properties(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(ccp && properties);
  // Copied unless a rib; the sketch is a favourite sketch only of the kinds drawn by a profile.
  struct Case {
    int type;
    int copied;
    int sketches;
  } cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 1}, {4, 1, 1}, {5, 1, 0}, {6, 1, 1}, {7, 0, 0}, {8, 1, 1}};
  for (const Case& c : cases) {
    QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetType(c.type);
    EXPECT_EQ(ccp->CanBeCopied(), c.copied) << c.type;
    EXPECT_EQ(properties->GiveMeYourFavoriteSketches().Size(), c.sketches) << c.type;
    EXPECT_EQ(properties->CanBePatterned(), 1);
  }
  QorListValQorISpecObject_var favourites = ccp->GiveMeYourFavoriteSpecifications();
  ASSERT_EQ(favourites.Size(), 1);
  EXPECT_TRUE(favourites[1] == sketch);
  EXPECT_EQ(ccp->CanBeDeleted(QorListValQorISpecObject_var()), 1);
  // The folded component is neither copied nor deleted.
  QorISpecObject_var folded;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(stampFeature))->GetComponent(QorShmViewFolded, folded);
  QorIMechanicalCCP_var foldedCcp(static_cast<QorBaseUnknown*>(folded));
  ASSERT_TRUE(foldedCcp);
  EXPECT_EQ(foldedCcp->CanBeCopied(), 0);
  EXPECT_EQ(foldedCcp->CanBeDeleted(QorListValQorISpecObject_var()), 0);
  // Pasted onto a plane only; anchored at the sketch's point, normal to its plane.
  QorISpecObject_var plane = QorIWsmFactory_var(static_cast<QorBaseUnknown*>(cont))
                                 ->CreatePlane(QorMathPoint(0, 0, 5), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  ASSERT_TRUE(plane);
  QorPathElement onPlane(static_cast<QorBaseUnknown*>(part)), onPart(static_cast<QorBaseUnknown*>(part));
  onPlane.AddChildElement(plane);
  EXPECT_EQ(ccp->IsElementValidForPaste(&onPlane), 1);
  EXPECT_EQ(ccp->IsElementValidForPaste(&onPart), 0);
  const QorMathPoint anchor = ccp->GetAnchorPoint();
  EXPECT_NEAR(anchor.GetX(), 30, 1e-9);
  EXPECT_NEAR(anchor.GetY(), 20, 1e-9);
  EXPECT_NEAR(anchor.GetZ(), 2, 1e-9);
  EXPECT_NEAR(ccp->GetReferenceNormal().GetZ(), 1, 1e-9);
  // The ancestry and the external view give the sketch; part design does not pattern a stamp itself.
  QorListValQorBaseUnknown_var ancestry = QorIAncestry_var(static_cast<QorBaseUnknown*>(stampFeature))->GetAncestry();
  ASSERT_EQ(ancestry.Size(), 1);
  EXPECT_EQ(ancestry[1].Ptr(), static_cast<QorBaseUnknown*>(sketch));
  QorListValQorISpecObject_var external, given;
  QorIExternalView_var view(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(view);
  view->GetExternalInputs(given, external);
  EXPECT_GE(external.Size(), 1);
  EXPECT_TRUE(external[1] == sketch);
  given.Append(sketch);
  QorListValQorISpecObject_var again;
  view->GetExternalInputs(given, again);
  EXPECT_EQ(again.Size(), external.Size() - 1);
  QorIPrtToPattern_var toPattern(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(toPattern);
  EXPECT_EQ(toPattern->IsPatternable(), 0);
  EXPECT_EQ(toPattern->IsPatternedWithBody(), 0);
}

TEST_F(ShfStampTest, AliasIsTheStoredOneElseTheNameWithTheKindsName)
{
  Wall(100, 100);
  QorISpecObject_var punch = PointPunch(30, 20, 2), stampFeature;
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetType(4);
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(alias);
  const std::string shown = stampFeature->GetDisplayName().ToUtf8();
  const std::string type = QorISpecObject_var(stampFeature->GetStartUp())->GetDisplayName().ToUtf8();
  const std::string kind = QorShfDefs::GetNLSPublicName(QorShfDefs::strSurfaceStamp).ToUtf8();
  ASSERT_NE(shown.find(type), std::string::npos);
  std::string expected = shown;
  expected.replace(shown.find(type), type.size(), kind);
  EXPECT_EQ(alias->GetAlias().ToUtf8(), expected);
  // Computed once: a later kind does not change it; a stored alias wins.
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetType(1);
  EXPECT_EQ(alias->GetAlias().ToUtf8(), expected);
  alias->SetAlias(QorUnicodeString("Dimple"));
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Dimple");
}

namespace {
// A drafting request asking for a list of kinds, its factory and the objects it makes.
class DftKinds : public QorIDftGenKinds {
  QOR_DECLARE_CLASS(DftKinds)
public:
  std::vector<std::wstring> kinds;
  HRESULT GetKindCount(int& oCount) override
  {
    oCount = int(kinds.size());
    return S_OK;
  }
  HRESULT GetKind(int iIndex, wchar_t** oKind) override
  {
    *oKind = new wchar_t[kinds[iIndex].size() + 1];
    std::wcscpy(*oKind, kinds[iIndex].c_str());
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(DftKinds, QorIDftGenKinds, QorKindClass, "QorNull", "SheetFeaturesTests")

class DftObject : public QorIDftGenObject {
  QOR_DECLARE_CLASS(DftObject)
public:
  ~DftObject() override { delete record; }
  HRESULT TakeRecord(QorDftGenRecord* iRecord) override
  {
    record = iRecord;
    return S_OK;
  }
  QorDftGenRecord* record = nullptr;
};
QOR_IMPLEMENT_CLASS(DftObject, QorIDftGenObject, QorKindClass, "QorNull", "SheetFeaturesTests")

class DftFactory : public QorIDftGenObjectFactory {
  QOR_DECLARE_CLASS(DftFactory)
public:
  HRESULT CreateGeneratedObject(const unsigned char iValue[16], IUnknown** oObject) override
  {
    EXPECT_EQ(iValue[0], 7);
    *oObject = new DftObject();
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(DftFactory, QorIDftGenObjectFactory, QorKindClass, "QorNull", "SheetFeaturesTests")

// The generation's answer and the generated objects' faces (null list: none).
HRESULT Generate(const QorISpecObject_var& iStamp, const std::vector<std::wstring>& iKinds, std::vector<QorGeometry*>& oFaces)
{
  QorIDftGenRequest_var request(static_cast<QorBaseUnknown*>(iStamp));
  EXPECT_TRUE(request);
  if (!request) return E_NOINTERFACE;
  auto* kinds = new DftKinds();
  kinds->kinds = iKinds;
  auto* factory = new DftFactory();
  unsigned char value[16] = {7};
  IUnknown* list = nullptr;
  const HRESULT rc = request->Generate(kinds, factory, value, &list);
  EXPECT_EQ(request->Reset(), E_NOTIMPL);
  if (QorIUnknownList_var objects{list}) {
    int count = 0;
    objects->Count(&count);
    for (int i = 0; i < count; ++i) {
      IUnknown* item = nullptr;
      objects->Item(i, &item);
      auto* object = dynamic_cast<DftObject*>(item);
      EXPECT_TRUE(object && object->record);
      if (object && object->record) {
        EXPECT_EQ(object->record->settings[0], 4);
        EXPECT_EQ(object->record->settings[1], 1);
        for (QorGeometry* g : object->record->GetGeometries()) oFaces.push_back(g);
      }
      if (item) item->Release();
    }
  }
  if (list) list->Release();
  kinds->Release();
  factory->Release();
  return rc;
}
}  // namespace

TEST_F(ShfStampTest, UnfoldedDraftingGetsTheFacesTheStampAddsToTheFlat)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var onFace;
  ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(wall, 1, 30, 20), onFace), 1);
  QorISpecObject_var onPlane;
  ASSERT_EQ(factory->CreateStamp(part, PointPunch(70, 70, 2), onPlane), 1);
  ASSERT_EQ(Update(), "");
  // The point stamp on the wall's face adds its trace's disc to the flat pattern.
  std::vector<QorGeometry*> faces;
  EXPECT_EQ(Generate(onFace, {L"Unfolded"}, faces), S_OK);
  ASSERT_EQ(faces.size(), 1u);
  auto* disc = dynamic_cast<QorFace*>(faces[0]);
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->GetNumberOfLoops(), 1);
  // Asked twice, generated twice; other kinds and a stamp on a plane give nothing.
  faces.clear();
  EXPECT_EQ(Generate(onFace, {L"Unfolded", L"Section", L"Unfolded"}, faces), S_OK);
  EXPECT_EQ(faces.size(), 2u);
  faces.clear();
  EXPECT_EQ(Generate(onFace, {L"Section"}, faces), E_FAIL);
  EXPECT_EQ(Generate(onPlane, {L"Unfolded"}, faces), E_FAIL);
  EXPECT_TRUE(faces.empty());
}

// What the user interface shows of a body follows the part's view: flattened, the part body stands for
// the flat pattern (the stamp's trace, no formed sheet), folded again for the stamped solid.
TEST_F(ShfStampTest, TheBodyShownIsTheFlatPatternWhileThePartIsFlattened)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, PunchOnTop(wall, 1, 30, 20), stampFeature), 1);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var body(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  auto shown = [&] { return QorMfGetResultBody(QorMMUIResultAccess::GetToolResultFeature(body)); };
  const double folded = Volume(shown());
  EXPECT_NEAR(folded, Volume(FoldedOutput(stampFeature)), 1e-9);
  EXPECT_GT(std::fabs(folded - 100 * 100 * 2), 1.0);
  QorIShmManageView_var view(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(view);
  ASSERT_EQ(view->SwapView(), 1);
  EXPECT_EQ(shown(), Output(stampFeature, QorShmViewFlat));
  EXPECT_NEAR(Volume(shown()), 100 * 100 * 2, 1e-6);
  ASSERT_EQ(view->SwapView(), 1);
  EXPECT_NEAR(Volume(shown()), folded, 1e-9);
}

// A side wall and its bend after a stamp (t 2, R 4; base 100 x 60, side wall 60 x 40 on x = 0, a point stamp
// of 239.6453439 mm3 at (30, 20) on the base's top: SheetDesignUI/tests/scripts/stampbeforewall.1.qor), and
// the same with the stamp patterned once more 40 along x before the side wall: the stamp's (the pattern's)
// folded output and every merged view after it are put together from the pieces, no feature reads the folded
// part before it, and the part is the stamped one (one stamp more with the pattern; the flat pattern holds
// traces only). The flat-pattern build takes the pieces its folded build kept, or stamps them again when
// nothing is kept: the same part and the same names either way.
TEST_F(ShfStampTest, WallsAndBendsAfterAStampOrItsPatternPutThePartTogetherFromThePieces)
{
  const double stamp = 239.6453439;
  for (const bool patterned : {false, true}) {
    SCOPED_TRACE(patterned ? "patterned" : "one stamp");
    const double stamps = patterned ? 2 : 1;
    struct Run {
      bool keeping;
      ShfTray::Names names[2];
    } runs[] = {{true, {}}, {false, {}}};
    for (Run& run : runs) {
      SCOPED_TRACE(run.keeping ? "kept" : "stamped again");
      TearDown();
      QorGeoFactory::SetKeeping(run.keeping);
      struct KeepingAgain {
        ~KeepingAgain() { QorGeoFactory::SetKeeping(true); }
      } again;
      SetUp();
      ShfTray::StoredFree(shePart, "Thickness", 2);
      ShfTray::StoredFree(shePart, "BendRadius", 4);
      QorISpecObject_var base = Wall(100, 60), stampFeature, pattern, side, bend;
      ASSERT_EQ(Update(), "");
      // The point stamp the stamp command makes: H 8, R1 2, R2 2, A 80, D 8.
      QorISpecObject_var punch = PunchOnTop(base, 1, 30, 20);
      QorIPunch_var values(static_cast<QorBaseUnknown*>(punch));
      ASSERT_TRUE(values);
      values->SetHeight(8);
      values->SetRadius1(2);
      values->SetRadius2(2);
      values->SetAngle1(80);
      values->SetLength1(8);
      ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
      ASSERT_EQ(Update(), "");
      QorISpecObject_var last = stampFeature;
      if (patterned) {
        ASSERT_EQ(factory->CreateRectangularPattern(part, stampFeature, pattern), 1);
        QorMfAttr(pattern, "Nb1")->SetInteger(2, 0);
        QorMfAttr(pattern, "Nb2")->SetInteger(1, 0);
        QorMfAttr(pattern, "Step1")->SetDouble(40, 0);
        ASSERT_EQ(Update(), "");
        last = pattern;
      }
      QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(last));
      ASSERT_TRUE(results);
      EXPECT_TRUE(QorMfIsMadeWhenRead(results->GetResultOUT(QorShmViewFolded)));
      EXPECT_NEAR(Volume(QorMfGetResultBody(results->GetResultOUT(QorShmViewFolded))), 12000 + stamps * stamp, 1e-6);
      ASSERT_EQ(factory->CreateWall(part, ShfTray::Rectangle(cont, QorMathPoint(0, 0, 0), QorMathJ, QorMathK, 60, 40), side, 0), 1);
      ASSERT_EQ(Update(), "");
      EXPECT_NEAR(Volume(FoldedOutput(side)), 16799.6453439 + (stamps - 1) * stamp, 1e-6);
      factory->CreateBend(part, bend, 0);
      QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
      ASSERT_TRUE(data);
      data->SetWall1(base);
      data->SetWall2(side);
      data->ComputeOrientations();
      ASSERT_EQ(Update(), "");
      for (const QorISpecObject_var& feature : {side, bend})
        EXPECT_TRUE(QorMfIsMadeWhenRead(ShfTray::Output(feature, QorShmViewFolded))) << feature->GetName().ToUtf8();
      EXPECT_TRUE(QorMfIsMadeWhenRead(results->GetResultOUT(QorShmViewFolded)));
      QorBody* folded = FoldedOutput(bend);
      ASSERT_TRUE(folded);
      EXPECT_EQ(folded->Check(), 0);
      EXPECT_NEAR(Volume(folded), 16542.1231399 + (stamps - 1) * stamp, 1e-6);
      QorMathBox box;
      folded->GetBoundingBox(box);
      EXPECT_NEAR(box.GetDx(), 100, 1e-6);
      EXPECT_NEAR(box.GetDy(), 60, 1e-6);
      EXPECT_NEAR(box.GetDz(), 48, 1e-6);
      EXPECT_NEAR(Volume(Output(bend, QorShmViewFlat)), 16264.9728338, 1e-6);
      run.names[0] = ShfTray::NamesOf(PiecesAfter(last));
      run.names[1] = ShfTray::NamesOf(ShfTray::Output(bend, QorShmViewFolded));
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_GT(runs[0].names[i].faces, 0) << i;
      EXPECT_EQ(runs[1].names[i].faces, runs[0].names[i].faces) << i;
      EXPECT_EQ(runs[1].names[i].edges, runs[0].names[i].edges) << i;
      EXPECT_EQ(runs[1].names[i].digest, runs[0].names[i].digest) << i;
    }
  }
}

// A bend between a stamped wall and another holds in its unmerged folded view the stamped wall as the view before
// it held it (its trace cut) trimmed as the bend trims the wall, not the stamped form: the view weighs what the
// same part without the stamp holds there, the stamped wall's piece in it has that part's box and, besides its
// faces, the trace's faces inside the outline, which are the very cells of the view before; its other faces bear
// the names of their counterparts among the pieces (the store), every face of the view is named. The store keeps
// the stamped form, the folded part put together from it. A pattern of two stamps likewise; with the bend radius
// changed and set back, the view follows. A cut-out through the stamped wall away from the stamps, and a pattern
// of it, hold likewise the traced wall with the hole(s) cut, their stores the stamped form cut.
TEST_F(ShfStampTest, ABendOnAStampedWallHoldsTheTracedWallTrimmedNotTheStampedForm)
{
  struct Figures {
    double view = -1, radius6 = -1, radiusBack = -1, store = -1, folded = -1;
    QorMathBox wallBox;
    int wallFaces = -1, inside = -1, insideShared = -1, unnamed = -1, namedOtherwise = -1;
  };
  // What follows the stamps: a bend to a side wall, or a cut-out and its pattern (measured after each).
  enum class After { bend, cutOut };
  auto build = [&](int iStamps, After iAfter) {
    std::vector<Figures> all;
    TearDown();
    SetUp();
    ShfTray::StoredFree(shePart, "Thickness", 2);
    ShfTray::StoredFree(shePart, "BendRadius", 4);
    QorISpecObject_var base = Wall(100, 60), last = base;
    EXPECT_EQ(Update(), "");
    if (iStamps > 0) {
      // The point stamp the stamp command makes: H 8, R1 2, R2 2, A 80, D 8.
      QorISpecObject_var punch = PunchOnTop(base, 1, 30, 20), stampFeature;
      QorIPunch_var values(static_cast<QorBaseUnknown*>(punch));
      EXPECT_TRUE(values);
      if (!values) return all;
      values->SetHeight(8);
      values->SetRadius1(2);
      values->SetRadius2(2);
      values->SetAngle1(80);
      values->SetLength1(8);
      EXPECT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
      EXPECT_EQ(Update(), "");
      last = stampFeature;
    }
    if (iStamps > 1) {
      QorISpecObject_var pattern;
      EXPECT_EQ(factory->CreateRectangularPattern(part, last, pattern), 1);
      QorMfAttr(pattern, "Nb1")->SetInteger(iStamps, 0);
      QorMfAttr(pattern, "Nb2")->SetInteger(1, 0);
      QorMfAttr(pattern, "Step1")->SetDouble(40, 0);
      EXPECT_EQ(Update(), "");
      last = pattern;
    }
    // A feature's output in a view: its components', else its own (a cut-out's, a pattern's).
    const auto out = [](const QorISpecObject_var& iFeature, QorShmViewKind iView) {
      QorISpecObject_var o = ShfTray::Output(iFeature, iView);
      if (!o) QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iFeature))->GetExistingResultOUT(iView, o);
      return o;
    };
    const QorIContainer_var container(base->GetFeatContainer(), QorAdopt);
    // The figures of the feature's unmerged folded view, the view before it being the previous feature's.
    auto measure = [&](const QorISpecObject_var& iFeature, const QorISpecObject_var& iPrevious) {
      Figures f;
      const QorISpecObject_var viewResult = out(iFeature, QorShmViewUnmergedFolded), store = PiecesAfter(iFeature);
      QorBody* view = QorMfGetResultBody(viewResult);
      QorBody* before = nullptr;
      if (QorIShmShapeFeatureBody_var results{static_cast<QorBaseUnknown*>(iPrevious)})
        before = QorMfGetResultBody(results->GetResultOUT(QorShmViewUnmergedFolded));
      else
        before = Output(iPrevious, QorShmViewUnmergedFolded);
      // The store: a result of its own (a bend's), else the output's side result (a cut-out's, a pattern's).
      const QorBody_var stored = QorShfPiecesBody(store);
      QorBrpScope *scope = QorMfFindScopeOf(viewResult),
                  *storeScope = QorMfGetSideResultBodies(store).Size() > 0 ? QorMfFindSideScopeOf(store)
                                                                           : QorMfFindScopeOf(store);
      EXPECT_TRUE(view && before && scope && stored && storeScope);
      if (!view || !before || !scope || !stored || !storeScope) return f;
      f.view = Volume(view);
      // The faces of the stamped wall's piece in a body (its lumps' volumes' shells), and its box.
      auto wallFaces = [&](QorBody* iBody, QorMathBox* oBox) {
        std::vector<QorCell*> faces;
        for (int d = 1; d <= iBody->GetNumberOfDomains(); ++d) {
          QorDomain* domain = iBody->GetDomain(d);
          if (!(QorShmMapTools::GetFeature(container, domain) == base)) continue;
          if (oBox) {
            QorMathBox box;
            domain->GetBoundingBox(box);
            oBox->Add(box);
          }
          for (int v = 1; v <= domain->GetNumberOfCells(); ++v)
            for (int s = 1; s <= domain->GetCell(v)->GetNumberOfBoundingDomains(); ++s) {
              QorDomain* shell = domain->GetCell(v)->GetBoundingDomain(s);
              for (int c = 1; c <= shell->GetNumberOfCells(); ++c) faces.push_back(shell->GetCell(c));
            }
        }
        return faces;
      };
      const std::vector<QorCell*> faces = wallFaces(view, &f.wallBox), facesBefore = wallFaces(before, nullptr),
                                  storeFaces = wallFaces(stored.Ptr(), nullptr);
      f.wallFaces = int(faces.size());
      auto has = [](const std::vector<QorCell*>& iFaces, QorCell* iFace) {
        return std::find(iFaces.begin(), iFaces.end(), iFace) != iFaces.end();
      };
      // The trace's faces inside the outline: the small flat ones (not a hole's sides).
      f.inside = f.insideShared = 0;
      for (QorCell* face : facesBefore) {
        QorMathBox box;
        face->GetBoundingBox(box);
        if (std::max(box.GetDx(), box.GetDy()) > 30 || box.GetDz() > 1e-6) continue;
        ++f.inside;
        f.insideShared += has(faces, face) ? 1 : 0;
      }
      f.namedOtherwise = 0;
      for (QorCell* face : faces) {
        if (has(facesBefore, face)) continue;
        QorMathBox box;
        face->GetBoundingBox(box);
        const bool counterpart = std::any_of(storeFaces.begin(), storeFaces.end(), [&](QorCell* iStored) {
          QorMathBox other;
          iStored->GetBoundingBox(other);
          return other.Contains(box.GetLow(), 1e-6) && other.Contains(box.GetHigh(), 1e-6) &&
                 box.Contains(other.GetLow(), 1e-6) && box.Contains(other.GetHigh(), 1e-6) &&
                 storeScope->GetIdentities(iStored) == scope->GetIdentities(face);
        });
        f.namedOtherwise += counterpart ? 0 : 1;
      }
      QorListPtrQorCell cells;
      view->GetAllCells(cells, 2);
      f.unnamed = 0;
      for (QorCell* face : cells) f.unnamed += scope->IdentitiesOf(face).empty() ? 1 : 0;
      f.store = Volume(stored.Ptr());
      f.folded = Volume(QorMfGetResultBody(out(iFeature, QorShmViewFolded)));
      return f;
    };
    if (iAfter == After::cutOut) {
      // The cut-out, 10 x 10 through the base far from the stamps; its pattern, one hole more 20 along x.
      QorISpecObject_var profile = ShfRectangleSketch(cont, QorMathPoint(10, 40, 0), QorMathI, QorMathJ, 10, 10);
      EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(profile))->Insert(QorISpecObject_var()), S_OK);
      QorISpecObject_var cutOut, pattern;
      EXPECT_EQ(factory->CreatePocket(part, profile, cutOut, 0), 1);
      EXPECT_EQ(Update(), "");
      EXPECT_EQ(factory->CreateRectangularPattern(part, cutOut, pattern), 1);
      QorMfAttr(pattern, "Nb1")->SetInteger(2, 0);
      QorMfAttr(pattern, "Nb2")->SetInteger(1, 0);
      QorMfAttr(pattern, "Step1")->SetDouble(20, 0);
      EXPECT_EQ(Update(), "");
      all.push_back(measure(cutOut, last));
      all.push_back(measure(pattern, cutOut));
      return all;
    }
    QorISpecObject_var side, bend;
    EXPECT_EQ(factory->CreateWall(part, ShfTray::Rectangle(cont, QorMathPoint(0, 0, 0), QorMathJ, QorMathK, 60, 40), side, 0), 1);
    EXPECT_EQ(Update(), "");
    factory->CreateBend(part, bend, 0);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    EXPECT_TRUE(data);
    if (!data) return all;
    data->SetWall1(base);
    data->SetWall2(side);
    data->ComputeOrientations();
    EXPECT_EQ(Update(), "");
    // The view before the bend: the stamp's, the pattern's (a feature of no build component), the wall's.
    Figures f = measure(bend, last);
    ShfTray::StoredFree(shePart, "BendRadius", 6);
    EXPECT_EQ(Update(), "");
    f.radius6 = Volume(Output(bend, QorShmViewUnmergedFolded));
    ShfTray::StoredFree(shePart, "BendRadius", 4);
    EXPECT_EQ(Update(), "");
    f.radiusBack = Volume(Output(bend, QorShmViewUnmergedFolded));
    all.push_back(f);
    return all;
  };
  const double stamp = 239.6453439;
  struct Case {
    const char* name;
    After after;
    std::vector<double> folded;  // the merged folded part after each feature measured, with one stamp
  } cases[] = {{"bend", After::bend, {16542.1231399}}, {"cut-out and its pattern", After::cutOut, {12039.6453439, 11839.6453439}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Figures> plain = build(0, c.after);
    ASSERT_EQ(plain.size(), c.folded.size());
    for (const Figures& p : plain) {
      EXPECT_EQ(p.unnamed, 0);
      EXPECT_EQ(p.namedOtherwise, 0);
      if (c.after == After::bend) {
        EXPECT_NEAR(p.radiusBack, p.view, 1e-6);
      }
    }
    for (const int stamps : {1, 2}) {
      SCOPED_TRACE(std::to_string(stamps) + " stamp(s)");
      const std::vector<Figures> all = build(stamps, c.after);
      ASSERT_EQ(all.size(), plain.size());
      for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE("feature " + std::to_string(i));
        const Figures &f = all[i], &p = plain[i];
        EXPECT_NEAR(f.view, p.view, 1e-6);
        if (c.after == After::bend) {
          EXPECT_NEAR(f.radius6, p.radius6, 1e-6);
          EXPECT_NEAR(f.radiusBack, p.view, 1e-6);
        }
        EXPECT_NEAR(f.wallBox.GetLow().GetZ(), p.wallBox.GetLow().GetZ(), 1e-9);
        EXPECT_NEAR(f.wallBox.GetLow().GetX(), p.wallBox.GetLow().GetX(), 1e-9);
        EXPECT_NEAR(f.wallBox.GetHigh().GetX(), p.wallBox.GetHigh().GetX(), 1e-9);
        EXPECT_NEAR(f.wallBox.GetHigh().GetZ(), p.wallBox.GetHigh().GetZ(), 1e-9);
        EXPECT_EQ(f.inside, p.inside + stamps);
        EXPECT_EQ(f.insideShared, p.insideShared + stamps);
        EXPECT_EQ(f.wallFaces, p.wallFaces + stamps);
        EXPECT_EQ(f.namedOtherwise, 0);
        EXPECT_EQ(f.unnamed, 0);
        EXPECT_NEAR(f.store, f.folded, 1e-6 * f.folded);
        EXPECT_NEAR(f.folded, c.folded[i] + (stamps - 1) * stamp, 1e-6);
      }
    }
  }
}
