// Attributes: kinds and values, lists, links, inverse links, aggregation, deletion and events.
#include "SpecTestSupport.h"

// A life-cycle extension that records its calls.
static std::vector<std::string> gRemoveCalls;
// Only objects made from a startup of type SpmLife carry this extension, so the deletion test
// gives that type to the objects whose removal it wants to follow; gRemoveCalls then holds their
// calls in order.
class QorESpmTestLife : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorESpmTestLife)
public:
  void remove(int iMode) override
  {
    // Noted before the base class runs, so the entry does not depend on what the base does to the
    // object. Mode 0 gives the object's name followed by ":0".
    gRemoveCalls.push_back(GetName().ToUtf8() + ":" + std::to_string(iMode));
    QorSpecObjectExt::remove(iMode);
  }
};
// The type name must stay equal to the one the deletion test passes to StartUp; otherwise its
// objects would not answer with this class and gRemoveCalls would stay empty.
QOR_IMPLEMENT_CLASS(QorESpmTestLife, QorSpecObjectExt, QorKindDataExtension, "SpmLife", "QorSpmTests")
QOR_TIE(LifeCycleObject, QorESpmTestLife)

class AttributeTest : public SpecTest {
protected:
  // The attributes go on the startup before any instance exists, and each New(feat, c) then offers
  // them by name, still without values. Tests that need further attributes add them to single
  // instances.
  void SetUp() override
  {
    SpecTest::SetUp();
    NewPart(c);
    feat = StartUp(c, "SpmFeat");
    Add(feat, "i", tk_integer);
    Add(feat, "d", tk_double);
    Add(feat, "b", tk_boolean);
    Add(feat, "s", tk_string);
    Add(feat, "o", tk_octet);
    Add(feat, "ref", tk_specobject, QorAttrIn);
    Add(feat, "comp", tk_component);
    Add(feat, "ext", tk_external);
    Add(feat, "blob", tk_blob);
    AddList(feat, "refs", tk_specobject);
    AddList(feat, "comps", tk_component);
    AddList(feat, "reals", tk_double);
    AddList(feat, "ints", tk_integer);
    // The vector is static and outlives each test, so calls left by an earlier one would spoil the
    // comparison.
    gRemoveCalls.clear();
  }
  QorIContainer_var c;
  QorISpecObject_var feat;
};

// Writes each kind's value, tries the setters of the six other cases on the same attribute, then
// unsets it. The setters do not convert: SetInteger on the real "d" fails just as SetString does.
TEST_F(AttributeTest, EveryKindHoldsItsValuesAndRefusesOthers)
{
  QorISpecObject_var f = New(feat, c), g = New(feat, c);
  // The setter hands back its HRESULT so that one function serves both as the accepted write on
  // its own attribute and as the refused write on the others.
  struct Case {
    const char* name;
    std::function<HRESULT(QorISpecAttribute*)> set;
    std::function<bool(QorISpecAttribute*)> check;
  };
  std::vector<Case> cases = {
      {"i", [](QorISpecAttribute* a) { return a->SetInteger(-42, 0); }, [](QorISpecAttribute* a) { return a->GetInteger(0) == -42; }},
      {"d", [](QorISpecAttribute* a) { return a->SetDouble(0.1 + 0.2, 0); }, [](QorISpecAttribute* a) { return a->GetDouble(0) == 0.1 + 0.2; }},
      {"b", [](QorISpecAttribute* a) { return a->SetBoolean(1, 0); }, [](QorISpecAttribute* a) { return a->GetBoolean(0) == 1; }},
      {"s", [](QorISpecAttribute* a) { return a->SetString("é\xe2\x82\xac", 0); }, [](QorISpecAttribute* a) { return a->GetString(0) == "é\xe2\x82\xac"; }},
      {"o", [](QorISpecAttribute* a) { return a->SetOctet(200, 0); }, [](QorISpecAttribute* a) { return a->GetOctet(0) == 200; }},
      {"ref", [&](QorISpecAttribute* a) { return a->SetSpecObject(g, 0, 0, 0); }, [&](QorISpecAttribute* a) { return Obj(a->GetSpecObject(0)) == g; }},
      {"blob", [](QorISpecAttribute* a) { return a->SetBlob("QorBody", "\0\1\2", 3); },
       [](QorISpecAttribute* a) {
         // The bytes begin with a zero, so this comparison also shows that the value is kept by
         // its given length of 3 and not cut as text would be.
         QorString t;
         std::vector<unsigned char> b;
         return a->GetBlob(t, b) == S_OK && t == "QorBody" && b == std::vector<unsigned char>{0, 1, 2};
       }},
  };
  for (auto& k : cases) {
    QorISpecAttribute_var a = Attr(f, k.name);
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->IsValuated(), 0) << k.name;
    EXPECT_EQ(k.set(a), S_OK) << k.name;
    EXPECT_TRUE(k.check(a)) << k.name;
    EXPECT_EQ(a->IsValuated(), 1) << k.name;
    // A value of another kind is refused and changes nothing.
    for (auto& other : cases) {
      // The attribute still holds its own value during these attempts, which lets the check after
      // the loop show that no refused write altered or cleared it.
      if (std::string(other.name) != k.name) {
        EXPECT_EQ(other.set(a), E_FAIL) << k.name << " <- " << other.name;
      }
    }
    EXPECT_TRUE(k.check(a)) << k.name;
    EXPECT_EQ(a->Unset(), S_OK);
    EXPECT_EQ(a->IsValuated(), 0) << k.name;
  }
  // 256 is the first value past the one-byte range; it must be refused, not wrapped to 0.
  EXPECT_EQ(Attr(f, "o")->SetOctet(256, 0), E_FAIL);
}

// Position 0 means different things by call: a setter appends, while a getter reads the first
// element. Positions from 1 name existing elements.
TEST_F(AttributeTest, ListsAreOneBasedAndPositionZeroAppends)
{
  QorISpecObject_var f = New(feat, c);
  QorISpecObject_var x = New(feat, c), y = New(feat, c), z = New(feat, c);
  QorISpecAttribute_var refs = Attr(f, "refs");
  EXPECT_EQ(refs->SetSpecObject(x, 0, 0, 0), S_OK);
  EXPECT_EQ(refs->SetSpecObject(y, 0, 0, 0), S_OK);
  // Inserting at 1 puts z in front, giving z, x, y; the append that follows makes it z, x, y, x,
  // hence size 4 and x first found at 2.
  EXPECT_EQ(refs->InsertSpecObject(z, 1), S_OK);
  EXPECT_EQ(refs->SetSpecObject(x, 0, 0, 0), S_OK);  // a reference may appear twice
  ASSERT_EQ(refs->Size(), 4);
  EXPECT_EQ(Obj(refs->GetSpecObject(0)), z);
  EXPECT_EQ(Obj(refs->GetSpecObject(2)), x);
  EXPECT_EQ(refs->Locate(x), 2);
  // The list goes from z, x, y, x to z, y, x, so the remaining x is now found at 3.
  EXPECT_EQ(refs->RemoveValue(x), S_OK);  // the first occurrence
  EXPECT_EQ(refs->Locate(x), 3);
  EXPECT_EQ(refs->SetSpecObject(x, 1, 0, 0), S_OK);  // replace element 1
  EXPECT_EQ(Obj(refs->GetSpecObject(1)), x);
  // The list holds x, y, x here. A position past the end is an error for setting and removing
  // alike; the list is not extended to reach it.
  EXPECT_EQ(refs->SetSpecObject(x, 9, 0, 0), E_FAIL);
  EXPECT_EQ(refs->RemovePosition(9), E_FAIL);

  QorISpecAttribute_var reals = Attr(f, "reals");
  QorListValdouble v{4.0, 5.5, -1.0, 2.25};
  EXPECT_EQ(reals->SetListDouble(v), S_OK);
  EXPECT_EQ(reals->GetDouble(3), -1.0);
  EXPECT_EQ(reals->SetDouble(7.0, 0), S_OK);
  // The list returned belongs to the caller, which deletes it; 7.0 stands last because it was set
  // at position 0.
  QorListValdouble* back = reals->GetListDouble();
  EXPECT_EQ(*back, (QorListValdouble{4.0, 5.5, -1.0, 2.25, 7.0}));
  delete back;

  // Access by key reads and edits the same lists.
  QorISpecAttrAccess_var acc(static_cast<QorBaseUnknown*>(f));
  // The key comes with a reference that the caller gives back with Release, done once the last
  // access through it is over.
  QorISpecAttrKey* key = acc->GetAttrKey("refs");
  ASSERT_TRUE(key);
  EXPECT_EQ(acc->ListSize(key), 3);
  // Inserts y before the first x: x, y, x becomes y, x, y, x. The append of z below then lands at
  // position 5.
  EXPECT_EQ(acc->InsertSpecObjectBefore(key, y, x), S_OK);
  EXPECT_EQ(acc->LocateSpecObject(key, y), 1);
  EXPECT_EQ(acc->ContainsSpecObject(key, y), 1);
  EXPECT_EQ(acc->ContainsSpecObject(key, z), 0);
  EXPECT_EQ(acc->SetSpecObject(key, z, 0, 1), S_OK);
  EXPECT_EQ(Obj(acc->GetSpecObject(key, 5)), z);
  EXPECT_EQ(acc->GetAttrKey("nothing"), nullptr);
  EXPECT_EQ(acc->SetAttrFlag(key, 1), S_OK);
  EXPECT_EQ(Attr(f, "refs")->GetAttrFlag(), 1);
  key->Release();
}

TEST_F(AttributeTest, LinksReadAndWriteTheEndOfTheirChain)
{
  // folded.in -> feature.in -> feature.ResultIN -> previous.out (holding S)
  QorISpecObject_var prev = New(feat, c), fea = New(feat, c), folded = New(feat, c), other = New(feat, c);
  QorISpecObject_var S = New(feat, c), T = New(feat, c);
  // Added to these four instances, not to the startup, so S and T have neither attribute.
  for (auto& o : {prev, fea, folded, other}) {
    Add(o, "in", tk_specobject, QorAttrIn);
    Add(o, "out", tk_specobject, QorAttrOut);
  }
  Add(fea, "ResultIN", tk_specobject, QorAttrIn);
  Attr(prev, "out")->SetSpecObject(S, 0, 0, 0);
  Attr(fea, "ResultIN")->Link(Attr(prev, "out"), 0);
  Attr(fea, "in")->Link(Attr(fea, "ResultIN"), 0);
  Attr(folded, "in")->Link(Attr(fea, "in"), 0);
  for (auto* at : {&folded, &fea}) EXPECT_EQ(Obj(Attr(*at, "in")->GetSpecObject(0)), S);
  // GetLinkedAttribute answers the next attribute in the chain, not its end, whereas GetSpecObject
  // and IsValuated follow the chain through to prev's "out".
  EXPECT_EQ(Obj(Attr(folded, "in")->GetLinkedAttribute()), Attr(fea, "in"));
  EXPECT_EQ(Attr(folded, "in")->IsValuated(), 1);

  // Writing through the link writes the chain's end.
  EXPECT_EQ(Attr(folded, "in")->SetSpecObject(T, 0, 0, 0), S_OK);
  EXPECT_EQ(Obj(Attr(prev, "out")->GetSpecObject(0)), T);
  // Relinking changes what the chain reads (last link wins).
  Attr(other, "out")->SetSpecObject(S, 0, 0, 0);
  Attr(fea, "in")->Link(Attr(other, "out"), 0);
  // prev's "out" still holds T, so reading S proves that the chain now runs through other's "out".
  EXPECT_EQ(Obj(Attr(folded, "in")->GetSpecObject(0)), S);
  // Link(null) leaves an unset own attribute.
  Attr(fea, "in")->Link(nullptr, 0);
  EXPECT_FALSE(Attr(fea, "in")->GetLinkedAttribute());
  EXPECT_EQ(Attr(fea, "in")->IsValuated(), 0);
  // folded's "in" is still linked to fea's "in"; it counts as unset because the attribute it leads
  // to has no value.
  EXPECT_EQ(Attr(folded, "in")->IsValuated(), 0);
  // A cycle and a kind mismatch are refused without change.
  Attr(fea, "in")->Link(Attr(other, "out"), 0);
  // folded's "in" leads to fea's "in" and on to other's "out", so this link would close a loop and
  // leave the chain without an end to read or write.
  EXPECT_EQ(Raises<QorInternalError>([&] { Attr(other, "out")->Link(Attr(folded, "in"), 0); }), "SpmLinkCycle");
  EXPECT_FALSE(Attr(other, "out")->GetLinkedAttribute());
  // "i" is an integer and ResultIN a reference: linked attributes must have the same kind, or a
  // read through the link would meet a value it cannot return.
  EXPECT_EQ(Raises<QorInternalError>([&] { Attr(fea, "i")->Link(Attr(fea, "ResultIN"), 0); }), "SpmLinkKind");
  EXPECT_FALSE(Attr(fea, "i")->GetLinkedAttribute());
}

TEST_F(AttributeTest, InverseLinksListPointingAttributesInDocumentOrder)
{
  // The order of creation matters: F, R, G and H become SpmFeat.1 to SpmFeat.4, and the expected
  // lists rely on both these names and this order.
  QorISpecObject_var F = New(feat, c), R = New(feat, c), G = New(feat, c), H = New(feat, c);
  Add(R, "ShmThrough", tk_specobject);
  Add(G, "Wall1", tk_specobject);
  AddList(G, "L", tk_specobject);
  Add(H, "Wall1", tk_specobject);
  Attr(R, "ShmThrough")->SetSpecObject(F, 0, 0, 0);
  Attr(G, "Wall1")->SetSpecObject(F, 0, 0, 0);
  Attr(G, "L")->SetSpecObject(F, 0, 0, 0);
  // F now stands twice in the list, yet the attribute is expected once in the inverse links:
  // attributes are listed, not occurrences.
  Attr(G, "L")->SetSpecObject(F, 0, 0, 0);
  Attr(H, "Wall1")->Link(Attr(G, "Wall1"), 0);  // links are not counted

  auto names = [&](const char* client, const char* name) {
    std::vector<std::string> r;
    // Each call hands over a new list, deleted here once its entries are turned into
    // "owner.attribute" text.
    QorListValQorISpecAttribute_var* l = F->InverseAttrLink(client, name);
    for (auto& a : *l) r.push_back(Name(Obj(a->GetOwner())) + "." + a->GetName().ToUtf8());
    delete l;
    return r;
  };
  EXPECT_EQ(names("QorISpecAttribute", "ShmThrough"), (std::vector<std::string>{"SpmFeat.2.ShmThrough"}));
  EXPECT_EQ(names("QorISpecObject", ""),
            (std::vector<std::string>{"SpmFeat.2.ShmThrough", "SpmFeat.3.Wall1", "SpmFeat.3.L"}));
  Attr(R, "ShmThrough")->Unset();
  EXPECT_EQ(names("QorISpecObject", "").size(), 2u);

  QorISpecAttrAccess_var acc(static_cast<QorBaseUnknown*>(F));
  QorListValQorBaseUnknown_var* pointing = acc->ListPointingObjects("QorISpecObject");
  // G points at F through both Wall1 and L but is listed once, since this call answers objects. R
  // is gone after its Unset, and H only links.
  ASSERT_EQ(pointing->Size(), 1);
  EXPECT_EQ(QorISpecObject_var((*pointing)[1].Ptr()), G);
  delete pointing;
}

TEST_F(AttributeTest, DeletionRemovesTheBoundaryAndUnsetsReferences)
{
  // Derived from SpmFeat, so these objects have the same attributes as feat's instances and also
  // record their remove calls.
  QorISpecObject_var life = StartUp(c, "SpmLife", "SpmFeat");
  QorISpecObject_var F = New(life, c), G = New(feat, c), keep = New(feat, c);
  QorISpecObject_var c1 = New(life, c), c2 = New(life, c), parm = New(life, c);
  Attr(F, "comp")->SetSpecObject(c1, 0, 0, 0);
  Attr(F, "comps")->SetSpecObject(c2, 0, 0, 0);
  QorINewDescendants_var desc(static_cast<QorBaseUnknown*>(F));
  // The third way of owning: parm becomes F's child without being the value of an attribute, and
  // must still be deleted with it.
  ASSERT_EQ(desc->AddChild(parm), S_OK);
  EXPECT_EQ(Obj(parm->GetFather()), F);
  EXPECT_EQ(Obj(c1->GetFather()), F);
  // G refers to what will be deleted in three ways: as a list element, as a single reference and
  // through a link. Each is cleaned up differently below.
  Attr(G, "refs")->SetSpecObject(keep, 0, 0, 0);
  Attr(G, "refs")->SetSpecObject(F, 0, 0, 0);
  Attr(G, "ref")->SetSpecObject(c1, 0, 0, 0);
  Add(G, "linked", tk_specobject);
  Attr(G, "linked")->Link(Attr(F, "ref"), 0);

  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(F));
  QorListValQorBaseUnknown_var boundary;
  EXPECT_EQ(ccp->BoundaryRemove(boundary, nullptr, nullptr), 0);
  std::vector<std::string> order;
  for (auto& o : boundary) order.push_back(Name(QorISpecObject_var(o.Ptr())));
  // The object itself comes first, then what it owns: its attribute values in attribute order,
  // then its added child.
  EXPECT_EQ(order, (std::vector<std::string>{Name(F), Name(c1), Name(c2), Name(parm)}));

  // Taken while F is still in the document, to show afterwards that the tag no longer finds it.
  unsigned tagF = QorMfGetDiezele(F);
  EXPECT_EQ(ccp->Remove(boundary, nullptr), 0);
  std::vector<std::string> expected;
  // The handles keep deleted objects able to answer their names. Each object gets one remove(0),
  // in the order of the boundary; mode 1 is for creations being undone.
  for (auto& o : {F, c1, c2, parm}) expected.push_back(Name(o) + ":0");
  EXPECT_EQ(gRemoveCalls, expected);
  // The element for F is taken out and the list closes up, leaving keep at position 1; the single
  // reference becomes unset instead.
  EXPECT_EQ(Attr(G, "refs")->Size(), 1);
  EXPECT_EQ(Obj(Attr(G, "refs")->GetSpecObject(1)), keep);
  EXPECT_EQ(Attr(G, "ref")->IsValuated(), 0);
  EXPECT_FALSE(Attr(G, "linked")->GetLinkedAttribute());
  EXPECT_FALSE(Obj(QorMfFindSpecObject(tagF, c)));
  EXPECT_FALSE(Obj(c->FindMemberByName(Name(c1).c_str())));
  // A deleted object answers safely.
  EXPECT_FALSE(Obj(F->GetFeatContainer()));
  // A deleted object is refused as a new value, so a handle that outlives it cannot bring it back
  // into the model.
  EXPECT_EQ(Attr(G, "refs")->SetSpecObject(F, 0, 0, 0), E_FAIL);
}

TEST_F(AttributeTest, OwnedObjectsTakenOutAreDeletedUnlessMoved)
{
  QorISpecObject_var F = New(feat, c), G = New(feat, c);
  QorISpecObject_var a = New(feat, c), b = New(feat, c), m = New(feat, c), r = New(feat, c);
  Attr(F, "comps")->SetSpecObject(a, 0, 0, 0);
  Attr(F, "comps")->SetSpecObject(b, 0, 0, 0);
  Attr(F, "comps")->SetSpecObject(m, 0, 0, 0);
  Attr(F, "comp")->SetSpecObject(r, 0, 0, 0);
  // An object owned twice is refused; owning moves an object owned elsewhere.
  EXPECT_EQ(Attr(F, "comps")->SetSpecObject(a, 0, 0, 0), E_FAIL);
  // ChangeFather moves m into G's list without deleting it.
  EXPECT_EQ(m->ChangeFather("comps", G, "comps"), S_OK);
  EXPECT_EQ(Obj(m->GetFather()), G);
  EXPECT_EQ(Attr(F, "comps")->Size(), 2);
  // Overwriting an owned value deletes the former one.
  QorISpecObject_var r2 = New(feat, c);
  Attr(F, "comp")->SetSpecObject(r2, 0, 0, 0);
  EXPECT_FALSE(Obj(r->GetFeatContainer()));
  // Clearing a list of owned objects deletes them.
  Attr(F, "comps")->RemoveAll();
  EXPECT_FALSE(Obj(a->GetFeatContainer()));
  EXPECT_FALSE(Obj(b->GetFeatContainer()));
  // m survives the clearing because it had moved to G's list before.
  EXPECT_TRUE(Obj(m->GetFeatContainer()));
  // Detached without deletion.
  EXPECT_EQ(m->ChangeFather("comps", nullptr, ""), S_OK);
  EXPECT_FALSE(Obj(m->GetFather()));
  EXPECT_TRUE(Obj(m->GetFeatContainer()));
  // A father cannot become owned by its own child.
  EXPECT_EQ(Attr(r2, "comp")->SetSpecObject(F, 0, 0, 0), E_FAIL);
}

// An event rises from the object it is sent on to its father and on up to the document's root,
// reaching the subscribers at each level, nearest first.
TEST_F(AttributeTest, ModelEventsReachSubscribersOfTheObjectAndItsFathers)
{
  QorDocument* d = QorSession::GetPtrSession()->GetDocument(1);
  QorISpecObject_var F = New(feat, c), comp = New(feat, c);
  Attr(F, "comp")->SetSpecObject(comp, 0, 0, 0);
  QorISpecObject_var root(d->GetRoots()[1].Ptr());
  QorIModelEvents_var rootEvents(static_cast<QorBaseUnknown*>(root));
  QorIModelEvents_var fEvents(static_cast<QorBaseUnknown*>(F));
  ASSERT_TRUE(rootEvents && fEvents);

  std::vector<std::string> got;
  // Declared ahead of the callbacks because F's captures idOther by reference: its value is set
  // only by the later QorAddCallback and read when the event arrives.
  QorCallback idRoot = 0, idF = 0, idOther = 0;
  QorNotificationDispatcher* rd = rootEvents->GetDispatcher();
  QorNotificationDispatcher* fd = fEvents->GetDispatcher();
  idRoot = QorAddCallback(nullptr, rd, rd->GetConnexion(),
                          [&](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                            got.push_back(std::string("root:") + n->IsA());
                          },
                          nullptr);
  idF = QorAddCallback(nullptr, fd, fd->GetConnexion(),
                       [&](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                         got.push_back(std::string("F:") + n->IsA());
                         QorRemoveCallback(fd, idOther);  // removed during the dispatch: not called
                       },
                       nullptr);
  idOther = QorAddCallback(nullptr, fd, fd->GetConnexion(),
                           [&](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { got.push_back("other"); },
                           nullptr);
  QorIModelEvents_var compEvents(static_cast<QorBaseUnknown*>(comp));
  QorBaseUnknown* impl = static_cast<QorBaseUnknown*>(comp)->GetImpl();
  // Sent on the component, which has no subscriber of its own, so both entries below come from the
  // climb to F and then the root.
  compEvents->Dispatch(new QorModify(impl, QorModify::ClassId(), 1));
  EXPECT_EQ(got, (std::vector<std::string>{"F:QorModify", "root:QorModify"}));

  got.clear();
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(F)));
  // Two objects are deleted and each deletion is heard at two levels, which makes four entries.
  // F's subscribers must still be reachable when its component's event climbs.
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  // F's deletion, then its component's, which reaches F (its father) and the root.
  EXPECT_EQ(got, (std::vector<std::string>{"F:QorDelete", "root:QorDelete", "F:QorDelete", "root:QorDelete"}));
  // These callbacks refer to local variables of this test, so they are removed while those still
  // exist.
  QorRemoveCallback(rd, idRoot);
  QorRemoveCallback(fd, idF);

  // Renaming dispatches the rename event on the feature's implementation object.
  QorISpecObject_var G = New(feat, c);
  QorISpecEvents_var ev(static_cast<QorBaseUnknown*>(G));
  int renames = 0;
  std::string newName;
  QorBaseUnknown* gi = static_cast<QorBaseUnknown*>(G)->GetImpl();
  QorAddCallback(nullptr, gi, ev->GetRenameNotification(),
                 [&](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                   ++renames;
                   // The cast relies on the subscription asking for the rename notification only;
                   // it must follow if that filter is widened.
                   newName = static_cast<QorRenameNotification*>(n)->GetNewName().ToUtf8();
                 },
                 nullptr);
  G->SetName("Renamed");
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(newName, "Renamed");
  QorIRedrawEvent_var redraw(static_cast<QorBaseUnknown*>(G));
  redraw->Redraw();
  EXPECT_EQ(QorSpecGetRedrawCount(G), 1);
}
