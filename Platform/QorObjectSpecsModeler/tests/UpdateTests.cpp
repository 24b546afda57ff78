// The update engine: order, up-to-date state, cycles, relaunches and update errors.
#include "SpecTestSupport.h"

#include <functional>
#include <set>

static std::vector<std::string> gBuilds;
static long gUpdates = 0;
static int gRelaunchesLeft = 0;
static bool gFail = false;

// The build of the test types: records its name; may ask for a relaunch or fail.
class QorESpmTestStep : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorESpmTestStep)
public:
  int Update(const QorIDomain_var& iDomain) override
  {
    ++gUpdates;
    return QorSpecObjectExt::Update(iDomain);
  }
  int Build() override
  {
    std::string n = GetName().ToUtf8();
    gBuilds.push_back(n);
    if (n.rfind("Relaunch", 0) == 0 && gRelaunchesLeft != 0) {
      if (gRelaunchesLeft > 0) --gRelaunchesLeft;
      (new QorMfErrRelaunchUpdate())->Throw(__FILE__, __LINE__);
    }
    if (gFail && n.rfind("Fail", 0) == 0) {
      auto* e = new QorMfErrUpdate();
      e->SetDiagnostic(1, "The wall cannot be built.");
      e->Throw(__FILE__, __LINE__);
    }
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorESpmTestStep, QorSpecObjectExt, QorKindDataExtension, "SpmStep", "QorSpmTests")
QOR_TIE(QorISpecObject, QorESpmTestStep)

class UpdateTest : public SpecTest {
protected:
  void SetUp() override
  {
    SpecTest::SetUp();
    NewPart(c);
    step = StartUp(c, "SpmStep");
    Add(step, "ResultIN", tk_specobject, QorAttrIn);
    Add(step, "ResultOUT", tk_specobject, QorAttrOut);
    Add(step, "Angle", tk_double);
    Add(step, "Back", tk_specobject);  // a back-reference (quality 0): not a dependency
    gBuilds.clear();
    gRelaunchesLeft = 0;
    gFail = false;
  }
  // A chain: each feature's input is linked to the output of the one before.
  std::vector<QorISpecObject_var> Chain(const std::vector<std::string>& names)
  {
    std::vector<QorISpecObject_var> r;
    for (auto& n : names) {
      QorISpecObject_var f = New(step, c, n.c_str());
      QorISpecObject_var result = New(step, c, (n + "_Result").c_str());
      Attr(f, "ResultOUT")->SetSpecObject(result, 0, 0, 0);
      if (!r.empty()) {
        Attr(f, "ResultIN")->Link(Attr(r.back(), "ResultOUT"), 0);
        Attr(r.back(), "Back")->SetSpecObject(f, 0, 0, 0);
      }
      r.push_back(f);
    }
    gBuilds.clear();
    return r;
  }
  static int UpToDate(const QorISpecObject_var& f) { return f->IsUpToDate(QorIDomain_var()); }
  QorIContainer_var c;
  QorISpecObject_var step;
};

TEST_F(UpdateTest, AChainUpdatesInOrderAndAChangeUpstreamOutdatesExactlyWhatFollows)
{
  auto ch = Chain({"A", "B", "C", "D"});
  for (auto& f : ch) EXPECT_EQ(UpToDate(f), 0);
  EXPECT_EQ(ch[3]->Update(QorIDomain_var()), 0);
  // Each feature after what it reads (the result features have their trivial build too).
  std::vector<std::string> features;
  for (auto& b : gBuilds)
    if (b.find('_') == std::string::npos) features.push_back(b);
  EXPECT_EQ(features, (std::vector<std::string>{"A", "B", "C", "D"}));
  for (auto& f : ch) EXPECT_EQ(UpToDate(f), 1);

  gBuilds.clear();
  EXPECT_EQ(ch[3]->Update(QorIDomain_var()), 0);
  EXPECT_TRUE(gBuilds.empty());

  Attr(ch[1], "Angle")->SetDouble(90.0, 0);
  EXPECT_EQ(UpToDate(ch[0]), 1);
  EXPECT_EQ(UpToDate(ch[1]), 0);
  EXPECT_EQ(UpToDate(ch[2]), 0);
  EXPECT_EQ(UpToDate(ch[3]), 0);
  ch[3]->Update(QorIDomain_var());
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"B", "C", "D"}));

  // Forcing a feature out of date rebuilds it and what follows.
  gBuilds.clear();
  ch[2]->SetUpToDate(0);
  EXPECT_EQ(UpToDate(ch[1]), 1);
  EXPECT_EQ(UpToDate(ch[3]), 0);
  QorListValQorISpecObject_var batch;
  batch.Append(ch[3]);
  batch.Append(ch[2]);
  QorSpecObjectBatchUpdate(batch, QorIDomain_var());
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"C", "D"}));
}

TEST_F(UpdateTest, AnUpToDateAnswerKeptWhileOtherFeaturesBuildIsDroppedByAnyChangeUpstream)
{
  auto ch = Chain({"A", "B", "C"});
  auto other = Chain({"X"});
  ch[2]->Update(QorIDomain_var());
  ASSERT_EQ(UpToDate(ch[2]), 1);
  // Builds elsewhere move the clock: the chain is still up to date, and nothing of it builds again.
  other[0]->Update(QorIDomain_var());
  EXPECT_EQ(UpToDate(ch[2]), 1);
  // A feature marked built from outside the engine outdates what follows it.
  ch[0]->SetUpToDate(1);
  EXPECT_EQ(UpToDate(ch[0]), 1);
  EXPECT_EQ(UpToDate(ch[1]), 0);
  EXPECT_EQ(UpToDate(ch[2]), 0);
  gBuilds.clear();
  ch[2]->Update(QorIDomain_var());
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(UpToDate(ch[2]), 1);
  // A value changed upstream after the answer was kept.
  other[0]->SetUpToDate(0);
  other[0]->Update(QorIDomain_var());
  Attr(ch[0], "Angle")->SetDouble(30.0, 0);
  EXPECT_EQ(UpToDate(ch[2]), 0);
}

TEST_F(UpdateTest, ComponentsReadingTheFeaturesResultsBuildFirstAndCyclesAreRefused)
{
  // A folded component whose input ends on the previous feature's output; the flat-pattern component
  // reads the folded output: folded builds before flat pattern.
  auto ch = Chain({"Prev"});
  QorISpecObject_var feature = New(step, c, "Wall");
  Add(feature, "FD", tk_component, QorAttrIn);
  Add(feature, "FP", tk_component, QorAttrIn);
  QorISpecObject_var fp = New(step, c, "WallFP"), fd = New(step, c, "WallFD");
  Attr(feature, "FP")->SetSpecObject(fp, 0, 0, 0);
  Attr(feature, "FD")->SetSpecObject(fd, 0, 0, 0);
  Attr(feature, "ResultIN")->Link(Attr(ch[0], "ResultOUT"), 0);
  Attr(fd, "ResultIN")->Link(Attr(feature, "ResultIN"), 0);
  Attr(fd, "ResultOUT")->SetSpecObject(New(step, c, "FDResult"), 0, 0, 0);
  Attr(fp, "ResultIN")->Link(Attr(fd, "ResultOUT"), 0);
  gBuilds.clear();
  feature->Update(QorIDomain_var());
  std::vector<std::string> order;
  for (auto& b : gBuilds)
    if (b == "Prev" || b == "WallFD" || b == "WallFP" || b == "Wall") order.push_back(b);
  EXPECT_EQ(order, (std::vector<std::string>{"Prev", "WallFD", "WallFP", "Wall"}));

  // A real cycle.
  QorISpecObject_var x = New(step, c, "X"), y = New(step, c, "Y");
  Attr(x, "ResultIN")->SetSpecObject(y, 0, 0, 0);
  Attr(y, "ResultIN")->SetSpecObject(x, 0, 0, 0);
  EXPECT_EQ(Raises<QorMfErrUpdateCycle>([&] { x->Update(QorIDomain_var()); }), "SpmUpdateCycle");
  // The engine is usable again afterwards.
  Attr(y, "ResultIN")->Unset();
  EXPECT_EQ(x->Update(QorIDomain_var()), 0);
  EXPECT_EQ(UpToDate(x), 1);
}

TEST_F(UpdateTest, RelaunchesRunTheUpdateAgainAndAreBounded)
{
  QorISpecObject_var f = New(step, c, "Relaunch");
  gRelaunchesLeft = 1;
  EXPECT_EQ(f->Update(QorIDomain_var()), 0);
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"Relaunch", "Relaunch"}));
  EXPECT_EQ(UpToDate(f), 1);

  gBuilds.clear();
  f->SetUpToDate(0);
  gRelaunchesLeft = -1;  // always
  QorMfErrUpdate* caught = nullptr;
  try {
    f->Update(QorIDomain_var());
  } catch (QorMfErrUpdate* e) {
    caught = e;
  }
  ASSERT_TRUE(caught);
  EXPECT_FALSE(caught->IsAKindOf("QorMfErrRelaunchUpdate"));
  EXPECT_EQ(caught->GetDiagnostic().ToUtf8(), "Update relaunched too many times.");
  EXPECT_EQ(gBuilds.size(), 9u);  // the first run and 8 relaunches
  ASSERT_EQ(caught->GetSickFeatures().Size(), 1);
  EXPECT_EQ(caught->GetSickFeatures()[1], f);
  caught->Flush();
  EXPECT_EQ(UpToDate(f), 0);
}

// A step run after an update in its pass: it finds what the update built done (nothing builds again), a
// relaunch asked in the step runs the update and the step again, and a current object runs the step alone.
TEST_F(UpdateTest, AStepAfterAnUpdateRunsInItsPassAndIsRelaunchedWithIt)
{
  auto ch = Chain({"A", "B"});
  QorISpecObject_var r = New(step, c, "Relaunch");
  gBuilds.clear();
  QorSpecUpdateThen(ch[1], QorIDomain_var(), [&] {
    gBuilds.push_back("step");
    ch[0]->Update(QorIDomain_var());
    ch[1]->Update(QorIDomain_var());
  });
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"A_Result", "A", "B", "step"}));

  Attr(ch[1], "Angle")->SetDouble(2.0, 0);
  gRelaunchesLeft = 1;
  gBuilds.clear();
  QorSpecUpdateThen(ch[1], QorIDomain_var(), [&] {
    gBuilds.push_back("step");
    r->Update(QorIDomain_var());
  });
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"B", "step", "Relaunch", "step", "Relaunch"}));
  EXPECT_EQ(UpToDate(ch[1]), 1);
  EXPECT_EQ(UpToDate(r), 1);

  gBuilds.clear();
  QorSpecUpdateThen(ch[1], QorIDomain_var(), [&] { gBuilds.push_back("step"); });
  EXPECT_EQ(gBuilds, (std::vector<std::string>{"step"}));
}

// Features updated one after another in a series share a pass: each walks only what the ones before did not
// update, so the whole chain is asked about as often as one update of its last feature asks it. A change to what
// an object of the pass reads gives the next update a pass of its own, where what read it is found out of date.
TEST_F(UpdateTest, UpdatesInASeriesShareAPassUntilSomethingTheyUpdatedChanges)
{
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("F" + std::to_string(i));
  auto ch = Chain(names);
  auto updateEach = [&](const std::function<void(size_t)>& iBetween) {
    gBuilds.clear();
    gUpdates = 0;
    QorSpecUpdateSeries series;
    for (size_t i = 0; i < ch.size(); ++i) {
      QorSpecUpdateThen(ch[i], QorIDomain_var(), [] {});
      iBetween(i);
    }
  };
  auto features = [] {
    std::vector<std::string> r;
    for (auto& b : gBuilds)
      if (b.find('_') == std::string::npos) r.push_back(b);
    return r;
  };
  ch.back()->Update(QorIDomain_var());
  const long once = gUpdates;
  // A change to what nothing updated so far reads keeps the pass.
  Attr(ch[0], "Angle")->SetDouble(1.0, 0);
  updateEach([&](size_t i) {
    if (i == 10) Attr(ch[20], "Angle")->SetDouble(1.0, 0);
  });
  EXPECT_EQ(features(), names);
  EXPECT_LE(gUpdates, once + 2 * static_cast<long>(ch.size()));
  for (auto& f : ch) EXPECT_EQ(UpToDate(f), 1);

  // F1 changes after F2 was updated from it: the next update starts a pass of its own and builds F1 on.
  Attr(ch[0], "Angle")->SetDouble(2.0, 0);
  updateEach([&](size_t i) {
    if (i == 2) Attr(ch[1], "Angle")->SetDouble(3.0, 0);
  });
  std::vector<std::string> expected(names.begin(), names.begin() + 3);
  expected.insert(expected.end(), names.begin() + 1, names.end());
  EXPECT_EQ(features(), expected);
  for (auto& f : ch) EXPECT_EQ(UpToDate(f), 1);

  // Without a series, each update walks everything before it again.
  Attr(ch[0], "Angle")->SetDouble(4.0, 0);
  gUpdates = 0;
  for (auto& f : ch) QorSpecUpdateThen(f, QorIDomain_var(), [] {});
  EXPECT_GT(gUpdates, 10 * static_cast<long>(ch.size()));
}

TEST_F(UpdateTest, AFailedBuildKeepsItsErrorUntilItBuildsAgain)
{
  auto ch = Chain({"A"});
  QorISpecObject_var f = New(step, c, "FailWall");
  Attr(f, "ResultIN")->Link(Attr(ch[0], "ResultOUT"), 0);
  gFail = true;
  std::string message;
  try {
    f->Update(QorIDomain_var());
  } catch (QorMfErrUpdate* e) {
    message = e->GetNLSMessage().ToUtf8();
    e->Flush();
  }
  EXPECT_EQ(message, "The wall cannot be built.");
  EXPECT_EQ(UpToDate(f), 0);
  EXPECT_EQ(UpToDate(ch[0]), 1);  // what it depends on was built before
  QorMfErrUpdate* attached = QorSpecGetUpdateError(f);
  ASSERT_TRUE(attached);
  EXPECT_EQ(attached->GetDiagnostic().ToUtf8(), "The wall cannot be built.");
  gFail = false;
  f->Update(QorIDomain_var());
  EXPECT_FALSE(QorSpecGetUpdateError(f));
}

TEST_F(UpdateTest, ALongChainUpdatesWithoutDeepRecursion)
{
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("F" + std::to_string(i));
  QorUndoLog::SetEnabled(0);
  auto ch = Chain(names);
  QorUndoLog::SetEnabled(1);
  ch.back()->Update(QorIDomain_var());
  EXPECT_EQ(UpToDate(ch.back()), 1);
  Attr(ch[1500], "Angle")->SetDouble(1.0, 0);
  EXPECT_EQ(UpToDate(ch[1499]), 1);
  EXPECT_EQ(UpToDate(ch.back()), 0);
  gBuilds.clear();
  ch.back()->Update(QorIDomain_var());
  EXPECT_EQ(gBuilds.size(), 1500u);
}

TEST_F(UpdateTest, ANarrowReaderStaysCurrentWhenNothingButAWideOutputOfWhatItReadsChanged)
{
  // A wall with a folded and a flat-pattern component (of a wide-output type, with a result of its own that
  // the wall reads); a bend (a narrow reader) and a plain feature read the wall. The wall also reads another
  // wall's flat-pattern component: wide outputs count among a feature's own children only.
  QorISpecObject_var wide = StartUp(c, "SpmWideStep", "SpmStep"), narrow = StartUp(c, "SpmNarrowStep", "SpmStep");
  QorSpecDeclareWideOutputType(QorUnicodeString("SpmWideStep"));
  QorSpecDeclareNarrowReaderType(QorUnicodeString("SpmNarrowStep"));
  Add(wide, "Result", tk_component, QorAttrIn);
  auto wallWith = [&](const char* name, QorISpecObject_var& oFD, QorISpecObject_var& oFP, QorISpecObject_var& oHolder) {
    QorISpecObject_var w = New(step, c, name);
    Add(w, "FD", tk_component, QorAttrIn);
    Add(w, "FP", tk_component, QorAttrIn);
    Add(w, "Flat", tk_specobject, QorAttrIn);
    Add(w, "Other", tk_specobject, QorAttrIn);
    oFD = New(step, c, (std::string(name) + "FD").c_str());
    oFP = New(wide, c, (std::string(name) + "FP").c_str());
    oHolder = New(step, c, (std::string(name) + "FPResult").c_str());
    Attr(oFP, "Result")->SetSpecObject(oHolder, 0, 0, 0);
    Attr(w, "FD")->SetSpecObject(oFD, 0, 0, 0);
    Attr(w, "FP")->SetSpecObject(oFP, 0, 0, 0);
    Attr(w, "Flat")->SetSpecObject(oHolder, 0, 0, 0);
    return w;
  };
  QorISpecObject_var fd, fp, holder, otherFD, otherFP, otherHolder;
  QorISpecObject_var other = wallWith("Other", otherFD, otherFP, otherHolder);
  QorISpecObject_var wall = wallWith("Wall", fd, fp, holder);
  Attr(wall, "Other")->SetSpecObject(otherFP, 0, 0, 0);
  QorISpecObject_var bend = New(narrow, c, "Bend"), plain = New(step, c, "Plain");
  Attr(bend, "ResultIN")->SetSpecObject(wall, 0, 0, 0);
  Attr(plain, "ResultIN")->SetSpecObject(wall, 0, 0, 0);
  QorListValQorISpecObject_var both;
  both.Append(bend);
  both.Append(plain);
  QorSpecObjectBatchUpdate(both, QorIDomain_var());
  ASSERT_EQ(UpToDate(bend), 1);

  auto built = [&](const std::function<void()>& iChange) {
    iChange();
    gBuilds.clear();
    QorSpecObjectBatchUpdate(both, QorIDomain_var());
    std::set<std::string> r(gBuilds.begin(), gBuilds.end());
    EXPECT_EQ(UpToDate(bend), 1);
    EXPECT_EQ(UpToDate(plain), 1);
    return r;
  };
  using Names = std::set<std::string>;
  // The flat-pattern component built again, or its result changed: the wall builds, the bend stays current.
  EXPECT_EQ(built([&] { fp->SetUpToDate(0); }), (Names{"WallFP", "Wall", "Plain"}));
  EXPECT_EQ(built([&] { Attr(holder, "Angle")->SetDouble(2.0, 0); }), (Names{"WallFPResult", "WallFP", "Wall", "Plain"}));
  // Anything else the wall reads, a value of its own, or the wall marked built from outside: the bend builds.
  EXPECT_EQ(built([&] { fd->SetUpToDate(0); }), (Names{"WallFD", "Wall", "Bend", "Plain"}));
  EXPECT_EQ(built([&] { otherFP->SetUpToDate(0); }), (Names{"OtherFP", "Wall", "Bend", "Plain"}));
  EXPECT_EQ(built([&] { Attr(wall, "Angle")->SetDouble(3.0, 0); }), (Names{"Wall", "Bend", "Plain"}));
  EXPECT_EQ(built([&] { wall->SetUpToDate(1); }), (Names{"Bend", "Plain"}));
  // A change of the flat-pattern component together with another one: the bend builds.
  EXPECT_EQ(built([&] {
              fp->SetUpToDate(0);
              fd->SetUpToDate(0);
            }),
            (Names{"WallFP", "WallFD", "Wall", "Bend", "Plain"}));
}
