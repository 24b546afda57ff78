// The shared user-interface classes of the sheet-metal commands: the error table, the preconditions on
// parts with and without sheet-metal parameters, the error panel, the translator's snapping, the axis
// arrow's look and notifications, the selector and the notification classes.
#include "SheetDesignUI/QorSheTools.h"

#include "QorICornerRelief.h"
#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIFlangeTie.h"
#include "QorIPunch.h"
#include "QorIStamp.h"
#include "QorIShfFactory.h"
#include "QorIShmManageView.h"
#include "QorIShmPart.h"

#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorManipulator.h"

#include <gtest/gtest.h>

#include "SheSessionTest.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {
// Adds one step to the session fixture it derives from: a test calls MakeShePart when it needs a
// part with sheet-metal parameters and leaves the call out to exercise the refusals. No wall is
// made, so the body stays without geometry either way.
class SheToolsTest : public SheSessionTest {
protected:
  // The part's sheet-metal parameters, made by the feature factory of its container.
  QorISpecObject_var MakeShePart()
  {
    QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    // Stays empty when the container does not offer the factory interface, so callers assert the
    // result before they go on.
    QorISpecObject_var shePart;
    if (factory) factory->CreateShePart(part, shePart);
    return shePart;
  }

};

// Records the classes of the notifications a sender delivers.
class Recorder : public QorCommand {
public:
  Recorder() : QorCommand("Recorder") {}
  // Keeps the class name and not the notification, so the list can still be read after the
  // delivery is over, whatever becomes of the notification object.
  void Heard(QorCommand*, QorNotification* iNotification, void*) { heard.push_back(iNotification->IsA()); }
  std::vector<std::string> heard;
};

// ---------------------------------------------------------------------------------------------------
// Fixture features for the tree looks: every operation of their interfaces answers nothing but those a
// case sets (kind, held punch or generator, inactivity, update error).

struct SheLook {
  // For a relief this is its own type. For a stamp or a flange the number is set on the entry of
  // the held punch or generator, and the feature's own entry keeps 0.
  int kind = 0;
  bool inactive = false, inError = false;
  QorISpecObject_var held;
};
// The state lives outside the fixture features because the modeler creates their extension objects
// itself; both sides meet at the implementation pointer, which the test takes from the new object
// and the extension from GetImpl(). Lookups use operator[], so an object without an entry gets a
// default one and answers as active, without error and of kind 0.
std::map<QorBaseUnknown*, SheLook> gLooks;

// The interface headers' operation lists apply this to each operation: R is the return type, N the
// name, P the parameter list and Q what follows it; A is not used. R() gives zero for a number and
// an empty object for a class, and is also legal for void, so a single body serves the whole list.
#define SHE_STUB(R, N, P, A, Q) \
  virtual R N P Q { return R(); }
// The stubs are bases for the classes that SHE_TEST_FEATURE makes below. Each of those replaces a
// single getter, and since it is marked override, a change of that getter's signature in the
// interface stops the build instead of leaving the stub's empty answer in place.
class SheStubStamp : public QorExtensionAdapter {
public:
  QorIStamp_OPS(SHE_STUB)
};
class SheStubPunch : public QorExtensionAdapter {
public:
  QorIPunch_OPS(SHE_STUB)
};
class SheStubFlange : public QorExtensionAdapter {
public:
  QorIFlange_LIST(SHE_STUB)
};
class SheStubGenerator : public QorExtensionAdapter {
public:
  QorIFlangeSketchGenerator_OPS(SHE_STUB)
};
class SheStubRelief : public QorExtensionAdapter {
public:
  QorICornerRelief_OPS(SHE_STUB)
};

// What every fixture feature answers: its mechanical properties, update error and part.
#define SHE_FEATURE_LOOK                                                                 \
  SheLook& L() { return gLooks[GetImpl()]; }                                             \
  int IsInactive() { return L().inactive; }                                              \
  void Activate() { L().inactive = false; }                                              \
  void InActivate() { L().inactive = true; }                                             \
  HRESULT SetUpdateError(QorMfErrUpdate*) { return E_NOTIMPL; }                          \
  HRESULT UnsetUpdateError() { return E_NOTIMPL; }                                       \
  int IsInError() { return L().inError; }                                                \
  QorMfErrUpdate* GetUpdateError() { return nullptr; }

}  // namespace

// A fixture feature of a stub class whose getter answers the value given; a look feature
// also answers the mechanical properties and update error, and ties those interfaces.
#define SHE_TEST_FEATURE(Class, Stub, Itf, Getter, Type, Value, Look, ...)                                     \
  class Class : public Stub {                                                                                 \
    QOR_DECLARE_CLASS(Class)                                                                                  \
  public:                                                                                                     \
    Look int Getter(Type& oValue) override                                                                    \
    {                                                                                                         \
      oValue = Value;                                                                                         \
      return 1;                                                                                               \
    }                                                                                                         \
  };                                                                                                          \
  QOR_IMPLEMENT_CLASS(Class, QorExtensionAdapter, QorKindDataExtension, #Class, "SheetDesignUI")            \
  QOR_TIE(Itf, Class) __VA_ARGS__
// Passed separately from the class body, because only stamps, flanges and reliefs are asked for
// activity and errors. The punch and the generator leave both the look and these ties empty.
#define SHE_LOOK_TIES(Class) QOR_TIE(QorIMechanicalProperties, Class) QOR_TIE(QorIUpdateError, Class)

// L() exists only where SHE_FEATURE_LOOK is passed, so the punch and the generator read
// gLooks[GetImpl()] directly. A stamp's kind is thus reached in two steps: GetPunch hands out the
// held object, whose GetType then answers the number. A flange does the same through
// GetProfileSketch and GetSketchGeneratorType.
SHE_TEST_FEATURE(SheTestStamp, SheStubStamp, QorIStamp, GetPunch, QorISpecObject_var, L().held, SHE_FEATURE_LOOK,
                 SHE_LOOK_TIES(SheTestStamp))
SHE_TEST_FEATURE(SheTestPunch, SheStubPunch, QorIPunch, GetType, int, gLooks[GetImpl()].kind, )
SHE_TEST_FEATURE(SheTestFlange, SheStubFlange, QorIFlange, GetProfileSketch, QorISpecObject_var, L().held,
                 SHE_FEATURE_LOOK, SHE_LOOK_TIES(SheTestFlange))
SHE_TEST_FEATURE(SheTestGenerator, SheStubGenerator, QorIFlangeSketchGenerator, GetSketchGeneratorType, int,
                 gLooks[GetImpl()].kind, )
SHE_TEST_FEATURE(SheTestRelief, SheStubRelief, QorICornerRelief, GetCornerReliefType, int, L().kind, SHE_FEATURE_LOOK,
                 SHE_LOOK_TIES(SheTestRelief))

TEST(SheError, TableHoldsTheTwentyThreeIdsWhoseDigitsSpellTheKeys)
{
  QorSheError error(0x20001, "SheInp1", "QorSheErrorMsg");
  unsigned int count = 0;
  const QorErrDsc* table = nullptr;
  error.GetErrorTable(&count, &table);
  ASSERT_EQ(count, 26u);
  for (unsigned int i = 0; i < count; ++i) {
    char key[16];
    // Printing the offset in hexadecimal makes the digits of the id read as the decimal number of
    // the key: 0x20010 - 0x20000 is 0x10, printed as "10", which gives SheInp10. A new id must
    // therefore skip the hexadecimal digits a to f.
    std::snprintf(key, sizeof key, "SheInp%x", table[i].id - 0x20000);
    EXPECT_STREQ(table[i].key, key);
  }
  // The position in the table is not the number of the key: entry 9 carries 10, and entry 20
  // carries 24, where a run without gaps from 1 would have reached 21.
  EXPECT_EQ(table[9].id, 0x20010u);
  EXPECT_EQ(table[20].id, 0x20024u);
  EXPECT_STREQ(table[20].key, "SheInp24");
  EXPECT_EQ(table[22].id, 0x20026u);
  // The copy comes back as the base type, so its class, its parent class and its message id are
  // each checked to have survived.
  QorError* clone = error.CloneSelf();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsAKindOf("QorSheError"));
  EXPECT_TRUE(clone->IsAKindOf("QorInputError"));
  EXPECT_STREQ(clone->GetMsgId(), "SheInp1");
  clone->Flush();
  // Make gets the id alone, so the key and the catalogue checked next have to be derived from it.
  QorSheError* made = QorSheError::Make(QorSheErrReferenceExists);
  EXPECT_STREQ(made->GetMsgId(), "SheInp24");
  EXPECT_STREQ(made->GetMsgCatalog(), "QorSheErrorMsg");
  made->Flush();
  for (auto [id, key] : {std::pair{QorSheErrWallOnEdgeHeight, "SheInp25"}, std::pair{QorSheErrFailedFeature, "SheInp26"},
                          std::pair{QorSheErrSolidNotLaidFlat, "SheInp27"}}) {
    made = QorSheError::Make(id);
    EXPECT_STREQ(made->GetMsgId(), key);
    made->Flush();
  }
}

// Without a part, or on a part without sheet-metal parameters, no check dereferences an empty part:
// the first three say "no sheet-metal part"; the reference-wall check passes.
TEST_F(SheToolsTest, ChecksOnPartsWithoutParametersOrWithoutPart)
{
  {
    // The inner block ends this check before the document changes, so the second half works only
    // with a check built for the other document.
    QorSheConditionCheck check;
    ASSERT_TRUE(check.GetPart());
    EXPECT_EQ(SheRaisedKey([&] { check.PartCreated(); }), "SheInp1");
    // No error here: a part without parameters still has a view, the folded one, which is what 0
    // asks for. The same call without any part raises SheInp1 further down.
    EXPECT_EQ(SheRaisedKey([&] { check.CurrentView(0); }), "");
    EXPECT_EQ(check.CheckReferenceWallType("RolledWall"), 1);
    EXPECT_EQ(check.CheckReferenceWallType("ShmRoot"), 1);
  }
  // A path without part: an editor on another document type.
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  // Built after the new document was opened, so it finds no part there.
  QorSheConditionCheck none;
  EXPECT_FALSE(none.GetPart());
  EXPECT_EQ(SheRaisedKey([&] { none.PartCreated(); }), "SheInp1");
  EXPECT_EQ(SheRaisedKey([&] { none.CurrentView(0); }), "SheInp1");
  EXPECT_EQ(SheRaisedKey([&] { none.CurrentToolNotEmpty(); }), "SheInp1");
  EXPECT_EQ(none.CheckReferenceWallType("RolledWall"), 1);
}

TEST_F(SheToolsTest, ChecksOnASheetMetalPartFollowItsViewAndBody)
{
  ASSERT_TRUE(MakeShePart());
  QorSheConditionCheck check;
  EXPECT_EQ(check.PartCreated(), 1);
  EXPECT_EQ(check.CurrentView(0), 1);
  // The view is folded after the parameters are made, so asking for 0 passes and asking for 1 is
  // refused.
  EXPECT_EQ(SheRaisedKey([&] { check.CurrentView(1); }), "SheInp4");
  // The parameters alone put nothing in the body, so a command that needs existing geometry is
  // still refused, although the part itself qualifies.
  EXPECT_EQ(SheRaisedKey([&] { check.CurrentToolNotEmpty(); }), "SheInp5");
}

TEST_F(SheToolsTest, ErrorPanelShowsAndConsumesTheError)
{
  QorSheErrorPanel* panel = new QorSheErrorPanel;
  EXPECT_EQ(panel->GetVisibility(), QorDlgHidden);
  const size_t before = session->Messages().size();
  QorError* error = QorSheError::Make(QorSheErrNoSwap);
  // The pointer is passed by reference and comes back null: the panel has taken the error over,
  // and the caller must not flush it. The session records the message while the panel itself stays
  // hidden.
  panel->DisplayError(error);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(panel->GetVisibility(), QorDlgHidden);
  ASSERT_EQ(session->Messages().size(), before + 1);
  EXPECT_EQ(session->Messages().back().dialog, "QorSheErrorPanel");
  EXPECT_EQ(session->Messages().back().key, "SheInp6");
  // The catalogue's words, not the key.
  EXPECT_EQ(session->Messages().back().text.rfind("The part cannot be unfolded or folded now", 0), 0u)
      << session->Messages().back().text;
  // An empty error is accepted and adds no message, so callers may hand over whatever they hold
  // without testing it first.
  QorError* none = nullptr;
  panel->DisplayError(none);
  EXPECT_EQ(session->Messages().size(), before + 1);
  panel->Release();
}

// Nearest multiple of the step (halves away from zero), then at least the minimum away from zero on
// the side of the distance.
TEST(SheTranslator, SnapsToTheStepAndKeepsTheSideOfTheMinimum)
{
  // A step of 0 means no rounding: 0.37 stays 0.37. With both values set the result is still a
  // multiple of the step: 0.2 with step 1 and minimum 0.5 gives 1, not 0.5. The side comes from
  // the distance before rounding, so -0.2, which would round to zero, gives -1. With step 0.5,
  // -1.3 is -2.6 steps, rounded to -3 steps, hence -1.5.
  struct Case {
    double step, min, d, expected;
  } cases[] = {
      {1, 0, 2.4, 2},      {1, 0, 2.5, 3},     {1, 0, -0.7, -1},  {1, 0, -1.2, -1},   {1, 0, -1.6, -2},
      {1, 0, 3.0, 3},      {0, 0, 0.37, 0.37}, {0, 0, -0.37, -0.37}, {0, 2, 0.5, 2},  {0, 2, -0.5, -2},
      {1, 0.5, 0.2, 1},    {1, 0.5, -0.2, -1}, {0.5, 0, -1.3, -1.5}, {1, 3, -2.4, -3}, {1, 3, 7.6, 8},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(QorSheTranslator::Snap(c.d, c.step, c.min), c.expected)
        << "step " << c.step << " min " << c.min << " d " << c.d;
}

TEST_F(SheToolsTest, TranslatorMovesThePointOnlyWhenSnapped)
{
  QorSheTranslator* translator = new QorSheTranslator(nullptr);
  translator->SetLocationPoint(QorMathPoint(10, 0, 0));
  translator->SetLineDirection(QorMathDirection(0, 1, 0));
  translator->SetStep(1);
  translator->SetMinDistance(0.5);
  // The point is the location plus the distance along the direction: (10, 0, 0) moved 3 along y.
  // Being a multiple of the step and above the minimum, 3 passes unchanged.
  translator->SetDistance(3.0);
  EXPECT_DOUBLE_EQ(translator->GetDistance(), 3.0);
  EXPECT_DOUBLE_EQ(translator->GetPoint().GetY(), 3.0);
  // Keeps the sign despite its name: -0.2 is under the minimum of 0.5 and ends on the next whole
  // step on its own side, -1. The x coordinate must stay at 10, since the move follows the line
  // only.
  translator->SetAbsDistance(-0.2);
  EXPECT_DOUBLE_EQ(translator->GetDistance(), -1.0);
  EXPECT_DOUBLE_EQ(translator->GetPoint().GetY(), -1.0);
  EXPECT_DOUBLE_EQ(translator->GetPoint().GetX(), 10.0);
  translator->Release();
}

TEST_F(SheToolsTest, AxisArrowLookAndItsNotificationByNumber)
{
  QorSheAxis* axis = new QorSheAxis;
  EXPECT_EQ(axis->GetLength(), 15.0);
  EXPECT_EQ(axis->GetColor(), 251);
  EXPECT_EQ(axis->GetNum(), 0);
  const QorMathDirection start = axis->GetFirstAxis();
  axis->Invert();
  axis->Invert();
  // Exact comparison is enough, as changing a sign twice loses no digits.
  EXPECT_EQ(axis->GetFirstAxis().GetX(), start.GetX());

  // The colour set and the colour drawn are listed apart: 251 and 12 come through unchanged, while
  // 300 is drawn as 253. Number 0 has no text beside the arrow, the others show theirs after a
  // space. Numbers 0 and 2 have a notification class each; 5 has none, so its click must send
  // nothing.
  struct Case {
    int num, color, drawnColor;
    const char* text;
    const char* sent;
  } cases[] = {{0, 251, 251, nullptr, "QorSheAxisSelNotification"},
               {2, 300, 253, " 2", "QorSheAxisSelNotification2"},
               {5, 12, 12, " 5", nullptr}};
  for (const Case& c : cases) {
    // Agent and father are new for each case, so the list of heard notifications starts empty and
    // holds the result of one click only.
    QorSheAxis* agent = new QorSheAxis;
    Recorder* father = new Recorder;
    agent->SetFather(father);
    // The null in place of a notification subscribes to whatever the agent sends. That is what
    // gives the empty list of case 5 its meaning: a notification of an unexpected class would be
    // recorded too.
    father->AddAnalyseNotificationCB(agent, nullptr, &Recorder::Heard, nullptr);
    agent->SetNum(c.num);
    agent->SetColor(c.color);
    auto* rep = dynamic_cast<Qor3DCustomRep*>(agent->BuildSpec3DRep());
    ASSERT_NE(rep, nullptr);
    // Graphic primitives are numbered from 1: the arrow is the first and the text, when there is
    // one, the second.
    ASSERT_EQ(rep->GetGPCount(), c.text ? 2 : 1);
    EXPECT_EQ(rep->GetGPAttributes(1)->GetColorIndex(), c.drawnColor);
    EXPECT_EQ(rep->GetGPAttributes(1)->GetThickness(), 3);
    EXPECT_EQ(static_cast<Qor3DFixedArrowGP*>(rep->GetGP(1))->GetLength(), 15);
    if (c.text) {
      EXPECT_EQ(static_cast<Qor3DAnnotationTextGP*>(rep->GetGP(2))->GetText(), c.text);
    }
    rep->Destroy();
    // The manipulator is attached to the first bag only, and a click sends the number's notification.
    Qor3DBagRep* bag = agent->BuildSpec3DBagRep();
    Qor3DBagRep* second = agent->BuildSpec3DBagRep();
    // Three representations have been built by now, one plain and two bags, yet a single one may
    // be attached.
    ASSERT_EQ(agent->GetManipulator()->GetRepCount(), 1);
    EXPECT_EQ(agent->GetManipulator()->GetRep(), bag);
    agent->GetManipulator()->Click();
    if (c.sent) {
      EXPECT_EQ(father->heard, std::vector<std::string>{c.sent}) << c.num;
    } else {
      EXPECT_TRUE(father->heard.empty()) << c.num;
    }
    // Both bags go before the agent that built them, and the agent before the father that listens
    // to it.
    second->Destroy();
    bag->Destroy();
    agent->Release();
    father->Release();
  }
  axis->Release();
}

TEST(SheNotifications, KindsOfTheSharedAndTheDirectNotifications)
{
  QorNotification* shared = new QorSheAxisSelNotification2;
  QorNotification* direct = new QorSheModifNotification;
  EXPECT_TRUE(shared->IsAKindOf("QorSheNotification"));
  EXPECT_TRUE(shared->IsAKindOf("QorNotification"));
  // Code that recognises the shared family by QorSheNotification does not see the direct ones,
  // which reach QorNotification by another path. The two kinds also differ in their mode, -1
  // against 0.
  EXPECT_FALSE(direct->IsAKindOf("QorSheNotification"));
  EXPECT_TRUE(direct->IsAKindOf("QorNotification"));
  EXPECT_EQ(shared->GetMode(), -1);
  EXPECT_EQ(direct->GetMode(), 0);
  shared->Release();
  direct->Release();
}

// A selector owns its rename subscription: a copy would remove it twice.
static_assert(!std::is_copy_constructible_v<QorSheSelector> && !std::is_copy_assignable_v<QorSheSelector>);

TEST_F(SheToolsTest, SelectorShowsTheFeatureAndFollowsItsRenaming)
{
  // The panel is the parent of both selectors and the only object released at the end.
  QorDlgFrame* panel = new QorDlgFrame(nullptr, "Holder");
  QorSheSelector* bare = new QorSheSelector(panel, "Bare", 0, 0, 0);
  EXPECT_EQ(bare->GetLabel(), nullptr);
  EXPECT_EQ(bare->FindChild("Lab"), nullptr);
  // The middle one of the three numbers asks for the label: it is 1 here and 0 for the bare
  // selector, which has none.
  QorSheSelector* selector = new QorSheSelector(panel, "Limit", 0, 1, 0);
  ASSERT_NE(selector->GetLabel(), nullptr);
  EXPECT_EQ(std::string(selector->GetEditor()->GetLine(0).CastToCharPtr()), "No Selection");
  QorISpecObject_var shePart = MakeShePart();
  ASSERT_TRUE(shePart);
  selector->SetFeature(shePart);
  // Zero stands for no subscription. Setting the same feature again must keep this one, because a
  // second subscription beside it would lose track of the first.
  const QorCallback first = selector->GetRenameCallback();
  EXPECT_NE(first, 0u);
  selector->SetFeature(shePart);
  EXPECT_EQ(selector->GetRenameCallback(), first);
  // Nothing is called on the selector after this: the new text can reach its editor only through
  // the rename callback. It is compared with the alias, since that is what the editor displays.
  shePart->SetName("Renamed");
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_TRUE(alias);
  EXPECT_EQ(std::string(selector->GetEditor()->GetLine(0).CastToCharPtr()),
            std::string(alias->GetAlias().CastToCharPtr()));
  selector->SetSelectList();
  EXPECT_EQ(selector->GetEditor()->GetSelectCount(), 1);
  // Clearing the feature has to end the subscription as well as reset the text, or a later
  // renaming would write into a selector that shows nothing.
  selector->SetFeature(QorISpecObject_var());
  EXPECT_EQ(selector->GetRenameCallback(), 0u);
  EXPECT_EQ(std::string(selector->GetEditor()->GetLine(0).CastToCharPtr()), "No Selection");
  panel->Release();
}

// The looks of sheet-metal nodes: stamps by punch kind, flanges by generator kind, corner reliefs by
// type, the inactive mask over the unresolved one, the current mark. The features are fixture types
// deriving the sheet-metal types, answering what each case sets.
TEST_F(SheToolsTest, NodeLooksFollowTheFeatureKinds)
{
  ASSERT_TRUE(MakeShePart());
  QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
  auto make = [&](const char* iType, const char* iParent, int iKind, bool iInactive, bool iInError,
                  const char* iHeldType) {
    // The late type bears the name of the fixture class tied to it, and its parent is the real
    // sheet-metal type, so the node treats the object as a stamp, flange or relief while the
    // fixture answers the questions.
    QorDeclareLateType(iType, iParent);
    // Several cases share a type, so an existing start-up is looked up first and one is created
    // only when none is found.
    QorISpecObject_var startUp(FindStartUp("QorISpecObject", iType, iType, container), QorAdopt);
    if (!startUp)
      startUp = QorISpecObject_var(
          CreateStartUp(iType, iType, "QorISpecObject", container, iParent, QorISpecObject_var()), QorAdopt);
    QorISpecObject_var made(startUp->Instanciate("", container, 0), QorAdopt);
    // This reference stays valid when the held object's entry is inserted below, because std::map
    // does not move its elements. A container that does would leave it dangling.
    SheLook& look = gLooks[made->GetImpl()];
    look.inactive = iInactive;
    look.inError = iInError;
    if (iHeldType) {
      QorISpecObject_var heldStartUp(FindStartUp("QorISpecObject", iHeldType, iHeldType, container), QorAdopt);
      if (!heldStartUp)
        heldStartUp = QorISpecObject_var(
            CreateStartUp(iHeldType, iHeldType, "QorISpecObject", container, "", QorISpecObject_var()), QorAdopt);
      look.held = QorISpecObject_var(heldStartUp->Instanciate("", container, 0), QorAdopt);
      // The kind belongs to the held object, so that the look has to follow the link to find it.
      gLooks[look.held->GetImpl()].kind = iKind;
    } else {
      look.kind = iKind;
    }
    return made;
  };
  auto stamp = [&](int iKind, bool iInactive = false, bool iInError = false) {
    return make("SheTestStamp", "Stamp", iKind, iInactive, iInError, "SheTestPunch");
  };
  auto flange = [&](int iKind) { return make("SheTestFlange", "Flange", iKind, false, false, "SheTestGenerator"); };
  auto relief = [&](int iType, bool iInError = false) {
    return make("SheTestRelief", "CornerRelief", iType, false, iInError, nullptr);
  };
  // Kinds 0 and 8 of the stamps share an icon, as do 4 and 9 of the flanges. The first case is
  // both inactive and in error, which shows which mask wins.
  struct Case {
    QorISpecObject_var feature;
    const char* icon;
    const char* mask;
  } cases[] = {
      {stamp(6, true, true), "I_LouverStamp", "I_MaskInactive"},
      {stamp(8), "I_SurfaceStamp", ""},
      {stamp(2, false, true), "I_PiAndExStamp", "I_MaskUnresolved"},
      {stamp(0), "I_SurfaceStamp", ""},
      {stamp(7), "I_StiffnessStamp", ""},
      {flange(4), "I_SheUsrFlange", ""},
      {flange(2), "I_SheHem", ""},
      {flange(3), "I_SheTearDrop", ""},
      {flange(9), "I_SheUsrFlange", ""},
      {relief(0), "I_CircularCornerGraph", ""},
      {relief(2), "I_RectangularCornerGraph", ""},
      {relief(3, true), "I_TriangularCornerGraph", "I_MaskUnresolved"},
  };
  QorIPrtManagement_var management(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(management);
  // Making the main body current in the second pass takes the mark away from the fixture feature,
  // so the same feature is seen with mark 1 and then 0.
  QorISpecObject_var body(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  for (const Case& c : cases) {
    ASSERT_TRUE(c.feature) << c.icon;
    // The current feature is marked 1, the others 0.
    for (int current = 1; current >= 0; --current) {
      // Fixture features lie in no body: the part's current feature is written as the part keeps it.
      if (current)
        QorMfEnsureAttr(part, "_CurrentFeature", tk_specobject)->SetSpecObject(c.feature, 0, 0, 0);
      else
        ASSERT_EQ(management->SetCurrentFeature(body), S_OK);
      // A fresh node for each pass, so no icon, mask or mark can be left over from the pass
      // before.
      QorNavigInstance* node = new QorNavigInstance(c.feature);
      node->UpdateLook();
      EXPECT_EQ(std::string(node->GetIcon().CastToCharPtr()), c.icon);
      EXPECT_EQ(std::string(node->GetMask().CastToCharPtr()), c.mask) << c.icon;
      EXPECT_EQ(node->GetCurrentMark(), current) << c.icon;
      node->Release();
    }
  }
  // The map is global, so its handles on held objects are dropped here, while the session still
  // lives, and no entry stays behind under an address that a later object might get.
  gLooks.clear();
  // The parameters feature has its own icon.
  QorNavigInstance* node =
      new QorNavigInstance(QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->GetSheetMetalParametersFeature());
  node->UpdateLook();
  EXPECT_EQ(std::string(node->GetIcon().CastToCharPtr()), "I_Parameter");
  node->Release();
}

// Commands that end at once: isolating changes nothing; unfolding a part that is no sheet-metal part
// says that it needs its sheet-metal parameters first and leaves the view.
TEST_F(SheToolsTest, IsolateAndRefusedUnfoldChangeNothing)
{
  ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheIsolateCom"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  // Checked before the unfold starts, since that command does leave a message.
  EXPECT_TRUE(session->Messages().empty());
  ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheUnfoldCom"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  ASSERT_FALSE(session->Messages().empty());
  EXPECT_EQ(session->Messages().back().key, "SheInp1");
  // Starts from a value that is not expected, so a call that left the argument untouched would
  // fail the check.
  QorShmViewKind view = QorShmViewNotChosen;
  QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->GetCurrentView(view);
  EXPECT_EQ(view, QorShmViewFolded);
  // A step recorded by either command could surface here, so the view is read once more after
  // undoing.
  session->Undo();
  QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->GetCurrentView(view);
  EXPECT_EQ(view, QorShmViewFolded);
}

// A refused unfold leaves no undo step: the undo history is the user's as before (a step undone stays
// redoable, the next undo undoes the last real change).
TEST_F(SheToolsTest, ARefusedUnfoldLeavesTheUndoHistoryAlone)
{
  // Begin and End enclose the change as one undo step, so each later Undo takes back exactly one
  // name.
  auto rename = [&](const char* name) {
    QorUndoLog::Begin();
    ASSERT_EQ(part->SetName(name), S_OK);
    QorUndoLog::End();
  };
  const std::string before = part->GetName().ToUtf8();
  rename("First");
  rename("Second");
  // Leaves "First" as the name and "Second" ready to be redone. A refused command that recorded a
  // step would discard that redo, which the Redo below would reveal.
  ASSERT_EQ(session->Undo(), "");
  ASSERT_EQ(part->GetName().ToUtf8(), "First");
  ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheUnfoldCom"), "");
  EXPECT_EQ(session->Messages().back().key, "SheInp1");
  EXPECT_EQ(session->Redo(), "");
  EXPECT_EQ(part->GetName().ToUtf8(), "Second");
  // Now refused with "Second" on top of the history. An empty step left behind would use up the
  // first Undo, and the name would still be "Second" instead of "First"; the second Undo then has
  // to reach the original name.
  ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheUnfoldCom"), "");
  EXPECT_EQ(session->Undo(), "");
  EXPECT_EQ(part->GetName().ToUtf8(), "First");
  EXPECT_EQ(session->Undo(), "");
  EXPECT_EQ(part->GetName().ToUtf8(), before);
}
