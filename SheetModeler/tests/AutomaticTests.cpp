// Automatic features: generated features appended, removed and taken out with their relays; behaviours of
// the generator; relays dropped by the build; errors of the update converted into update errors.
#include "ShmTestFixture.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmPart.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"

// A feature type whose folded build fails (as a feature library's build meeting bad input), or meets an
// update cycle.
static bool gCycle = false;
class QorShmTestFailingBuild : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShmTestFailingBuild)
public:
  // The switch is a file-level flag because the update reaches this build without passing through
  // the test, which leaves no argument to choose the error with.
  int Build() override
  {
    // Throw leaves the function, so the input error below is raised only while the flag is false.
    if (gCycle) (new QorMfErrUpdateCycle())->Throw(__FILE__, __LINE__);
    QOR_RAISE(new QorShmInputError(0x20001, "ShmInputErr1", "QorShmErrorMsg"));
  }
};
// The late type given here must stay equal to the "Failing_FD" definition the last test passes to
// CreateFeature, or that feature would not run this build.
QOR_IMPLEMENT_CLASS(QorShmTestFailingBuild, QorMfShapeFeature, QorKindDataExtension, "Failing_FD", "SheetModelerTests")
QOR_TIE(QorISpecObject, QorShmTestFailingBuild)

namespace {
// An empty handle gives "none", so a result list can be compared by name without testing each
// handle first.
std::string Name(const QorISpecObject_var& iFeature) { return iFeature ? iFeature->GetName().ToUtf8() : "none"; }

// Googletest builds a new fixture for each test, so every test begins with one automatic feature
// placed behind the main body and no generated feature yet. The tests reach the same tool two
// ways: through the automatic feature and through the generator interface of the component it
// holds.
class ShmAutoTest : public ShmPartTest {
protected:
  void SetUp() override
  {
    // The base set-up must run first, because the lines after it read the part.
    ShmPartTest::SetUp();
    automatic = CreateAuto();
    ASSERT_TRUE(automatic);
    Insert(automatic, MainBody());
    // The generator interface is taken from the feature held in "ShmComponentFD", not from the
    // automatic feature itself.
    generator = QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(Held(automatic, "ShmComponentFD")));
    ASSERT_TRUE(generator);
  }
  QorISpecObject_var MainBody()
  {
    return QorISpecObject_var(
        static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  }
  QorISpecObject_var Current() { return QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetCurrentFeature(); }
  // Googletest's ASSERT macros need a function returning void. A failure here ends this helper
  // only, and the caller goes on.
  static void Insert(const QorISpecObject_var& iFeature, const QorISpecObject_var& iAnchor)
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(iFeature))->Insert(iAnchor), S_OK);
  }
  // Names come out in the order of the result list, so comparisons check order as well as content.
  std::vector<std::string> Results()
  {
    QorListValQorISpecObject_var list;
    generator->ListResults("QorIShmMember", list);
    std::vector<std::string> names;
    for (int i = 1; i <= list.Size(); ++i) names.push_back(Name(list[i]));
    return names;
  }
  // ListValues hands over a list that the caller deletes. The handles are copied into the vector
  // first, and the list counts from 1 while the vector counts from 0.
  std::vector<QorISpecObject_var> Relays()
  {
    std::vector<QorISpecObject_var> r;
    QorListValQorISpecObject_var* values = QorShmAttr(automatic, "ShmRelays")->ListValues();
    for (int i = 1; i <= values->Size(); ++i) r.push_back((*values)[i]);
    delete values;
    return r;
  }
  // A feature whose input holds the given feature (a user the deletion must respect).
  QorISpecObject_var Consumer(const QorISpecObject_var& iHeld)
  {
    // The start-up is made on the first call and found again on later ones.
    QorISpecObject_var su = StartUp("ShmTestConsumer");
    if (!su) {
      su = QorISpecObject_var(
          CreateStartUp("ShmTestConsumer", "ShmTestConsumer", "QorISpecObject", cont, "", QorISpecObject_var()),
          QorAdopt);
      // "Base" goes on the start-up before anything is instantiated, since the instance made below
      // is expected to carry it.
      QorISpecAttribute_var(su->AddAttribute("Base", 23, 1), QorAdopt);
    }
    QorISpecObject_var consumer(su->Instanciate("", cont, 0), QorAdopt);
    QorShmAttr(consumer, "Base")->SetSpecObject(iHeld, 0, 0, 0);
    return consumer;
  }

  QorISpecObject_var automatic;
  QorIShmGenerativeFeature_var generator;
};
}  // namespace

TEST_F(ShmAutoTest, AppendedFeaturesGetOneRelayEachAndLeaveTheCurrentFeature)
{
  // Read before the walls exist, so the later comparison covers both their creation and their
  // appending.
  const QorISpecObject_var current = Current();
  QorISpecObject_var walls[3] = {CreateWall(), CreateWall(), CreateWall()};
  for (auto& w : walls) EXPECT_EQ(generator->AppendToResult(w), 1);
  EXPECT_EQ(Results(), (std::vector<std::string>{Name(walls[0]), Name(walls[1]), Name(walls[2])}));
  EXPECT_EQ(Current(), current);
  std::vector<QorISpecObject_var> relays = Relays();
  ASSERT_EQ(relays.size(), 3u);
  // Relays are expected in the order of appending: relay i stands for wall i. The removal step
  // below relies on this when it looks at relays[1] for walls[1].
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Held(relays[i], "ShmThrough"), walls[i]) << i;
    EXPECT_EQ(Held(relays[i], "ShmBase"), automatic) << i;
    QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(walls[i]));
    EXPECT_EQ(shm->IsGenerated(), 1);
    EXPECT_EQ(shm->GetCCPProtection(), 1);
    EXPECT_EQ(shm->GetGeneratorFeature(), automatic);
  }
  // The automatic feature lists the same features; an empty or non-member candidate is refused.
  QorListValQorISpecObject_var listed;
  EXPECT_EQ(QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(automatic))->ListGeneratedFeatures("QorIShmFeature", listed),
            S_OK);
  EXPECT_EQ(listed.Size(), 3);
  // An empty handle and the main body are both refused with the same key, and the count of 3
  // afterwards shows that neither attempt left a relay behind.
  EXPECT_EQ(RaisedKey([&] { generator->AppendToResult(QorISpecObject_var()); }), "ShmIntErr1");
  EXPECT_EQ(RaisedKey([&] { generator->AppendToResult(MainBody()); }), "ShmIntErr1");
  EXPECT_EQ(Relays().size(), 3u);

  // Removal: the relay lets go and stays until the next build drops it.
  const std::string second = Name(walls[1]);
  // The call empties the handle it is given. The array's own handle is cleared beforehand so that
  // it does not keep hold of the deleted feature, and the name was saved because it cannot be read
  // afterwards.
  QorISpecObject_var removed = walls[1];
  walls[1] = QorISpecObject_var();
  EXPECT_EQ(generator->RemoveFromResult(removed), 1);
  EXPECT_FALSE(removed);
  // The search by name shows that the feature has left the container, not just the result list.
  EXPECT_FALSE(QorISpecObject_var(cont->FindMemberByName(second.c_str()), QorAdopt));
  EXPECT_EQ(Results(), (std::vector<std::string>{Name(walls[0]), Name(walls[2])}));
  relays = Relays();
  // Two results but still three relays at this point; the build then brings the relays down to two
  // and keeps their order.
  ASSERT_EQ(relays.size(), 3u);
  EXPECT_FALSE(QorShmAttr(relays[1], "ShmThrough")->IsValuated());
  EXPECT_EQ(automatic->Build(), 0);
  relays = Relays();
  ASSERT_EQ(relays.size(), 2u);
  EXPECT_EQ(Held(relays[0], "ShmThrough"), walls[0]);
  EXPECT_EQ(Held(relays[1], "ShmThrough"), walls[2]);
}

TEST_F(ShmAutoTest, FailedRemovalOrAppendKeepsEveryRelay)
{
  QorISpecObject_var wall = CreateWall(), other = CreateWall();
  generator->AppendToResult(wall);
  const std::string name = Name(wall);
  // A feature outside the deletion still uses the wall: the removal is refused before anything changes.
  QorISpecObject_var user = Consumer(wall);
  // A separate handle is passed because a successful removal would empty it; after a refusal it
  // must still equal the wall.
  QorISpecObject_var handle = wall;
  EXPECT_EQ(RaisedKey([&] { generator->RemoveFromResult(handle); }), "ShmIntErr1");
  EXPECT_EQ(handle, wall);
  ASSERT_TRUE(QorISpecObject_var(cont->FindMemberByName(name.c_str()), QorAdopt));
  ASSERT_EQ(Relays().size(), 1u);
  EXPECT_EQ(Held(Relays()[0], "ShmThrough"), wall);
  // The protection must still be 1, which shows that the refused removal did not lift it on the
  // way.
  EXPECT_EQ(QorIShmFeature_var(static_cast<QorBaseUnknown*>(wall))->GetCCPProtection(), 1);
  EXPECT_EQ(Results(), std::vector<std::string>{name});
  // A feature that is no result has no relay: refused, nothing deleted.
  QorISpecObject_var stranger = other;
  EXPECT_EQ(RaisedKey([&] { generator->RemoveFromResult(stranger); }), "ShmIntErr1");
  EXPECT_EQ(stranger, other);
  // No relay can be made: the appended feature does not stay in the result.
  {
    // Deleting the "ShmRelay" start-up makes relay creation fail. BoundaryRemove fills the list of
    // what has to go and Remove then acts on that list. This step comes last in the test because
    // no relay can be made in this container afterwards.
    QorListValQorBaseUnknown_var objects, boundary;
    objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(StartUp("ShmRelay"))));
    QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(cont));
    ccp->BoundaryRemove(boundary, &objects, nullptr);
    ccp->Remove(boundary, nullptr);
    ASSERT_FALSE(StartUp("ShmRelay"));
  }
  EXPECT_EQ(RaisedKey([&] { generator->AppendToResult(other); }), "ShmIntErr1");
  EXPECT_EQ(Results(), std::vector<std::string>{name});
  // The failed append must be undone completely: the wall is not in the results, is not marked as
  // generated, and the relay count stays at 1.
  EXPECT_EQ(QorIShmFeature_var(static_cast<QorBaseUnknown*>(other))->IsGenerated(), 0);
  EXPECT_EQ(Relays().size(), 1u);
}

TEST_F(ShmAutoTest, TakenOutFeatureSurvivesWithItsRelayUsersRedirected)
{
  QorListValQorShmAttrMap maps;
  maps.Append(QorShmAttrMap(23, 23, 0, "BaseWall", 1, 4, "", 0));
  // Only the first wall gets the "BaseWall" attribute, so it alone can act as a user of the
  // generated ones.
  QorISpecObject_var user = CreateWall(0, maps), generated = CreateWall(), last = CreateWall();
  generator->AppendToResult(generated);
  generator->AppendToResult(last);
  QorIShmFeature_var userShm(static_cast<QorBaseUnknown*>(user));
  // An empty key means that nothing was raised.
  ASSERT_EQ(RaisedKey([&] { ASSERT_EQ(userShm->SetBaseFeature("BaseWall", generated), S_OK); }), "");
  // The attribute stores the relay, not the wall, while GetBaseFeature goes through the relay and
  // answers the wall behind it.
  ASSERT_EQ(Held(user, "BaseWall")->GetType().ToUtf8(), "ShmRelay");
  QorISpecObject_var base;
  userShm->GetBaseFeature("BaseWall", base);
  EXPECT_EQ(base, generated);
  // A relay still used stays after the build even once its feature is removed.
  QorISpecObject_var removed = generated;
  EXPECT_EQ(generator->RemoveFromResult(removed), 1);
  EXPECT_EQ(automatic->Build(), 0);
  // Two relays remain for one result: the removed wall's relay is still held by "BaseWall". In the
  // first test the same sequence dropped the relay, because nothing used it.
  EXPECT_EQ(Relays().size(), 2u);

  // Taking out: the feature lives on outside the tool, its relay's users point at it.
  QorISpecObject_var keep = CreateWall();
  generator->AppendToResult(keep);
  // The user now moves to the relay of the new wall, so that taking this wall out has a link to
  // redirect.
  userShm->SetBaseFeature("BaseWall", keep);
  EXPECT_EQ(generator->TakeOutOfResult(keep), S_OK);
  EXPECT_EQ(Held(user, "BaseWall"), keep);
  EXPECT_EQ(Results(), std::vector<std::string>{Name(last)});
  EXPECT_EQ(QorIShmFeature_var(static_cast<QorBaseUnknown*>(keep))->GetCCPProtection(), 0);
}

TEST_F(ShmAutoTest, GeneratorBehavioursLinkOutputsOnce)
{
  QorIShmAutoFeature_var auto1(static_cast<QorBaseUnknown*>(automatic));
  QorISpecObject_var fd = Held(automatic, "ShmComponentFD");
  EXPECT_EQ(RaisedKey([&] { auto1->SetGeometricalBehaviour(0, 1); }), "ShmIntErr1");
  // The attribute must still be absent, so the refused pair of values wrote nothing before it
  // raised.
  EXPECT_FALSE(QorShmAttr(fd, "ShmIOPlugsKind"));
  EXPECT_EQ(auto1->SetGeometricalBehaviour(2, 1), S_OK);
  EXPECT_EQ(QorShmAttr(fd, "ShmIOPlugsKind")->GetInteger(0), 2);
  // With kind 2 the folded output has no link, and each of the other three outputs is linked to
  // the input of the same view.
  const struct {
    const char* out;
    std::string source;
  } cases[] = {{"ResultOUT_ShmFD", "none"},
               {"ResultOUT_ShmFP", "self.ResultIN_ShmFP"},
               {"ResultOUT_ShmUMFD", "self.ResultIN_ShmUMFD"},
               {"ResultOUT_ShmUMFP", "self.ResultIN_ShmUMFP"}};
  for (const auto& c : cases) EXPECT_EQ(LinkOf(fd, c.out), c.source) << c.out;
  // A kind has already been accepted, and a later call with another one raises.
  EXPECT_EQ(RaisedKey([&] { auto1->SetGeometricalBehaviour(1, 1); }), "ShmIntErr1");
  // Nothing generated offers the axis request: no line.
  QorListPtr<QorMathLine> lines;
  EXPECT_EQ(QorIGenFeatureRequest_var(static_cast<QorBaseUnknown*>(automatic))->GetAdditionalAxis("", lines), 0);
  EXPECT_EQ(lines.Size(), 0);
}

TEST_F(ShmAutoTest, BuildErrorsOfTheGeneratedToolBecomeTheAutomaticFeaturesUpdateError)
{
  QorISpecObject_var failing;
  // The folded definition is the one tied to the failing build above; the other two have no build
  // of their own in this test.
  ASSERT_EQ(factory->CreateFeature(part, 0, Def("Failing", "ShmRoot"), Def("Failing_FD", "ShmSubRoot"),
                                   Def("Failing_FP", "ShmSubRoot"), QorListValQorShmAttrMap(), failing),
            S_OK);
  // The automatic feature follows a feature whose build fails.
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(automatic))->Remove();
  // The set-up had already placed the automatic feature, so it is taken out first. The two
  // insertions then give the order main body, failing, automatic.
  Insert(failing, MainBody());
  Insert(automatic, failing);
  // Both features are marked as not up to date so that the update has to run the failing build.
  failing->SetUpToDate(0);
  automatic->SetUpToDate(0);
  // Platform errors are thrown as pointers. The pointer is kept outside the try block so that a
  // missing error shows up as a failed check.
  QorError* thrown = nullptr;
  try {
    automatic->Update(QorIDomain_var());
  } catch (QorError* e) {
    thrown = e;
  }
  ASSERT_TRUE(thrown);
  EXPECT_TRUE(thrown->IsAKindOf("QorMfErrUpdate")) << thrown->ClassName();
  // The error must also be recorded on the automatic feature, not only thrown to the caller.
  EXPECT_TRUE(QorIUpdateError_var(static_cast<QorBaseUnknown*>(automatic))->IsInError());
  // Flushed last, once the checks have finished reading the error.
  thrown->Flush();
  // An update cycle passes through as it is.
  gCycle = true;
  // Both features are marked again before the second update, so that it does not depend on the
  // state the failed one left.
  failing->SetUpToDate(0);
  automatic->SetUpToDate(0);
  thrown = nullptr;
  try {
    automatic->Update(QorIDomain_var());
  } catch (QorError* e) {
    thrown = e;
  }
  // Reset before the assertions: a fatal one leaves the test at once, and the static flag would
  // stay set for later tests in the same process.
  gCycle = false;
  ASSERT_TRUE(thrown);
  EXPECT_TRUE(thrown->IsAKindOf("QorMfErrUpdateCycle"));
  thrown->Flush();
}
