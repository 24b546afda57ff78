// Per-view results, components, insertion plugs and the part records, update errors, save and load.
#include "ShmTestFixture.h"

#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmRefFeature.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIShmUpdateError.h"

#include "Kernbase/QorDictionary.h"
#include "QorTestSupport.h"
#include "QorGeometricObjects/QorBody.h"

// Walls may serve as the part's reference feature (as the features library's walls do).
class QorShmTestWallRef : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmTestWallRef)
};
QOR_IMPLEMENT_CLASS(QorShmTestWallRef, QorExtensionAdapter, QorKindCodeExtension, "Wall", "SheetModelerTests")
QOR_TIE(QorIShmRefFeature, QorShmTestWallRef)

namespace {
class ShmBodyTest : public ShmPartTest {
protected:
  QorISpecObject_var MainBody()
  {
    return QorISpecObject_var(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  }
  QorISpecObject_var Pocket()
  {
    QorISpecObject_var su = StartUp("Pocket");
    return QorISpecObject_var(su->Instanciate("", cont, 0), QorAdopt);
  }
  static void Insert(const QorISpecObject_var& iFeature, const QorISpecObject_var& iAnchor)
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(iFeature))->Insert(iAnchor), S_OK);
  }
  QorISpecObject_var Parameters()
  {
    QorISpecObject_var su = QorISpecObject_var(
        CreateStartUp("ShePart", "ShePart", "QorISpecObject", cont, "", QorISpecObject_var()), QorAdopt);
    return QorISpecObject_var(su->Instanciate("", cont, 0), QorAdopt);
  }
};

std::string Name(const QorISpecObject_var& iFeature) { return iFeature ? iFeature->GetName().ToUtf8() : "none"; }
}  // namespace

TEST_F(ShmBodyTest, ResultSolidIsMadeOnceAndListedByItsComponent)
{
  QorISpecObject_var wall = CreateWall();
  QorIShmShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(body);
  QorISpecObject_var existing = part;
  EXPECT_EQ(body->GetExistingResultOUT(1, existing), S_OK);
  EXPECT_FALSE(existing);
  QorISpecObject_var fp = Held(wall, "ShmComponentFP");
  const int listed = QorShmAttr(fp, "_FtrList")->Size();
  QorISpecObject_var solid = body->GetResultOUT(1);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->IsSubTypeOf("MfSolidGeom"), 1);
  EXPECT_EQ(body->GetResultOUT(1), solid);
  QorISpecAttribute_var list = QorShmAttr(fp, "_FtrList");
  EXPECT_EQ(list->Size(), listed + 1);
  EXPECT_EQ(list->Locate(solid), listed + 1);
  EXPECT_EQ(body->GetExistingResultOUT(1, existing), S_OK);
  EXPECT_EQ(existing, solid);
  // The folded input is the output of nothing yet; view 4 is refused.
  EXPECT_FALSE(body->GetResultIN(0));
  EXPECT_EQ(RaisedKey([&] { body->GetResultOUT(4); }), "ShmIntErr1");
  QorBody_var none;
  EXPECT_EQ(body->GetBodyOUT(1, none), S_OK);
  EXPECT_FALSE(none);
  // The feature's result body is its folded output, else a default result.
  QorISpecObject_var shown = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(wall))->GetResultOUT();
  ASSERT_TRUE(shown);
  EXPECT_EQ(Held(wall, "ShmDefaultResult"), shown);
  EXPECT_EQ(QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(wall))->GetResultOUT(), shown);
  // A plain part-design feature is no member and has no per-view results.
  QorISpecObject_var pocket = Pocket();
  EXPECT_FALSE(QorIShmMember_var(static_cast<QorBaseUnknown*>(pocket)));
  EXPECT_TRUE(QorIShmMember_var(static_cast<QorBaseUnknown*>(wall)));
  EXPECT_EQ(RaisedKey([&] { QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pocket))->GetResultOUT(0); }),
            "ShmIntErr1");
}

TEST_F(ShmBodyTest, ComponentsAnswerTheirViewDualAliasAndOwner)
{
  QorISpecObject_var wall = CreateWall();
  QorISpecObject_var fd = Held(wall, "ShmComponentFD"), fp = Held(wall, "ShmComponentFP");
  QorIShmComponent_var cfd(static_cast<QorBaseUnknown*>(fd)), cfp(static_cast<QorBaseUnknown*>(fp));
  ASSERT_TRUE(cfd && cfp);
  EXPECT_EQ(cfd->GetViewType(), 0);
  EXPECT_EQ(cfp->GetViewType(), 1);
  QorISpecObject_var dual;
  EXPECT_EQ(cfd->GetDual(dual), 1);
  EXPECT_EQ(dual, fp);
  EXPECT_EQ(cfp->GetDual(dual), 1);
  EXPECT_EQ(dual, fd);
  QorISpecObject_var visible;
  EXPECT_EQ(QorIMfHiddenGeomElt_var(static_cast<QorBaseUnknown*>(fd))->GetVisibleFeature(visible), S_OK);
  EXPECT_EQ(visible, wall);
  // The component shows its owner's alias; setting its own changes nothing.
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(fd));
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->GetAlias(), wall->GetName());
  QorIAlias_var(static_cast<QorBaseUnknown*>(wall))->SetAlias("Base wall");
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Base wall");
  alias->SetAlias("Other");
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Base wall");
  // Plugs of a component: five and five, the other plug operations are not offered.
  QorIShapeInOutPlugs_var plugs(static_cast<QorBaseUnknown*>(fd));
  QorListValQorISpecAttribute_var in, out;
  EXPECT_EQ(plugs->GetInOutPlugs(in, out), S_OK);
  EXPECT_EQ(in.Size(), 5);
  EXPECT_EQ(out.Size(), 5);
  EXPECT_EQ(plugs->GetInPlugs(in), E_NOTIMPL);
  // A component no owner references has no view.
  QorISpecObject_var orphan = QorISpecObject_var(StartUp("Wall_FD")->Instanciate("", cont, 0), QorAdopt);
  EXPECT_EQ(RaisedKey([&] { QorIShmComponent_var(static_cast<QorBaseUnknown*>(orphan))->GetDual(dual); }),
            "ShmIntErr1");
  EXPECT_FALSE(dual);
  // A component put in the owner's attribute is the one the owner answers at the next question.
  QorIShmFeature_var owner(static_cast<QorBaseUnknown*>(wall));
  QorISpecObject_var asked;
  ASSERT_EQ(owner->GetComponent(0, asked), 1);
  EXPECT_EQ(asked, fd);
  ASSERT_TRUE(SUCCEEDED(QorShmAttr(wall, QorUnicodeString("ShmComponentFD"))->SetSpecObject(orphan, 0, 0, 0)));
  ASSERT_EQ(owner->GetComponent(0, asked), 1);
  EXPECT_EQ(asked, orphan);
}

TEST_F(ShmBodyTest, InsertionPlugsLinksAndReferenceFeature)
{
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(shmPart);
  QorISpecObject_var parameters = Parameters();
  EXPECT_EQ(shmPart->SetSheetMetalParametersFeature(parameters), 0);
  EXPECT_EQ(RaisedKey([&] { shmPart->SetSheetMetalParametersFeature(Parameters()); }), "ShmIntErr1");
  EXPECT_EQ(shmPart->GetSheetMetalParametersFeature(), parameters);

  QorISpecObject_var body = MainBody();
  QorISpecObject_var wall1 = CreateWall(), wall2 = CreateWall(), pocket = Pocket();
  Insert(wall1, body);
  Insert(pocket, wall1);
  Insert(wall2, wall1);  // between the first wall and the pocket
  EXPECT_EQ(Name(shmPart->GetReferenceFeature()), Name(wall1));
  EXPECT_EQ(Held(parameters, "WallRef"), wall1);

  // Who each plug reads: (feature, attribute) -> (feature, attribute).
  auto source = [](const QorISpecObject_var& f, const char* n) {
    QorISpecAttribute_var a = QorShmAttr(f, n);
    QorISpecAttribute_var s = a ? QorISpecAttribute_var(a->GetLinkedAttribute(), QorAdopt) : QorISpecAttribute_var();
    return s ? Name(QorISpecObject_var(s->GetOwner(), QorAdopt)) + "." + s->GetName().ToUtf8() : std::string("none");
  };
  const std::string w1 = Name(wall1), w2 = Name(wall2);
  struct Link {
    QorISpecObject_var object;
    const char* name;
    std::string source;
  } links[] = {
      {wall1, "ResultIN_ShmFD", w1 + ".ResultIN"},        // first sheet-metal feature: folded input on the plain one
      {wall2, "ResultIN_ShmFD", w1 + ".ResultOUT_ShmFD"}, // sheet-metal after sheet-metal: every view chained
      {wall2, "ResultIN_ShmFP", w1 + ".ResultOUT_ShmFP"},
      {wall2, "ResultIN_ShmUMFP", w1 + ".ResultOUT_ShmUMFP"},
      {wall2, "ResultIN", w1 + ".ResultOUT"},
      {pocket, "ResultIN", w2 + ".ResultOUT"},             // part-design after sheet-metal: the plain result only
      {body, "ResultOUT_ShmFP", w2 + ".ResultOUT_ShmFP"},  // before a part-design feature: the tool's outputs
      {body, "ResultOUT_ShmUMFD", w2 + ".ResultOUT_ShmUMFD"},
      {body, "ResultOUT_ShmUMFP", w2 + ".ResultOUT_ShmUMFP"},
  };
  for (const Link& l : links) EXPECT_EQ(source(l.object, l.name), l.source) << Name(l.object) << "." << l.name;
  EXPECT_NE(LinkOf(wall2, "ResultIN_ShmFD"), "self.ResultIN");
  // Plug lists offered to the feature added after: all views to a sheet-metal feature, the plain result to
  // a part-design one; a part-design feature with other inputs is refused.
  QorIShapeInOutPlugs_var plugs(static_cast<QorBaseUnknown*>(wall1));
  QorListValQorISpecAttribute_var in, out;
  EXPECT_EQ(plugs->GetInOutPlugsWith(wall2, in, out), 0);
  EXPECT_EQ(in.Size(), 5);
  EXPECT_EQ(out.Size(), 5);
  EXPECT_EQ(plugs->GetInOutPlugsWith(pocket, in, out), 0);
  EXPECT_EQ(in.Size(), 1);
  ASSERT_EQ(out.Size(), 1);
  EXPECT_EQ(out[1]->GetName().ToUtf8(), "ResultOUT");

  // Closest sheet-metal neighbours skip the part-design feature.
  QorISpecObject_var wall3 = CreateWall();
  Insert(wall3, pocket);
  QorIShmShapeFeatureBody_var third(static_cast<QorBaseUnknown*>(wall3));
  QorIShmShapeFeatureBody_var previous = third->GetClosestPreviousShape("QorIShmMember");
  EXPECT_EQ(QorBaseUnknown_var(previous), QorBaseUnknown_var(static_cast<QorBaseUnknown*>(wall2)));
  EXPECT_FALSE(QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(wall1))->GetClosestPreviousShape("QorIShmMember"));
  // Inserted after a part-design feature, a wall offering the marker becomes the reference.
  EXPECT_EQ(Name(shmPart->GetReferenceFeature()), Name(wall3));
  EXPECT_EQ(shmPart->SetReferenceFeature(QorISpecObject_var()), 0);
  EXPECT_FALSE(shmPart->GetReferenceFeature());
  EXPECT_EQ(RaisedKey([&] { shmPart->SetReferenceFeature(pocket); }), "ShmIntErr1");
}

TEST_F(ShmBodyTest, CaughtBuildErrorIsCarriedByTheVisibleFeature)
{
  QorISpecObject_var wall = CreateWall();
  QorISpecObject_var fd = Held(wall, "ShmComponentFD");
  QorIShmUpdateError_var onComponent(static_cast<QorBaseUnknown*>(fd));
  ASSERT_TRUE(onComponent);
  QorError* caught = nullptr;
  try {
    QorISpecObject_var none;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(wall))->GetComponent(3, none);
  } catch (QorError* e) {
    caught = e;
  }
  ASSERT_TRUE(caught);
  QorError* null = nullptr;
  EXPECT_EQ(onComponent->SetUpdateError(null), nullptr);
  QorMfErrUpdate* update = onComponent->SetUpdateError(caught);
  ASSERT_TRUE(update);
  EXPECT_EQ(caught, nullptr);
  EXPECT_FALSE(update->GetDiagnostic().IsEmpty());
  EXPECT_TRUE(QorIUpdateError_var(static_cast<QorBaseUnknown*>(wall))->IsInError());
  EXPECT_FALSE(QorIUpdateError_var(static_cast<QorBaseUnknown*>(fd))->IsInError());
  EXPECT_TRUE(onComponent->HasUpdateError());
  // An update error reaching an already sick feature is handed back as it is.
  QorError* again = update;
  EXPECT_EQ(onComponent->SetUpdateError(again), update);
  onComponent->UnsetUpdateError();
  EXPECT_FALSE(onComponent->HasUpdateError());
  update->Flush();
}

TEST_F(ShmBodyTest, SavedPartReopensWithItsFamiliesComponentsAndRecords)
{
  QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->SetSheetMetalParametersFeature(Parameters());
  QorListValQorShmAttrMap three;
  three.Append(QorShmAttrMap(23, 23, 0, "Sketch", 1, 4, "", 0));
  three.Append(QorShmAttrMap(28, 28, 0, "Length", 0, 1, "Length", 0));
  three.Append(QorShmAttrMap(28, 28, 0, "Angle", 0, 3, "Angle", 0));
  QorISpecObject_var wall = CreateWall(0, three);
  Insert(wall, MainBody());
  QorISpecObject_var automatic = CreateAuto();
  const std::string wallName = Name(wall), autoName = Name(automatic);
  auto snapshot = [&](const QorISpecObject_var& w, const QorISpecObject_var& a) {
    std::vector<std::string> s;
    QorISpecObject_var fd = Held(w, "ShmComponentFD"), fp = Held(w, "ShmComponentFP");
    for (const char* n : {"Wall", "Wall_FD", "Wall_FP", "AutoBend", "AutoBendGen"}) s.push_back(Name(StartUp(n)));
    s.push_back(Name(fd) + "/" + Name(fp) + "/" + Name(QorShmFather(fd)));
    for (const char* n : {"ResultIN_ShmFD", "ResultOUT", "ResultOUT_ShmFD"}) s.push_back(LinkOf(w, n));
    s.push_back(LinkOf(fp, "ResultIN_ShmDEF"));
    s.push_back(LinkOf(a, "ResultOUT_ShmFD"));
    s.push_back(std::to_string(QorShmAttr(w, "FlattenedViewOnOff")->GetInteger(0)));
    QorISpecObject_var parameters = Held(part, "ShePart");
    s.push_back(Name(parameters) + "->" + Name(Held(parameters, "WallRef")));
    s.push_back(std::to_string(QorIShmComponent_var(static_cast<QorBaseUnknown*>(fp))->GetViewType()));
    return s;
  };
  const std::vector<std::string> before = snapshot(wall, automatic);
  TempDir dir;
  const std::string path = dir.Path() + "/Sheet.QorPart";
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  QorISpecObject_var wallBack = QorISpecObject_var(cont->FindMemberByName(wallName.c_str()), QorAdopt);
  QorISpecObject_var autoBack = QorISpecObject_var(cont->FindMemberByName(autoName.c_str()), QorAdopt);
  ASSERT_TRUE(wallBack && autoBack);
  EXPECT_EQ(snapshot(wallBack, autoBack), before);
  // The reopened family goes on: a new wall reuses the stored startups.
  const int startUps = OwnStartUpCount();
  EXPECT_TRUE(CreateWall(0, three));
  EXPECT_EQ(OwnStartUpCount(), startUps);
  // A layout grown by one attribute: the stored wall needs the upgrade once.
  QorListValQorShmAttrMap four;
  four.Append(QorShmAttrMap(7, 7, 0, "Radius", 0, 3, "Radius", 0));
  four.Append(three);
  EXPECT_EQ(factory->ReferenceUpgradeNeeded(four, wallBack), S_OK);
  EXPECT_EQ(factory->UpgradeReference(four, wallBack), S_OK);
  EXPECT_EQ(LinkOf(Held(wallBack, "ShmComponentFD"), "Radius"), "Wall.Radius");
  EXPECT_EQ(factory->ReferenceUpgradeNeeded(four, wallBack), E_FAIL);
}
