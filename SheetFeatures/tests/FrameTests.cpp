// The build frame on a feature of its own whose folded build runs a real union and then stops the way a
// build may stop: what is stored, what is left in the geometry, what is thrown and what the feature carries.
#include "ShfTestFixture.h"
#include "ShfPartGeometry.h"

#include "QorShfBuild.h"
#include "QorShfError.h"

#include "QorIShmComponent.h"
#include "QorIShmFactory.h"
#include "QorIShmFeature.h"
#include "QorShmObjDef.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <stdexcept>
#include <string>

namespace {
// Each value picks how the probe's Build ends once its union has run. The test sets it in gProbe
// before an update and the switch in Build reads it; only Stores keeps a result.
enum ProbeStop { Stores, FailsAfterRun, FailsWithItsResult, ThrowsOther, Relaunches, RaisesInputError };
// Build takes no arguments, so the test hands it the operands and the way to stop through this one
// global. The two bodies are made by the fixture, and build is filled in by Build itself.
struct ProbeScript {
  ProbeStop stop = Stores;
  QorBody* first = nullptr;
  QorBody* second = nullptr;
  QorShfFoldedBuild* build = nullptr;
};
ProbeScript gProbe;
}  // namespace

class ShfFrameProbe_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(ShfFrameProbe_FD)
public:
  int Build() override
  {
    // Set before anything can throw, so the test can ask this object for its held operator
    // whichever way the build stops.
    gProbe.build = this;
    Protected(__FILE__, [&](QorShfBuildContext& c) {
      c.OpenReport({{c.feature, MfKeyNone()}}, 0);
      // Hold hands the operator to the frame. Nothing in Build deletes it, and the test expects
      // HeldOperator to be null after every way out.
      auto* op = Hold(new QorDynCreateBoolean(c.factory, QorBooleanUnion, gProbe.first, gProbe.second, c.Journal()));
      if (op->Run() != 0) QOR_SHF_UPDATE_FAIL("Build of Probe Folded : Topological Problem In Union.");
      switch (gProbe.stop) {
        case Stores:
          Store(c, TakeResult(), 0, 2, FoldedResultOUT());
          QorShfBuildDone(c.feature);
          break;
        case FailsAfterRun:
          // No break follows because the macro leaves by throwing. The result was never taken
          // here, so it must go away together with the operator.
          QOR_SHF_UPDATE_FAIL("Build of Probe Folded : After The Run.");
        case FailsWithItsResult:
          // The returned body is dropped, so from here only the frame can remove it from the
          // geometry; the body count in the test depends on that.
          TakeResult();
          QOR_SHF_UPDATE_FAIL("Build of Probe Folded : With Its Result.");
        // An exception outside the platform's error classes: the frame has to discard the taken
        // body and still let this one out with its own text.
        case ThrowsOther:
          TakeResult();
          throw std::runtime_error("not a platform error");
        case Relaunches:
          (new QorMfErrRelaunchUpdate())->Throw(__FILE__, __LINE__);
        case RaisesInputError:
          QOR_RAISE(new QorShfError(0x20001, "ShfInp1", "QorShfErrorMsg"));
      }
    });
    return 0;
  }
};
// The quoted class name is the same one SetUp gives to CreateFeature for the folded component. The
// two have to stay equal for the update to reach this Build.
QOR_IMPLEMENT_CLASS(ShfFrameProbe_FD, QorShfFoldedBuild, QorKindDataExtension, "ShfFrameProbe_FD", "SheetFeaturesTests")
QOR_TIE(QorISpecObject, ShfFrameProbe_FD)

namespace {
class ShfFrameTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    // The base goes first because cont and part, used below, come from it.
    ShfPartTest::SetUp();
    QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(cont));
    auto def = [](const char* n, const char* p) { return QorShmObjDef(n, n, p, p); };
    ASSERT_EQ(modeler->CreateFeature(part, 0, def("ShfFrameProbe", "ShmRoot"), def("ShfFrameProbe_FD", "ShmSubRoot"),
                                     def("ShfFrameProbe_FP", "ShmSubRoot"), QorListValQorShmAttrMap(), probe),
              S_OK);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(probe))->Insert(QorISpecObject_var()), S_OK);
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(probe))->GetComponent(QorShmViewFolded, folded);
    ASSERT_TRUE(folded);
    factoryOfPart = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));
    ShfPartGeometry geometry(factoryOfPart);
    gProbe = ProbeScript();
    // Two cubes of side 10 that share the face at x = 10 without overlapping, so their union has a
    // volume of 1000 + 1000 = 2000.
    gProbe.first = geometry.Box(0, 0, 0, 10, 10, 10);
    gProbe.second = geometry.Box(10, 0, 0, 20, 10, 10);
  }
  void TearDown() override
  {
    // The global outlives the fixture, so its raw pointers are dropped here and not carried into
    // the next test.
    gProbe = ProbeScript();
    ShfPartTest::TearDown();
  }
  // Counts every body of the part's factory, the two operands included, so callers compare a count
  // taken before a run with one taken after it.
  int BodyCount()
  {
    QorListPtrQorBody bodies;
    factoryOfPart->GetBodies(bodies);
    return bodies.Size();
  }
  QorBody* Output()
  {
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // Gives "" when the feature is not in error. An error without an error object gives "error", so
  // that state is not mistaken for none.
  std::string Carried()
  {
    QorIUpdateError_var e(static_cast<QorBaseUnknown*>(probe));
    if (!e || !e->IsInError()) return "";
    return e->GetUpdateError() ? e->GetUpdateError()->GetDiagnostic().ToUtf8() : "error";
  }

  QorISpecObject_var probe, folded;
  QorGeoFactory* factoryOfPart = nullptr;
};
}  // namespace

// One feature goes through all the endings in turn. Stores has to stay last: the other cases
// expect no output at all, and a failing run after a stored result would still show that result.
TEST_F(ShfFrameTest, EveryWayOutLeavesNoOperatorAndNoBodyOfTheRun)
{
  struct Case {
    ProbeStop stop;
    const char* thrown;   // what leaves the build
    const char* carried;  // the feature's update error afterwards
    int stored;           // bodies the run leaves (its stored result)
  } cases[] = {
      {FailsAfterRun, "update: Build of Probe Folded : After The Run.", "Build of Probe Folded : After The Run.", 0},
      {FailsWithItsResult, "update: Build of Probe Folded : With Its Result.", "Build of Probe Folded : With Its Result.", 0},
      {ThrowsOther, "other: not a platform error", "", 0},
      // The relaunch request reaches the update engine, which runs the build again until it gives up.
      {Relaunches, "update: Update relaunched too many times.", "", 0},
      // Another platform error becomes an update error with the error's message.
      {RaisesInputError, "update: *", "*", 0},
      {Stores, "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thrown);
    gProbe.stop = c.stop;
    const int bodies = BodyCount();
    std::string thrown;
    // Marks the folded object as out of date so that Update runs the build again on each pass.
    folded->SetUpToDate(0);
    try {
      folded->Update(QorIDomain_var());
    } catch (QorMfErrRelaunchUpdate* e) {
      thrown = "relaunch";
      e->Flush();
    } catch (QorMfErrUpdate* e) {
      const std::string diagnostic = e->GetDiagnostic().ToUtf8();
      // The text of the converted error is not pinned: a non-empty one is reduced to "*", while an
      // empty one stays empty and fails the comparison.
      thrown = "update: " + (c.stop == RaisesInputError && !diagnostic.empty() ? std::string("*") : diagnostic);
      e->Flush();
    } catch (QorError* e) {
      thrown = std::string("platform: ") + e->GetMsgId();
      e->Flush();
    } catch (const std::exception& e) {
      thrown = std::string("other: ") + e.what();
    }
    EXPECT_EQ(thrown, c.thrown);
    const std::string carried = Carried();
    // The condition groups as (expected is "*" and carried is not empty), so "*" accepts any
    // message and the other cases compare the exact text.
    EXPECT_EQ(std::string(c.carried) == "*" && !carried.empty() ? "*" : carried, c.carried);
    ASSERT_TRUE(gProbe.build);
    EXPECT_EQ(gProbe.build->HeldOperator(), nullptr);
    EXPECT_EQ(BodyCount(), bodies + c.stored);
    if (c.stop == Stores) {
      ASSERT_TRUE(Output());
      EXPECT_NEAR(Output()->GetVolume(), 2000, 1e-6);
    } else {
      EXPECT_FALSE(Output());
    }
    // An error left on the feature would be read by Carried in the next pass, where "" may be
    // expected.
    if (QorIUpdateError_var e{static_cast<QorBaseUnknown*>(probe)}) e->UnsetUpdateError();
  }
  // After a stored result, a failing run keeps it.
  gProbe.stop = FailsWithItsResult;
  const int bodies = BodyCount();
  folded->SetUpToDate(0);
  EXPECT_EQ(RaisedKey([&] { folded->Update(QorIDomain_var()); }).empty(), false);
  // The count already includes the stored result: the new union's body is gone and the old one was
  // not removed.
  EXPECT_EQ(BodyCount(), bodies);
  ASSERT_TRUE(Output());
  EXPECT_NEAR(Output()->GetVolume(), 2000, 1e-6);
}

TEST_F(ShfFrameTest, FlatRunDiscardsWhatItDidNotKeep)
{
  const int bodies = BodyCount();
  QorBody* kept = nullptr;
  {
    QorShfFlatRun run(factoryOfPart);
    kept = run.NewBody();
    run.NewBody();
    QorTpkJournalList* journal = run.NewJournal();
    run.NewJournal();
    run.Keep(kept);
    // Two bodies and two journals were made and one body kept, which leaves 1 and 2 pending.
    EXPECT_EQ(run.PendingBodies(), 1);
    EXPECT_EQ(run.PendingJournals(), 2);
    run.Keep(journal);
    // Once kept, the journal is the caller's to delete. Deleting it without Keep would leave the
    // run holding a dead pointer.
    delete journal;
    EXPECT_EQ(run.PendingJournals(), 1);
  }
  // Read after the run's scope has closed: two bodies made, the one not kept removed by the
  // destructor, so one more than before.
  EXPECT_EQ(BodyCount(), bodies + 1);
  factoryOfPart->Remove(kept);

  // A failing step of a flat build: the error goes on the feature and out as an update error.
  QorISpecObject_var flat;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(probe))->GetComponent(QorShmViewFlat, flat);
  ASSERT_TRUE(flat);
  std::string thrown;
  try {
    QorShfFlatProtected(flat, __FILE__, [](QorShfBuildContext& c) {
      c.OpenReport({{c.feature, MfKeyNone()}}, 0);
      QOR_SHF_UPDATE_FAIL("Build of Probe Flat : Failed.");
    });
  } catch (QorMfErrUpdate* e) {
    thrown = e->GetDiagnostic().ToUtf8();
    e->Flush();
  }
  EXPECT_EQ(thrown, "Build of Probe Flat : Failed.");
  EXPECT_EQ(Carried(), "Build of Probe Flat : Failed.");
  // The step opened a report and failed without closing it, so the frame has to close it on the
  // way out.
  EXPECT_EQ(QorIMfProcReport_var(static_cast<QorBaseUnknown*>(flat))->IsProcReportOpen(), 0);
}
