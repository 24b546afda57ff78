// Copy, paste, early records and undo.
#include "QorTestSupport.h"
#include "SpecTestSupport.h"

#include "Kernbase/QorICreateInstance.h"

#include <algorithm>
#include <set>
#include <utility>

// A copy/paste extension that records the source of each pasted object.
static std::vector<std::string> gAssociations;
class QorESpmTestCCP : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorESpmTestCCP)
public:
  int Update(QorBaseUnknown_Associations& a, const QorFormat* f, QorListValQorBaseUnknown_var& p) override
  {
    QorISpecObject_var me(GetImpl());
    QorISpecObject_var src(a.WasAssociatedTo(GetImpl()));
    gAssociations.push_back(me->GetName().ToUtf8() + "<-" + (src ? src->GetName().ToUtf8() : "?"));
    return ObjectCCP_SPEC::Update(a, f, p);
  }
};
QOR_IMPLEMENT_CLASS(QorESpmTestCCP, ObjectCCP_SPEC, QorKindCodeExtension, "SpmCopied", "QorSpmTests")
QOR_TIE(QorICutAndPastable, QorESpmTestCCP)

// A feature type whose objects refuse their deletion.
class QorESpmTestPinned : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorESpmTestPinned)
public:
  int BoundaryRemove(QorListValQorBaseUnknown_var&, const QorListValQorBaseUnknown_var*, const QorFormat*) override
  {
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(QorESpmTestPinned, ObjectCCP_SPEC, QorKindCodeExtension, "SpmPinned", "QorSpmTests")
QOR_TIE(QorICutAndPastable, QorESpmTestPinned)

// A feature type with every attribute these tests use.
static QorISpecObject_var Feature(SpecTest& t, const QorIContainer_var& c)
{
  QorISpecObject* s = CreateStartUp("SpmCopied", "SpmCopied", "QorISpecObject", c, "", QorISpecObject_var());
  QorISpecObject_var su(s);
  s->Release();
  for (auto [n, k] : std::vector<std::pair<const char*, int>>{
           {"ref", tk_specobject}, {"ref2", tk_specobject}, {"comp", tk_component}, {"early", tk_component},
           {"value", tk_double}, {"count", tk_integer}}) {
    QorISpecAttribute* a = su->AddAttribute(n, k, 0);
    a->Release();
  }
  QorISpecAttribute* l = su->AddAttribute("refs", tk_list, tk_specobject, 0);
  l->Release();
  return su;
}

class CopyTest : public SpecTest {
protected:
  void SetUp() override
  {
    SpecTest::SetUp();
    src = NewPart(c1);
    dst = NewPart(c2);
    su = Feature(*this, c1);
    sketch = New(su, c1, "Sketch");
    F = New(su, c1, "F");
    C = New(su, c1, "C");
    Attr(F, "comp")->SetSpecObject(C, 0, 0, 0);
    Attr(C, "ref")->SetSpecObject(F, 0, 0, 0);   // inside the boundary
    Attr(F, "ref")->SetSpecObject(sketch, 0, 0, 0);  // outside it
    Attr(F, "ref2")->Link(Attr(C, "ref"), 0);
    Attr(F, "value")->SetDouble(2.5, 0);
    QorEarlyFeatContainer ec(c1);
    early = new QorSpmTestEarly("SpmRec", &ec);
    QorIEarlySpec_var es(static_cast<QorBaseUnknown*>(early));
    es->SetDouble(7.25, 1);
    es->SetSpecObject(sketch, 1, 0, 0);
    es->SetSpecObject(C, 2, 0, 0);
    es->SetBoolean(1, 1);
    Attr(F, "early")->SetSpecObject(early, 0, 0, 0);
    early->Release();
    gAssociations.clear();
  }
  // F copied and pasted into a container: what was pasted (empty when the copy or the paste fails).
  QorListValQorBaseUnknown_var Paste(const QorFormat* format, const QorIContainer_var& into)
  {
    QorListValQorBaseUnknown_var sel, pasted;
    sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(F)));
    QorBaseUnknown_var ex = QorSpecCopy(sel, format);
    if (!ex || FAILED(QorSpecPaste(ex, into, format, pasted))) pasted.RemoveAll();
    return pasted;
  }
  QorDocument *src = nullptr, *dst = nullptr;
  QorIContainer_var c1, c2;
  QorISpecObject_var su, sketch, F, C;
  QorSpmTestEarly* early = nullptr;
};

TEST_F(CopyTest, CopiesRemapWhatIsInsideTheBoundaryAndFormatsDecideTheRest)
{
  struct Case {
    const QorFormat* format;
    bool keepsOutside;
  };
  for (Case k : {Case{nullptr, true}, Case{QorFormat::BreakLink(), false}}) {
    gAssociations.clear();
    QorListValQorBaseUnknown_var pasted = Paste(k.format, c2);
    ASSERT_EQ(pasted.Size(), 3);  // the feature, its component and its early object
    QorISpecObject_var F2(pasted[1].Ptr());
    QorISpecObject_var C2 = Obj(Attr(F2, "comp")->GetSpecObject(0));
    ASSERT_TRUE(C2);
    EXPECT_NE(C2, C);
    EXPECT_EQ(Obj(C2->GetFather()), F2);
    EXPECT_EQ(Obj(Attr(C2, "ref")->GetSpecObject(0)), F2);
    EXPECT_EQ(Obj(Attr(F2, "ref2")->GetLinkedAttribute()), Attr(C2, "ref"));
    EXPECT_EQ(Attr(F2, "value")->GetDouble(0), 2.5);
    EXPECT_EQ(Obj(F2->GetFeatContainer()), c2);
    if (k.keepsOutside) EXPECT_EQ(Obj(Attr(F2, "ref")->GetSpecObject(0)), sketch);
    else EXPECT_EQ(Attr(F2, "ref")->IsValuated(), 0);
    // The early object is copied with its record.
    QorIEarlySpec_var e2(static_cast<QorBaseUnknown*>(Obj(Attr(F2, "early")->GetSpecObject(0))));
    ASSERT_TRUE(e2);
    EXPECT_NE(static_cast<QorBaseUnknown*>(e2)->GetImpl(), static_cast<QorBaseUnknown*>(early));
    EXPECT_EQ(e2->GetDouble(1), 7.25);
    EXPECT_EQ(e2->GetBoolean(1), 1);
    EXPECT_EQ(Obj(e2->GetSpecObject(2)), C2);
    EXPECT_EQ(Obj(e2->GetSpecObject(1)), k.keepsOutside ? sketch : QorISpecObject_var());
    // Update received the associations (pasted <- source).
    EXPECT_EQ(gAssociations, (std::vector<std::string>{Name(F2) + "<-F", Name(C2) + "<-C"}));
  }
  // The source is untouched.
  EXPECT_EQ(Obj(Attr(F, "comp")->GetSpecObject(0)), C);
}

TEST_F(CopyTest, PastingIntoTheSameContainerRenamesAndCutDeletesTheSource)
{
  QorListValQorBaseUnknown_var pasted = Paste(nullptr, c1);
  ASSERT_GT(pasted.Size(), 0);
  QorISpecObject_var F2(pasted[1].Ptr());
  EXPECT_EQ(Name(F2), "F.1");

  QorListValQorBaseUnknown_var sel;
  sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(F)));
  QorBaseUnknown_var ex;
  ASSERT_EQ(QorSpecCut(sel, nullptr, ex), S_OK);
  ASSERT_TRUE(ex);
  EXPECT_FALSE(Obj(F->GetFeatContainer()));
  EXPECT_FALSE(Obj(C->GetFeatContainer()));
  QorListValQorBaseUnknown_var again;
  ASSERT_EQ(QorSpecPaste(ex, c2, nullptr, again), S_OK);
  ASSERT_GT(again.Size(), 0);
  EXPECT_EQ(Name(QorISpecObject_var(again[1].Ptr())), "F");
}

TEST_F(CopyTest, ACutWhoseDeletionIsRefusedFailsAndLeavesEverythingInPlace)
{
  QorISpecObject_var pinned(CreateStartUp("SpmPinned", "SpmPinned", "QorISpecObject", c1, "SpmCopied", su), QorAdopt);
  QorISpecObject_var P = New(pinned, c1, "P");
  std::string before = DumpDocument(src);
  // The pinned object alone, and with an object that would go: the copy is made, the deletion refused.
  for (auto& objects : {std::vector<QorISpecObject_var>{P}, std::vector<QorISpecObject_var>{F, P}}) {
    QorListValQorBaseUnknown_var sel;
    for (auto& o : objects) sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(o)));
    ASSERT_TRUE(QorSpecCopy(sel, nullptr));
    EXPECT_EQ(QorSpecDelete(sel), E_FAIL);
    QorBaseUnknown_var ex = QorSpecCopy(sel, nullptr);  // a former result, emptied by the failure
    EXPECT_EQ(QorSpecCut(sel, nullptr, ex), E_FAIL);
    EXPECT_FALSE(ex);
    EXPECT_EQ(DumpDocument(src), before);
    for (auto& o : {P, F, C}) EXPECT_EQ(Obj(o->GetFeatContainer()), c1);
  }
  // Without the pinned object, the cut goes through.
  QorListValQorBaseUnknown_var sel;
  sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(F)));
  QorBaseUnknown_var ex;
  EXPECT_EQ(QorSpecCut(sel, nullptr, ex), S_OK);
  EXPECT_TRUE(ex);
  EXPECT_FALSE(Obj(F->GetFeatContainer()));
  EXPECT_EQ(Obj(P->GetFeatContainer()), c1);
}

TEST_F(CopyTest, APasteIsUndoneWithItsTransaction)
{
  std::string before = DumpDocument(dst);
  QorUndoLog::Begin();
  QorListValQorBaseUnknown_var pasted = Paste(nullptr, c2);
  ASSERT_GT(pasted.Size(), 0);
  QorUndoLog::RequestUndoAtEnd();
  QorUndoLog::End();
  EXPECT_EQ(DumpDocument(dst), before);
  for (auto& p : pasted) EXPECT_FALSE(Obj(QorISpecObject_var(p.Ptr())->GetFeatContainer()));
}

class UndoTest : public SpecTest {
protected:
  void SetUp() override
  {
    SpecTest::SetUp();
    doc = NewPart(c);
    su = Feature(*this, c);
    keep = New(su, c, "Keep");
    victim = New(su, c, "Victim");
    comp = New(su, c, "VictimComp");
    Attr(victim, "comp")->SetSpecObject(comp, 0, 0, 0);
    Attr(keep, "refs")->SetSpecObject(victim, 0, 0, 0);
    Attr(keep, "ref")->SetSpecObject(comp, 0, 0, 0);
    Attr(keep, "ref2")->Link(Attr(victim, "ref"), 0);
    Attr(victim, "ref")->SetSpecObject(keep, 0, 0, 0);
    QorUndoLog::Commit();
  }
  void ChangeAll()
  {
    QorISpecObject_var made = New(su, c, "Made");
    Attr(made, "value")->SetDouble(3.0, 0);
    Attr(made, "refs")->SetSpecObject(keep, 0, 0, 0);
    Attr(keep, "value")->SetDouble(42.0, 0);
    Attr(keep, "count")->SetAttrFlag(1);
    Add(keep, "added", tk_string);
    keep->SetName("Kept");
    QorListValQorBaseUnknown_var del;
    del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(victim)));
    EXPECT_EQ(QorSpecDelete(del), S_OK);
  }
  QorDocument* doc = nullptr;
  QorIContainer_var c;
  QorISpecObject_var su, keep, victim, comp;
};

TEST_F(UndoTest, UndoAtEndRestoresTheModelExactly)
{
  std::string before = DumpDocument(doc);
  unsigned tag = QorMfGetDiezele(victim);
  int modifies = 0;
  QorISpecObject_var root(doc->GetRoots()[1].Ptr());
  QorNotificationDispatcher* rd = QorIModelEvents_var(static_cast<QorBaseUnknown*>(root))->GetDispatcher();
  QorAddCallback(nullptr, rd, rd->GetConnexion(),
                 [&](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                   if (n->IsAKindOf("QorModify")) ++modifies;
                 },
                 nullptr);
  EXPECT_EQ(QorUndoLog::Begin(), 1);
  ChangeAll();
  EXPECT_NE(DumpDocument(doc), before);
  QorUndoLog::RequestUndoAtEnd();
  QorUndoLog::End();
  EXPECT_EQ(DumpDocument(doc), before);
  EXPECT_EQ(Obj(QorMfFindSpecObject(tag, c)), victim);
  EXPECT_EQ(Obj(Attr(keep, "refs")->GetSpecObject(1)), victim);
  EXPECT_EQ(Obj(Attr(keep, "ref2")->GetLinkedAttribute()), Attr(victim, "ref"));
  EXPECT_EQ(Obj(comp->GetFather()), victim);
  EXPECT_FALSE(Obj(c->FindMemberByName("Made")));
  EXPECT_EQ(modifies, 1);
}

TEST_F(UndoTest, ImplementationHoldersFollowChangesDeletionAndUndo)
{
  QorBaseUnknown* value = static_cast<QorBaseUnknown*>(comp);
  auto holders = [&] {
    std::set<std::string> r;
    for (auto& h : QorSpecListImplementationHolders(c, value)) r.insert(h->GetName().ToUtf8());
    return r;
  };
  QorListValQorBaseUnknown_var held;
  held.Append(QorBaseUnknown_var(value));
  victim->SetImplementationValue(held);
  keep->SetImplementationValue(held);
  EXPECT_EQ(holders(), (std::set<std::string>{"Keep", "Victim"}));
  QorUndoLog::Begin();
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(victim)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  QorUndoLog::End();
  EXPECT_EQ(holders(), (std::set<std::string>{"Keep"}));
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(holders(), (std::set<std::string>{"Keep", "Victim"}));
  keep->SetImplementationValue(QorListValQorBaseUnknown_var());
  EXPECT_EQ(holders(), (std::set<std::string>{"Victim"}));
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_TRUE(holders().empty());
}

TEST_F(UndoTest, ACommandIsOneUserStepThatUndoAndRedoReplay)
{
  std::string before = DumpDocument(doc);
  QorUndoLog::Begin();
  ChangeAll();
  QorUndoLog::End();
  std::string after = DumpDocument(doc);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(DumpDocument(doc), before);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_EQ(DumpDocument(doc), after);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(QorUndoLog::Undo(), 1);  // the set-up (outside any command) was one step too
  EXPECT_EQ(QorUndoLog::Undo(), 0);
}

TEST_F(UndoTest, ANestedRollbackKeepsTheFathersEarlierChanges)
{
  QorUndoLog::Begin();
  Attr(keep, "value")->SetDouble(1.0, 0);
  EXPECT_EQ(QorUndoLog::Begin(), 2);
  Attr(keep, "count")->SetInteger(7, 0);
  Attr(keep, "value")->SetDouble(9.0, 0);
  QorUndoLog::RequestUndoAtEnd();
  QorUndoLog::End();
  EXPECT_EQ(Attr(keep, "value")->GetDouble(0), 1.0);
  EXPECT_EQ(Attr(keep, "count")->IsValuated(), 0);
  // A finished sub-command merges into its father and is undone with it.
  QorUndoLog::Begin();
  Attr(keep, "count")->SetInteger(5, 0);
  QorUndoLog::End();
  QorUndoLog::RequestUndoAtEnd();
  QorUndoLog::End();
  EXPECT_EQ(Attr(keep, "value")->IsValuated(), 0);
  EXPECT_EQ(Attr(keep, "count")->IsValuated(), 0);
  EXPECT_EQ(QorUndoLog::GetDepth(), 0);
}

// What a save must not write: the changes of the open transactions (the running commands'), document by
// document; the implicit transaction and the ended ones hold none.
TEST_F(UndoTest, OpenChangesAreThoseOfTheOpenTransactionsOnTheirDocument)
{
  QorIContainer_var otherContainer;
  QorDocument* other = NewPart(otherContainer);
  QorISpecObject_var otherType = Feature(*this, otherContainer);
  QorUndoLog::Commit();
  auto open = [&] { return std::pair{QorUndoLog::HasOpenChanges(doc), QorUndoLog::HasOpenChanges(other)}; };
  EXPECT_EQ(QorUndoLog::HasOpenChanges(nullptr), 0);
  Attr(keep, "value")->SetDouble(1.0, 0);  // outside any transaction
  EXPECT_EQ(open(), std::pair(0, 0));
  QorUndoLog::Begin();
  EXPECT_EQ(open(), std::pair(0, 0));  // a command that changed nothing yet
  EXPECT_EQ(QorUndoLog::Begin(), 2);
  Attr(keep, "count")->SetInteger(7, 0);
  EXPECT_EQ(open(), std::pair(1, 0));
  QorUndoLog::End();
  EXPECT_EQ(open(), std::pair(1, 0));  // merged into the father, still open
  QorUndoLog::End();
  EXPECT_EQ(open(), std::pair(0, 0));
  // Rolled back, and another document's object made.
  QorUndoLog::Begin();
  Attr(keep, "value")->SetDouble(2.0, 0);
  New(otherType, otherContainer, "Made");
  EXPECT_EQ(open(), std::pair(1, 1));
  QorUndoLog::RequestUndoAtEnd();
  QorUndoLog::End();
  EXPECT_EQ(open(), std::pair(0, 0));
  EXPECT_EQ(Attr(keep, "value")->GetDouble(0), 1.0);
}

TEST_F(UndoTest, AGlobalUndoObjectIsOneStep)
{
  static int state = 0;
  state = 1;
  QorUndoLog::Begin();
  QorUndoLog::AddGlobalUndo([](void*) { state = 0; }, [](void*) { state = 1; }, nullptr);
  QorUndoLog::End();
  QorUndoLog::Undo();
  EXPECT_EQ(state, 0);
  QorUndoLog::Redo();
  EXPECT_EQ(state, 1);
}

// What the replay observers change after an undo or redo (a part built again) is recorded and rolled back
// before the next undo or redo: steps replayed later never meet an attribute or an object they did not
// record against, and the document saved at any point reads back.
namespace {
bool gRebuilding = false;
QorISpecObject_var gRebuilt;  // the startup of what the observer builds
void RebuildForTest(QorDocument* iDocument)
{
  if (!gRebuilding) return;
  QorIContainer_var c(iDocument->GetSpecContainer(), QorAdopt);
  // An attribute added when missing (as a solver adds its cache), and an object made anew each time.
  QorISpecObject_var keep(c->FindMemberByName("Keep"), QorAdopt);
  if (QorISpecAttribute_var a{keep ? keep->GetAttribute("derived") : nullptr, QorAdopt}; keep && !a)
    QorISpecAttribute_var(keep->AddAttribute("derived", tk_string, 0), QorAdopt);
  if (QorISpecObject_var built{c->FindMemberByName("Built"), QorAdopt}) {
    QorListValQorBaseUnknown_var del;
    del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(built)));
    EXPECT_EQ(QorSpecDelete(del), S_OK);
  }
  // Made while its type is in the document (not once the step that made the type is undone).
  if (QorIContainer_var(gRebuilt->GetFeatContainer(), QorAdopt))
    QorISpecObject_var(gRebuilt->Instanciate("Built", c, 0), QorAdopt);
}
}  // namespace

TEST_F(UndoTest, WhatTheReplayObserversChangeIsRolledBackBeforeTheNextReplay)
{
  TempDir tmp;
  QorUndoLog::AddReplayObserver(&RebuildForTest);
  QorUndoLog::Begin();
  gRebuilt = StartUp(c, "SpmBuilt");  // made by the first step, as a feature's first build makes its type
  New(gRebuilt, c, "Built");
  QorUndoLog::End();
  QorUndoLog::Begin();
  Add(keep, "derived", tk_string)->SetString(QorUnicodeString("first"), 0);
  QorUndoLog::End();
  gRebuilding = true;
  auto count = [&](const char* name) {
    int n = 0;
    for (auto& a : AttrNames(keep)) n += a == name;
    return n;
  };
  const char* const moves = "URUUSRRSUURS";
  int saved = 0;
  for (const char* m = moves; *m; ++m) {
    SCOPED_TRACE(std::string(moves, size_t(m - moves + 1)));
    if (*m == 'U') {
      ASSERT_EQ(QorUndoLog::Undo(), 1);
    } else if (*m == 'R') {
      ASSERT_EQ(QorUndoLog::Redo(), 1);
    }
    EXPECT_EQ(count("derived"), 1);
    if (*m != 'S') continue;
    // Saved, then saved under another name, so that the first file is read from the disk.
    const std::string path = tmp.File("Step" + std::to_string(++saved) + ".QorPart");
    QorUnicodeString message;
    ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path), &message), S_OK) << message.ToUtf8();
    ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(tmp.File("Current.QorPart")), &message), S_OK);
    QorDocument* read = nullptr;
    ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path), read, &message), S_OK) << message.ToUtf8();
    EXPECT_NE(read, doc);
    QorDocumentServices::Close(read);
  }
  gRebuilding = false;
  gRebuilt = QorISpecObject_var();
}

// A step made after an undo, undone in its turn, again and again: what the observers change after each undo goes
// with the step that follows it, not for good with the step before, so the log holds no more entries after many
// such pairs than after a few; the step before is still undone to the state before it.
TEST_F(UndoTest, WhatTheReplayObserversChangeDoesNotPileUpInTheStepBefore)
{
  QorUndoLog::AddReplayObserver(&RebuildForTest);
  QorUndoLog::Begin();
  gRebuilt = StartUp(c, "SpmBuilt");
  New(gRebuilt, c, "Built");
  QorUndoLog::End();
  gRebuilding = true;
  long entries = 0;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    QorUndoLog::Begin();
    Attr(keep, "value")->SetDouble(double(i), 0);
    QorUndoLog::End();
    ASSERT_EQ(QorUndoLog::Undo(), 1);
    if (i == 2) entries = QorUndoLog::GetEntryCount();
    if (i > 2) {
      EXPECT_EQ(QorUndoLog::GetEntryCount(), entries);
    }
  }
  EXPECT_TRUE(QorISpecObject_var(c->FindMemberByName("Built"), QorAdopt));
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_FALSE(QorISpecObject_var(c->FindMemberByName("Built"), QorAdopt));
  gRebuilding = false;
  gRebuilt = QorISpecObject_var();
}

// What a read records outside any command (a result made when read builds what the last update left to build)
// opens no step: it joins the last step, which one undo takes back whole and one redo brings back whole; after an
// undo it joins what the undo rebuilt, and the redo history stays. Before any step it is not recorded; within a
// command it is the command's.
TEST_F(UndoTest, WhatAReadRecordsOpensNoStep)
{
  // "value" stands for what a step sets, "count" for what a read builds from it.
  auto values = [&] { return std::make_pair(Attr(keep, "value")->GetDouble(0), Attr(keep, "count")->GetInteger(0)); };
  using V = std::pair<double, int>;
  QorUndoLog::Clear();
  {
    QorUndoLog::Read read;
    Attr(keep, "count")->SetInteger(-1, 0);
  }
  EXPECT_EQ(QorUndoLog::CanUndo(), 0);
  QorUndoLog::Begin();
  Attr(keep, "value")->SetDouble(0.0, 0);
  Attr(keep, "count")->SetInteger(0, 0);
  QorUndoLog::End();
  QorUndoLog::Begin();
  Attr(keep, "value")->SetDouble(1.0, 0);
  QorUndoLog::End();
  {
    QorUndoLog::Read read;
    Attr(keep, "count")->SetInteger(2, 0);
  }
  EXPECT_EQ(QorUndoLog::GetDepth(), 0);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(values(), V(0.0, 0));
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_EQ(values(), V(1.0, 2));

  ASSERT_EQ(QorUndoLog::Undo(), 1);
  {
    QorUndoLog::Read read;
    Attr(keep, "count")->SetInteger(5, 0);
  }
  EXPECT_EQ(QorUndoLog::CanRedo(), 1);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_EQ(values(), V(1.0, 2));
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(values(), V(0.0, 0));
  ASSERT_EQ(QorUndoLog::Redo(), 1);

  QorUndoLog::Begin();
  {
    QorUndoLog::Read read;
    Attr(keep, "count")->SetInteger(7, 0);
  }
  QorUndoLog::Rollback();
  EXPECT_EQ(values(), V(1.0, 2));
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(values(), V(0.0, 0));
}

// The objects the disposal hooks are told of, while a test listens.
static bool gListening = false;
static std::vector<std::string> gDisposed;
static void NoteDisposed(QorBaseUnknown* iObject)
{
  if (!gListening) return;
  QorISpecObject_var o(iObject);
  gDisposed.push_back(o ? o->GetName().ToUtf8() : "?");
}

// An object leaves for good once no step can bring it back, and only then are the disposal hooks told: an undone
// creation when a new step drops the redo history (not while a redo may bring it back), a deletion when its step
// leaves the log; a closing document's objects are left to its closing hooks.
TEST_F(UndoTest, DisposalHooksHearOfWhatNoStepCanBringBack)
{
  QorSpecAddDisposalHook(&NoteDisposed);
  gListening = true;
  gDisposed.clear();
  QorUndoLog::Begin();
  New(su, c, "Made");
  QorUndoLog::End();
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_TRUE(gDisposed.empty());
  QorUndoLog::Begin();
  Attr(keep, "value")->SetDouble(1.0, 0);
  QorUndoLog::End();
  EXPECT_EQ(gDisposed, std::vector<std::string>{"Made"});
  gDisposed.clear();

  QorUndoLog::Begin();
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(victim)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  QorUndoLog::End();
  EXPECT_TRUE(gDisposed.empty());
  QorUndoLog::SetMaxSteps(1);
  QorUndoLog::Begin();
  Attr(keep, "value")->SetDouble(2.0, 0);
  QorUndoLog::End();
  QorUndoLog::SetMaxSteps(50);
  EXPECT_NE(std::find(gDisposed.begin(), gDisposed.end(), "Victim"), gDisposed.end());
  gDisposed.clear();

  QorDocumentServices::Close(doc);
  doc = nullptr;
  EXPECT_TRUE(gDisposed.empty());
  gListening = false;
}

TEST_F(CopyTest, HandlesAndCopiesOutliveTheirDocumentSafely)
{
  QorListValQorBaseUnknown_var sel;
  sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(F)));
  QorBaseUnknown_var ex = QorSpecCopy(sel, nullptr);
  ASSERT_TRUE(ex);
  QorSetClipboard(ex);
  ex.Release();
  EXPECT_EQ(QorClipIsDocSource(src), 1);
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(C)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);  // C stays in the undo log, detached

  QorDocumentServices::Close(src);
  EXPECT_EQ(QorClipIsDocSource(src), 0);
  // Handles on objects of the closed document answer without effect.
  for (auto& o : {F, C, sketch}) {
    EXPECT_FALSE(Obj(o->GetFeatContainer()));
    EXPECT_FALSE(o->GetName().IsEmpty());
    EXPECT_EQ(Attr(F, "value")->SetDouble(1.0, 0), E_FAIL);
    o->Dump();
    QorILinkableObject_var l(static_cast<QorBaseUnknown*>(o));
    EXPECT_EQ(l->GetDocument(), nullptr);
  }
  QorUndoLog::Undo();
  // The copy pastes; what it pointed at in the closed document is gone.
  QorListValQorBaseUnknown_var pasted;
  ASSERT_EQ(QorSpecPaste(QorGetClipboard(), c2, nullptr, pasted), S_OK);
  ASSERT_GT(pasted.Size(), 0);
  QorISpecObject_var F2(pasted[1].Ptr());
  EXPECT_EQ(Attr(F2, "ref")->IsValuated(), 0);
  EXPECT_TRUE(Obj(Attr(F2, "comp")->GetSpecObject(0)));
  QorOpenClipboard();
  QorCloseClipboard();
  EXPECT_EQ(QorGetClipboard(), nullptr);
}
