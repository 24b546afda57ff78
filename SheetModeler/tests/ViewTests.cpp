// The part's views: swap between folded and flattened with the current feature chosen for the new view,
// the result shown per view, the insertion and navigation rules, the tree children and menus.
#include "ShmTestFixture.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmCaution.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmManageView.h"
#include "QorIShmPart.h"
#include "QorIShmRefFeature.h"
#include "QorIShmResultAccess.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorShmTraces.h"
#include "QorEShmFeatAdapter.h"
#include "QorIShmMember.h"
#include "QorEShmCCP.h"
#include "QorShmCCPManager.h"

#include "QorMechanicalModeler/QorMfCCP.h"
#include "Kernbase/QorPathElement.h"

#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorEnv.h"
#include "QorTestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

// A part-design feature adapted as a sheet-metal member (as the features library's pocket adapter).
class QorShmTestPocketAdapter : public QorEShmFeatAdapter {
  QOR_DECLARE_CLASS(QorShmTestPocketAdapter)
public:
  using QorEShmFeatAdapter::GetResultFeature;
  HRESULT GetResultFeature(QorISpecObject** oFeature) { return GetResultFeature(QorShmViewFlat, oFeature); }
};
QOR_IMPLEMENT_CLASS(QorShmTestPocketAdapter, QorEShmFeatAdapter, QorKindCodeExtension, "ShmTestPocket",
                    "SheetModelerTests")
QOR_TIE(QorIShapeInOutPlugs, QorShmTestPocketAdapter)
QOR_TIE(QorIShapeInOutAccess, QorShmTestPocketAdapter)
QOR_TIE(QorIShmResultAccessFP, QorShmTestPocketAdapter)
QOR_TIE(QorIShmMember, QorShmTestPocketAdapter)

// The parameters' copy/paste as the features library registers it.
class QorShmTestParmCCP : public QorEShmSheetMetalParmCCP {
  QOR_DECLARE_CLASS(QorShmTestParmCCP)
};
QOR_IMPLEMENT_CLASS(QorShmTestParmCCP, QorEShmSheetMetalParmCCP, QorKindDataExtension, "ShePart", "SheetModelerTests")
QOR_TIE(QorICutAndPastable, QorShmTestParmCCP)

namespace {
std::string Name(const QorBaseUnknown* iObject)
{
  QorISpecObject_var f(const_cast<QorBaseUnknown*>(iObject));
  return f ? f->GetName().ToUtf8() : "none";
}

class ShmViewTest : public ShmPartTest {
protected:
  void SetUp() override
  {
    ShmPartTest::SetUp();
    BindRecords();
    ASSERT_TRUE(manager && caution);
    EXPECT_EQ(Held(part, "ShePart"), parameters);
  }
  // Makes the part bound last a sheet-metal part and takes its interfaces.
  void BindRecords()
  {
    QorISpecObject_var su = QorISpecObject_var(
        CreateStartUp("ShePart", "ShePart", "QorISpecObject", cont, "", QorISpecObject_var()), QorAdopt);
    parameters = QorISpecObject_var(su->Instanciate("", cont, 0), QorAdopt);
    shmPart = QorIShmPart_var(static_cast<QorBaseUnknown*>(part));
    shmPart->SetSheetMetalParametersFeature(parameters);
    prt = QorIPrtPart_var(static_cast<QorBaseUnknown*>(part));
    manager = QorIShmManageView_var(static_cast<QorBaseUnknown*>(part));
    caution = QorIShmCaution_var(static_cast<QorBaseUnknown*>(part));
  }
  void TearDown() override
  {
    if (QorApplicationFrame::Exists()) QorApplicationFrame::Reset();
    ShmPartTest::TearDown();
  }
  QorISpecObject_var MainBody() { return QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool())); }
  QorISpecObject_var Pocket() { return QorISpecObject_var(StartUp("Pocket")->Instanciate("", cont, 0), QorAdopt); }
  static void Insert(const QorISpecObject_var& iFeature, const QorISpecObject_var& iAnchor)
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(iFeature))->Insert(iAnchor), S_OK);
  }
  void MakeCurrent(const QorISpecObject_var& iFeature)
  {
    QorIPrtManagement_var(static_cast<QorBaseUnknown*>(part))->SetCurrentFeature(iFeature);
  }
  QorShmViewKind View()
  {
    QorShmViewKind v = -1;
    EXPECT_EQ(manager->GetCurrentView(v), 1);
    return v;
  }
  // A flat pattern of dx x dy x dz mm on the feature's flattened output.
  void Flatten(const QorISpecObject_var& iFeature, double dx, double dy, double dz)
  {
    QorGeoFactory* factory = QorIPrtContainer_var(static_cast<QorBaseUnknown*>(cont))->GetGeometricContainer();
    QorBody_var body(QorOcct::MakeBody(factory, BRepPrimAPI_MakeBox(dx, dy, dz).Shape()));
    ASSERT_EQ(QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iFeature))->SetBodyOUT(1, body), S_OK);
  }
  static double Volume(QorISpecObject* iResult)
  {
    QorIGeometricalElement_var geometry(iResult);
    QorBody* body = geometry ? geometry->GetBody() : nullptr;
    return body ? body->GetVolume() : -1;
  }
  // The result the flattened display shows for a feature.
  static double ShownFlat(const QorISpecObject_var& iFeature)
  {
    QorIShmResultAccessFP_var access(static_cast<QorBaseUnknown*>(iFeature));
    QorISpecObject* result = nullptr;
    if (!access || FAILED(access->GetResultFeature(&result)) || !result) return -1;
    const double v = Volume(result);
    result->Release();
    return v;
  }

  QorISpecObject_var parameters;
  QorIShmPart_var shmPart;
  QorIPrtPart_var prt;
  QorIShmManageView_var manager;
  QorIShmCaution_var caution;
};
}  // namespace

// Walls may serve as the part's reference feature (as the features library's walls do).
TEST_F(ShmViewTest, SwapKeepsTheWallAndMovesAPocketToTheClosestMember)
{
  QorISpecObject_var wall1 = CreateWall(), wall2 = CreateWall();
  Insert(wall1, MainBody());
  Insert(wall2, wall1);
  MakeCurrent(wall2);
  EXPECT_EQ(View(), 0);
  EXPECT_EQ(manager->IsViewSwapable(), 0);  // no flat pattern yet
  Flatten(wall1, 40, 20, 1);
  Flatten(wall2, 60, 20, 1);
  EXPECT_EQ(manager->IsViewSwapable(), 1);

  // A wall current: kept (both records are the wall); the flattened display shows flat patterns.
  EXPECT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(View(), 1);
  EXPECT_TRUE(QorMMUIResultAccess::GetInterface() == IID_QorIShmResultAccessFP);
  EXPECT_EQ(prt->GetCurrentFeature(), wall2);
  EXPECT_EQ(Held(parameters, "ShmOldCurrFeatFP"), wall2);
  EXPECT_EQ(Held(parameters, "ShmOldCurrFeatFD"), wall2);
  EXPECT_NEAR(ShownFlat(wall2), 60 * 20 * 1, 1e-6);
  EXPECT_EQ(manager->IsViewSwapable(), 1);  // flattened: always
  EXPECT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(View(), 0);
  EXPECT_TRUE(QorMMUIResultAccess::GetInterface() == IID_QorIMMResultAccess);

  // A pocket after the last wall: flattened, the closest previous member is current and the pocket shows
  // its flat pattern; back folded, the pocket is current again.
  QorISpecObject_var pocket = Pocket();
  Insert(pocket, wall2);
  MakeCurrent(pocket);
  EXPECT_EQ(caution->IsFeatureNavigable(pocket), 1);
  EXPECT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(prt->GetCurrentFeature(), wall2);
  EXPECT_EQ(Held(parameters, "ShmOldCurrFeatFD"), pocket);
  EXPECT_NEAR(ShownFlat(pocket), 60 * 20 * 1, 1e-6);
  EXPECT_EQ(caution->IsFeatureNavigable(pocket), 0);
  EXPECT_EQ(caution->IsFeatureNavigable(wall1), 1);
  EXPECT_EQ(caution->IsNecessaryToHideExternalCommands(), 1);
  EXPECT_EQ(caution->IsInCurrentView(wall1), E_FAIL);
  EXPECT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(prt->GetCurrentFeature(), pocket);
  EXPECT_EQ(caution->IsInCurrentView(wall1), S_OK);
  EXPECT_EQ(caution->IsNecessaryToHideExternalCommands(), 0);

  // A pocket before every wall: no swap, and nothing to show flattened.
  QorISpecObject_var first = Pocket();
  Insert(first, MainBody());
  MakeCurrent(first);
  EXPECT_EQ(manager->IsViewSwapable(), 0);
  EXPECT_EQ(ShownFlat(first), -1);
}

TEST_F(ShmViewTest, SwapOfAPartAnotherEditorShowsIsDeclined)
{
  QorISpecObject_var wall = CreateWall();
  Insert(wall, MainBody());
  Flatten(wall, 10, 10, 1);
  // Another part in the current editor: declined, nothing changes.
  QorDocument* other = QorDocumentServices::New("QorPart");
  QorApplicationFrame::GetFrame()->OpenEditor(other);
  ASSERT_TRUE(QorFrmEditor::GetCurrentEditor());
  const QorISpecObject_var current = prt->GetCurrentFeature();
  EXPECT_EQ(manager->SwapView(), 0);
  EXPECT_EQ(View(), 0);
  EXPECT_EQ(prt->GetCurrentFeature(), current);
  EXPECT_FALSE(Held(parameters, "ShmOldCurrFeatFP"));
  // Its own editor: the swap goes on and the editor's headers are refreshed for the part.
  QorFrmEditor* own = QorApplicationFrame::GetFrame()->OpenEditor(doc);
  const int refreshes = own->GetHeaderRefreshCount();
  EXPECT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(View(), 1);
  EXPECT_EQ(own->GetHeaderRefreshCount(), refreshes + 1);
}

TEST_F(ShmViewTest, ProceduralViewIsReadOncePerProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* value;
    int code;
  } cases[] = {{nullptr, 11}, {"0", 0}, {"1", 12}, {"2", 13}, {"3", 11}};
  for (const auto& c : cases) {
    auto run = [&] {
      if (c.value)
        setenv("QORKX_SHMPROCVIEW", c.value, 1);
      else
        unsetenv("QORKX_SHMPROCVIEW");
      QorShmViewKind first = -1, second = -1;
      GetDualViewValues(first, second);
      setenv("QORKX_SHMPROCVIEW", "0", 1);  // read once: a later change is ignored
      QorShmViewKind again1 = -1, again2 = -1;
      GetDualViewValues(again1, again2);
      std::exit(again1 == first && again2 == second ? first * 10 + second : 99);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.code), "") << (c.value ? c.value : "unset");
  }
}

TEST_F(ShmViewTest, InsertionRules)
{
  QorISpecObject_var wall1 = CreateWall(), wall2 = CreateWall(), automatic = CreateAuto(), pocket = Pocket();
  Insert(wall1, MainBody());
  Insert(wall2, wall1);
  Insert(automatic, wall2);
  Insert(pocket, automatic);
  shmPart->SetReferenceFeature(wall1);
  QorISpecObject_var generated = CreateWall();
  QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(Held(automatic, "ShmComponentFD")))->AppendToResult(generated);
  QorISpecObject_var tool = Held(Held(automatic, "ShmComponentFD"), "ShmGeneratedTool");
  QorISpecObject_var body2 = prt->CreateBody("Body.2");
  ASSERT_TRUE(body2);
  QorISpecObject_var newPad = Pocket(), newWall = CreateWall();
  const struct {
    const char* what;
    QorISpecObject_var destination, candidate;
    std::string key;  // "" accepted
  } cases[] = {
      {"pad after a generated feature", generated, newPad, "ShmInputErr6"},
      {"pad between two walls", wall1, newPad, "ShmInputErr1"},
      {"pad after the last member", automatic, newPad, ""},
      {"wall in a second body", body2, newWall, "ShmInputErr2"},
      {"wall in the generated tool", tool, newWall, ""},
      {"wall after a pad that follows members", pocket, newWall, "ShmInputErr3"},
      {"wall before the reference", MainBody(), newWall, "ShmInputErr5"},
      {"wall between walls", wall1, newWall, ""},
      {"no candidate", wall1, QorISpecObject_var(), "ShmIntErr1"},
      {"candidate on itself", wall1, wall1, "ShmIntErr1"},
  };
  for (const auto& c : cases) {
    std::string key = RaisedKey([&] { EXPECT_EQ(caution->Insertable(c.destination, c.candidate), 1) << c.what; });
    EXPECT_EQ(key, c.key) << c.what;
  }
  // No destination: after the current feature.
  MakeCurrent(automatic);
  EXPECT_EQ(RaisedKey([&] { caution->Insertable(QorISpecObject_var(), newPad); }), "");
  MakeCurrent(wall1);
  EXPECT_EQ(RaisedKey([&] { caution->Insertable(QorISpecObject_var(), newPad); }), "ShmInputErr1");
  // Flattened, no part-design feature is inserted anywhere.
  Flatten(wall2, 10, 10, 1);
  MakeCurrent(wall2);
  ASSERT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(RaisedKey([&] { caution->Insertable(automatic, newPad); }), "ShmInputErr4");
}

TEST_F(ShmViewTest, TreeShowsGeneratedFeaturesUnderTheAutomaticFeatureAndMenusFollowGeneration)
{
  QorISpecObject_var wall = CreateWall(), automatic = CreateAuto();
  Insert(wall, MainBody());
  Insert(automatic, wall);
  QorISpecObject_var g1 = CreateWall(), g2 = CreateWall();
  QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(Held(automatic, "ShmComponentFD")));
  generator->AppendToResult(g1);
  generator->AppendToResult(g2);
  auto children = [](const QorISpecObject_var& f) {
    std::vector<std::string> names;
    QorINavigateObject_var navigate(static_cast<QorBaseUnknown*>(f));
    if (!navigate) return std::vector<std::string>{"no navigation"};
    std::unique_ptr<QorListValQorBaseUnknown_var> list(navigate->GetChildren());
    for (int i = 1; list && i <= list->Size(); ++i) names.push_back(Name((*list)[i].Ptr()));
    return names;
  };
  const std::vector<std::string> generated{Name(g1), Name(g2)};
  EXPECT_EQ(children(automatic), generated);
  EXPECT_EQ(children(wall), std::vector<std::string>{});
  Flatten(wall, 10, 10, 1);
  MakeCurrent(wall);
  ASSERT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(children(automatic), generated);  // in every view

  // Menus, in an editor of the part.
  QorApplicationFrame::GetFrame()->OpenEditor(doc);
  auto menu = [](const QorISpecObject_var& f) {
    std::vector<std::string> names;
    QorIContextualSubMenu_var sub(static_cast<QorBaseUnknown*>(f));
    if (!sub) return std::vector<std::string>{"no menu"};
    for (QorCmdAccess* item = sub->GetSubMenu(); item; item = item->GetNext()) names.push_back(item->GetName().ToStdString());
    return names;
  };
  EXPECT_EQ(menu(wall), (std::vector<std::string>{"PrtEditParm", "Separator1", "PrtReorder", "PrtActivate", "Separator2",
                                                  "PrtResetProp"}));
  EXPECT_EQ(menu(wall), menu(wall));  // a fresh chain each time
  EXPECT_EQ(menu(g1), (std::vector<std::string>{"PrtActivate", "Separator2", "PrtResetProp"}));
}

TEST_F(ShmViewTest, PartWithoutParametersHasNoRules)
{
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::New("QorPart"));
  EXPECT_FALSE(QorIShmCaution_var(static_cast<QorBaseUnknown*>(part)));
  QorShmViewKind v = -1;
  QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->GetCurrentView(v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->SetCurrentFeature(), 0);
  // Becoming a sheet-metal part refreshes the headers of the editor showing it.
  QorFrmEditor* editor = QorApplicationFrame::GetFrame()->OpenEditor(doc);
  const int refreshes = editor->GetHeaderRefreshCount();
  QorISpecObject_var su(CreateStartUp("ShePart", "ShePart", "QorISpecObject", cont, "", QorISpecObject_var()), QorAdopt);
  ASSERT_EQ(QorIShmPart_var(static_cast<QorBaseUnknown*>(part))
                ->SetSheetMetalParametersFeature(QorISpecObject_var(su->Instanciate("", cont, 0), QorAdopt)),
            0);
  EXPECT_EQ(editor->GetHeaderRefreshCount(), refreshes + 1);
  EXPECT_TRUE(QorIShmCaution_var(static_cast<QorBaseUnknown*>(part)));
}

TEST_F(ShmViewTest, BodyCurrentStaysCurrentInBothViews)
{
  QorISpecObject_var wall = CreateWall();
  Insert(wall, MainBody());
  Flatten(wall, 10, 10, 1);
  MakeCurrent(MainBody());
  ASSERT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(prt->GetCurrentFeature(), MainBody());
  EXPECT_EQ(Held(parameters, "ShmOldCurrFeatFP"), MainBody());
  ASSERT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(prt->GetCurrentFeature(), MainBody());
}

TEST_F(ShmViewTest, CopyPasteAndDeletionRules)
{
  QorISpecObject_var wall1 = CreateWall(), wall2 = CreateWall(), automatic = CreateAuto();
  Insert(wall1, MainBody());
  Insert(wall2, wall1);
  Insert(automatic, wall2);
  ASSERT_EQ(Name(shmPart->GetReferenceFeature()), Name(wall1));
  QorISpecObject_var generated = CreateWall();
  QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(Held(automatic, "ShmComponentFD")))->AppendToResult(generated);
  auto ccp = [](const QorISpecObject_var& f) { return QorIMechanicalCCP_var(static_cast<QorBaseUnknown*>(f)); };
  auto ccpable = [](const QorISpecObject_var& f, bool iDelete) {
    int answer = -1;
    QorUnicodeString message("x");
    QorICCPable_var c(static_cast<QorBaseUnknown*>(f));
    if (iDelete)
      c->CanBeDeleted(QorListValQorBaseUnknown_var(), answer, message);
    else
      c->CanBeCopied(QorListValQorBaseUnknown_var(), answer, message);
    EXPECT_TRUE(message.IsEmpty());
    return answer;
  };
  const struct {
    const char* what;
    int answer, expected;
  } cases[] = {
      {"reference wall followed by members: delete", ccp(wall1)->CanBeDeleted({}), 0},
      {"second wall: delete", ccp(wall2)->CanBeDeleted({}), 1},
      {"wall: copy", ccp(wall2)->CanBeCopied(), 1},
      {"automatic feature: copy", ccp(automatic)->CanBeCopied(), 0},
      {"automatic feature: delete", ccp(automatic)->CanBeDeleted({}), 1},
      {"generated: delete (mechanical)", ccp(generated)->CanBeDeleted({}), 0},
      {"generated: delete (user)", ccpable(generated, true), 0},
      {"generated: copy (user)", ccpable(generated, false), 0},
      {"wall: delete (user)", ccpable(wall2, true), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  // Once its protection is lifted, a generated feature passes the mechanical question but not the user's.
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(generated))->SetCCPProtection(0);
  EXPECT_EQ(ccp(generated)->CanBeDeleted({}), 1);
  EXPECT_EQ(ccpable(generated, true), 0);
  // The last member of the part may go.
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(automatic))->Remove();
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(wall2))->Remove();
  EXPECT_EQ(ccp(wall1)->CanBeDeleted({}), 1);

  // Paste context: in its definition view anywhere; outside it, on a body only.
  QorPathElement noBody(static_cast<QorBaseUnknown*>(part)), onBody(static_cast<QorBaseUnknown*>(part));
  onBody.AddChildElement(MainBody());
  onBody.AddChildElement(automatic);
  onBody.AddChildElement(generated);
  EXPECT_EQ(ccp(wall1)->IsElementValidForPaste(&noBody), 1);
  EXPECT_EQ(ccp(automatic)->IsElementValidForPaste(&onBody), 0);  // nothing is pasted onto it
  QorBaseUnknown_var destination;
  EXPECT_EQ(QorIMfShapeCCP_var(static_cast<QorBaseUnknown*>(wall1))->SearchShapeFeatureDestination(&onBody, destination),
            S_OK);
  EXPECT_EQ(Name(destination.Ptr()), Name(automatic));
  QorPathElement empty;
  EXPECT_EQ(QorIMfShapeCCP_var(static_cast<QorBaseUnknown*>(wall1))->SearchShapeFeatureDestination(&empty, destination),
            S_OK);
  EXPECT_FALSE(destination);
  Flatten(wall1, 10, 10, 1);
  MakeCurrent(wall1);
  ASSERT_EQ(manager->SwapView(), 1);
  EXPECT_EQ(ccp(wall1)->IsElementValidForPaste(&noBody), 0);
  EXPECT_EQ(ccp(wall1)->IsElementValidForPaste(&onBody), 1);
  EXPECT_EQ(RaisedKey([&] { QorShmCCPManager manager(MainBody()); }), "ShmIntErr1");
}

TEST_F(ShmViewTest, AdaptedFeaturePlugsAndResults)
{
  QorISpecObject_var wall = CreateWall(), adapted;
  ASSERT_EQ(factory->CreateAdaptedFeature(part, Def("ShmTestPocket", "Pocket"), 0, adapted), S_OK);
  Insert(wall, MainBody());
  Insert(adapted, wall);
  auto names = [](const QorListValQorISpecAttribute_var& l) {
    std::string s;
    for (int i = 1; i <= l.Size(); ++i) s += (i > 1 ? " " : "") + l[i]->GetName().ToUtf8();
    return s;
  };
  QorIShapeInOutPlugs_var plugs(static_cast<QorBaseUnknown*>(adapted));
  ASSERT_TRUE(plugs);
  QorListValQorISpecAttribute_var in, out;
  EXPECT_EQ(plugs->GetInOutPlugs(in, out), S_OK);
  EXPECT_EQ(names(in), "ResultIN ResultIN_ShmFP ResultIN_ShmUMFD ResultIN_ShmUMFP");
  EXPECT_EQ(names(out), "ResultOUT ResultOUT_ShmFP ResultOUT_ShmUMFD ResultOUT_ShmUMFP");
  // Next to another adapted member: its four inputs; next to a part-design feature: the plain result only.
  QorISpecObject_var other;
  factory->CreateAdaptedFeature(part, Def("ShmTestPocket", "Pocket"), 0, other);
  EXPECT_EQ(plugs->GetInOutPlugsWith(other, in, out), S_OK);
  EXPECT_EQ(in.Size(), 4);
  EXPECT_EQ(out.Size(), 4);
  EXPECT_EQ(plugs->GetInOutPlugsWith(Pocket(), in, out), S_OK);
  EXPECT_EQ(names(in) + "/" + names(out), "ResultIN/ResultOUT");
  // Flattened result: the flat-pattern output, made once.
  QorIShmResultAccessFP_var access(static_cast<QorBaseUnknown*>(adapted));
  QorISpecObject *first = nullptr, *second = nullptr;
  ASSERT_EQ(access->GetResultFeature(&first), S_OK);
  ASSERT_TRUE(first);
  EXPECT_EQ(access->GetResultFeature(&second), S_OK);
  EXPECT_EQ(first, second);
  QorISpecObject_var existing;
  QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(adapted))->GetExistingResultOUT(1, existing);
  EXPECT_EQ(existing, QorISpecObject_var(first));
  first->Release();
  second->Release();
  QorISpecAttribute_var current;
  EXPECT_EQ(QorIShapeInOutAccess_var(static_cast<QorBaseUnknown*>(adapted))->GetAttributeOutOnCurrentContext(current), S_OK);
  EXPECT_EQ(current->GetName().ToUtf8(), "ResultOUT");
}

// The user's path: a saved sheet-metal part opened on qorhost shows its generated features under their
// automatic feature and the sheet-metal menus; reopened, it is folded and keeps its swap records.
TEST_F(ShmViewTest, SavedPartOnQorhost)
{
  QorISpecObject_var wall = CreateWall(), automatic = CreateAuto();
  Insert(wall, MainBody());
  Insert(automatic, wall);
  QorISpecObject_var generated = CreateWall();
  QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(Held(automatic, "ShmComponentFD")))->AppendToResult(generated);
  Flatten(wall, 30, 20, 1);
  MakeCurrent(wall);
  ASSERT_EQ(manager->SwapView(), 1);
  ASSERT_EQ(View(), 1);
  const std::string wallName = Name(wall), autoName = Name(automatic), generatedName = Name(generated);
  TempDir dir;
  const std::string path = dir.Path() + "/Sheet.QorPart", script = dir.Path() + "/sheet.qor";
  QorDocumentServices::SaveAs(doc, path.c_str());
  {
    std::ofstream out(script);
    out << "open " << path << "\ntree\nmenu PartBody/" << wallName << "\nmenu PartBody/" << autoName << "/"
        << generatedName << "\n";
  }
  std::string output;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((std::string(QORHOST_PATH) + " " + script + " 2>&1").c_str(), "r"),
                                               pclose);
    ASSERT_TRUE(pipe);
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  }
  const std::string expected[] = {
      // Walls show the sheet-metal design looks: their icon, the current one marked.
      "  PartBody icon=MechanicalTool mask=- mark=-1\n    " + wallName + " icon=I_Wall mask=- mark=1\n    " + autoName +
          " icon=AutoBend mask=- mark=-1\n      " + generatedName + " icon=I_Wall mask=- mark=0\n",
      "menu: Cut Copy Paste Delete Properties PrtEditParm - PrtReorder PrtActivate - PrtResetProp\n",
      "menu: Cut Copy Paste Delete Properties PrtActivate - PrtResetProp\n",
      "\nOK\n",
  };
  for (const std::string& e : expected) EXPECT_NE(output.find(e), std::string::npos) << e << "\nin:\n" << output;
  // Reopened here: flattened as it was saved, the records of the last swap kept.
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  QorShmViewKind view = -1;
  QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->GetCurrentView(view);
  EXPECT_EQ(view, 1);
  QorISpecObject_var parametersBack = Held(part, "ShePart");
  EXPECT_EQ(Name(Held(parametersBack, "ShmOldCurrFeatFP")), wallName);
  EXPECT_EQ(Name(Held(parametersBack, "ShmOldCurrFeatFD")), wallName);
}

TEST_F(ShmViewTest, ParametersGoOnlyOnceNoMemberIsLeft)
{
  // A feature holding the parameters as its input: the default removal waits for it, the plain one does not.
  QorISpecObject_var su(CreateStartUp("ShmTestUser", "ShmTestUser", "QorISpecObject", cont, "", QorISpecObject_var()),
                        QorAdopt);
  QorISpecAttribute_var(su->AddAttribute("Parms", 23, 1), QorAdopt);
  QorISpecObject_var user(su->Instanciate("", cont, 0), QorAdopt);
  QorShmAttr(user, "Parms")->SetSpecObject(parameters, 0, 0, 0);
  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(parameters));
  ASSERT_TRUE(ccp);
  auto inBoundary = [&] {
    QorListValQorBaseUnknown_var objects, boundary;
    objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(parameters)));
    ccp->BoundaryRemove(boundary, &objects, nullptr);
    for (int i = 1; i <= boundary.Size(); ++i)
      if (boundary[i]->GetImpl() == parameters->GetImpl()) return true;
    return false;
  };
  QorISpecObject_var wall = CreateWall();
  Insert(wall, MainBody());
  EXPECT_FALSE(inBoundary());
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(wall))->Remove();
  EXPECT_TRUE(inBoundary());
}

TEST_F(ShmViewTest, EditorActivationAppliesTheViewOfThePartShown)
{
  // The frame's layout exists before the part's view manager is made: the manager follows the editors.
  QorApplicationFrame::GetFrame();
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::New("QorPart"));
  BindRecords();
  QorISpecObject_var wall = CreateWall();
  Insert(wall, MainBody());
  Flatten(wall, 10, 10, 1);
  MakeCurrent(wall);
  QorApplicationFrame::GetFrame()->OpenEditor(doc);
  ASSERT_EQ(manager->SwapView(), 1);
  EXPECT_TRUE(QorMMUIResultAccess::GetInterface() == IID_QorIShmResultAccessFP);
  // An editor showing no part, then another part's folded view; back to this part: flattened again.
  QorApplicationFrame::GetFrame()->OpenEditor(QorDocumentServices::New("QorProduct"));
  QorMMUIResultAccess::SetInterface(IID_QorIMMResultAccess);
  QorApplicationFrame::GetFrame()->OpenEditor(doc);
  EXPECT_TRUE(QorMMUIResultAccess::GetInterface() == IID_QorIShmResultAccessFP);
}

TEST_F(ShmViewTest, ResultAccessPerViewOfWallsAndAutomaticFeatures)
{
  QorISpecObject_var wall = CreateWall(), automatic = CreateAuto();
  Insert(wall, MainBody());
  Insert(automatic, wall);
  auto ask = [](const QorISpecObject_var& f, const IID& iid, bool geo) {
    void* p = nullptr;
    if (FAILED(static_cast<QorBaseUnknown*>(f)->QueryInterface(iid, &p)) || !p) return QorISpecObject_var();
    auto* access = static_cast<QorIResultAccess*>(static_cast<QorBaseUnknown*>(p));
    QorISpecObject* out = nullptr;
    if (geo)
      access->GetGeoFeature(&out);
    else
      access->GetResultFeature(&out);
    QorBaseUnknown* symbol = access;
    EXPECT_EQ(access->GetSymbol(&symbol), E_NOTIMPL);
    EXPECT_EQ(symbol, nullptr);
    access->Release();
    QorISpecObject_var r(out);
    if (out) out->Release();
    return r;
  };
  QorISpecObject_var fd = Held(wall, "ShmComponentFD"), fp = Held(wall, "ShmComponentFP");
  // A wall: its folded component stands for it in both views; each view shows its component's output.
  EXPECT_EQ(ask(wall, IID_QorIMMResultAccess, true), fd);
  EXPECT_EQ(ask(wall, IID_QorIShmResultAccessFP, true), fd);
  QorISpecObject_var folded = ask(wall, IID_QorIMMResultAccess, false);
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded, QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(fd))->GetResultOUT(0));
  EXPECT_EQ(ask(wall, IID_QorIShmResultAccess, false), folded);
  Flatten(wall, 30, 20, 1);
  QorISpecObject_var flat = ask(wall, IID_QorIShmResultAccessFP, false);
  EXPECT_NEAR(Volume(flat), 600, 1e-6);
  // An automatic feature stands for itself; it shows its default result until it generates, then its last
  // generated feature's output.
  EXPECT_EQ(ask(automatic, IID_QorIShmResultAccessFP, true), automatic);
  QorISpecObject_var before = ask(automatic, IID_QorIMMResultAccess, false);
  ASSERT_TRUE(before);
  EXPECT_EQ(before, Held(Held(automatic, "ShmComponentFD"), "ShmDefaultResult"));
  QorISpecObject_var g1 = CreateWall(), g2 = CreateWall();
  QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(Held(automatic, "ShmComponentFD")));
  generator->AppendToResult(g1);
  generator->AppendToResult(g2);
  Flatten(g2, 10, 20, 2);
  EXPECT_NEAR(Volume(ask(automatic, IID_QorIShmResultAccessFP, false)), 400, 1e-6);
  EXPECT_EQ(ask(automatic, IID_QorIMMResultAccess, false),
            QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(g2))->GetResultOUT(0));
}

// A wall without its folded-component attribute, as in a damaged document: its folded result access
// answers E_FAIL with no result and raises nothing; the wall carries an update error naming it. An update
// error the wall already had is kept; the flattened view, whose component is whole, still answers.
TEST_F(ShmViewTest, ResultAccessOfADamagedWallFailsAndMarksTheWall)
{
  QorISpecObject_var wall = CreateWall();
  Insert(wall, MainBody());
  QorISpecAttribute_var component = QorShmAttr(wall, "ShmComponentFD");
  ASSERT_TRUE(component && SUCCEEDED(wall->RemoveAttribute(component)));
  ASSERT_FALSE(QorShmAttr(wall, "ShmComponentFD"));
  auto result = [&](const IID& iid) {
    void* p = nullptr;
    if (FAILED(static_cast<QorBaseUnknown*>(wall)->QueryInterface(iid, &p)) || !p) return S_OK;
    auto* access = static_cast<QorIResultAccess*>(static_cast<QorBaseUnknown*>(p));
    QorISpecObject* out = nullptr;
    HRESULT hr = access->GetResultFeature(&out);
    EXPECT_EQ(SUCCEEDED(hr), out != nullptr);
    if (out) out->Release();
    access->Release();
    return hr;
  };
  QorIUpdateError_var error(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(error);
  for (const IID* iid : {&IID_QorIMMResultAccess, &IID_QorIShmResultAccess}) {
    ASSERT_TRUE(SUCCEEDED(error->UnsetUpdateError()));
    EXPECT_EQ(result(*iid), E_FAIL);
    ASSERT_EQ(error->IsInError(), 1);
    const std::string diagnostic = error->GetUpdateError()->GetDiagnostic().ToUtf8();
    EXPECT_EQ(diagnostic.find("The sheet-metal data of " + wall->GetName().ToUtf8() + " is damaged"), 0u) << diagnostic;
  }
  QorMfErrUpdate earlier;
  earlier.SetDiagnostic(1, "earlier");
  ASSERT_TRUE(SUCCEEDED(error->SetUpdateError(&earlier)));
  EXPECT_EQ(result(IID_QorIMMResultAccess), E_FAIL);
  EXPECT_EQ(error->GetUpdateError()->GetDiagnostic().ToUtf8(), "earlier");
  EXPECT_EQ(result(IID_QorIShmResultAccessFP), S_OK);
}
