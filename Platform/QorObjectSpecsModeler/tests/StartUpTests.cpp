// Startups, late types, catalogues, names and tags.
#include "SpecTestSupport.h"

#include "QorSpecInternal.h"

// A test interface served by extensions on two startup types.
#define QorISpmTestWho_OPS(X) X(const char*, Who, (), (), )
QOR_DECLARE_INTERFACE(QorISpmTestWho, QorBaseUnknown, QorISpmTestWho_OPS)
QOR_IMPLEMENT_INTERFACE(QorISpmTestWho, QorBaseUnknown, "{5D3E2B0C-6A1F-4C77-9E21-0B7C3A9D4E11}", "QorSpmTests")

class QorESpmTestWhoA : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorESpmTestWhoA)
public:
  const char* Who() { return "A"; }
};
QOR_IMPLEMENT_CLASS(QorESpmTestWhoA, QorExtensionAdapter, QorKindDataExtension, "SpmTypeA", "QorSpmTests")
QOR_TIE(QorISpmTestWho, QorESpmTestWhoA)

class QorESpmTestWhoB : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorESpmTestWhoB)
public:
  const char* Who() { return "B"; }
};
QOR_IMPLEMENT_CLASS(QorESpmTestWhoB, QorExtensionAdapter, QorKindDataExtension, "SpmTypeB", "QorSpmTests")
QOR_TIE(QorISpmTestWho, QorESpmTestWhoB)

// An extension on a platform type, served to every feature whose type derives from it.
class QorESpmTestShape : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorESpmTestShape)
public:
  const char* Who() { return "shape"; }
};
// The tests reach this extension through features derived from MechanicalShapeFeature, and its
// answer "shape" tells it apart from "A" and "B".
QOR_IMPLEMENT_CLASS(QorESpmTestShape, QorExtensionAdapter, QorKindDataExtension, "MechanicalShapeFeature", "QorSpmTests")
QOR_TIE(QorISpmTestWho, QorESpmTestShape)

// A life-cycle extension that records what it is told.
static std::vector<std::string> gRemoved;
class QorESpmTestMortal : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorESpmTestMortal)
public:
  // Each call appends the feature's name and the mode, so removing a feature "A" with mode 1
  // records "A:1". The list is global and keeps its entries until a test clears it.
  void remove(int iMode) { gRemoved.push_back(QorISpecObject_var(GetImpl())->GetName().ToUtf8() + ":" + std::to_string(iMode)); }
};
QOR_IMPLEMENT_CLASS(QorESpmTestMortal, QorExtensionAdapter, QorKindCodeExtension, "SpmMortal", "QorSpmTests")
QOR_TIE(LifeCycleObject, QorESpmTestMortal)

static std::string Who(const QorISpecObject_var& o)
{
  // The interface is asked for through the base pointer. When no extension of the feature's type
  // serves it the handle is null, and the answer is "none".
  QorISpmTestWho_var w(static_cast<QorBaseUnknown*>(o));
  return w ? w->Who() : "none";
}

// The owner of the "QorMaterial" document type in these tests: a new material holds one "SpmMaterial"
// feature named like the document.
class QorESpmTestMaterialRoots : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorESpmTestMaterialRoots)
public:
  // Makes the startup in the new document's own container, instantiates it under the given name
  // and registers the instance as a root. If the startup or the instance cannot be made the result
  // is E_FAIL, and otherwise it is whatever AddRoot answers.
  HRESULT BuildRoots(QorDocument* iDocument, const QorUnicodeString& iName)
  {
    QorIContainer* ci = iDocument->GetSpecContainer();
    // The handle takes a reference of its own, so the one returned by GetSpecContainer is given
    // back at once and the container stays held until the function ends.
    QorIContainer_var c(ci);
    if (ci) ci->Release();
    QorISpecObject* su = CreateStartUp("SpmMaterial", "SpmMaterial", "QorISpecObject", c, "", QorISpecObject_var());
    QorISpecObject* root = su ? su->Instanciate(iName, c, 0) : nullptr;
    HRESULT hr = root ? iDocument->AddRoot(root) : E_FAIL;
    if (root) root->Release();
    if (su) su->Release();
    return hr;
  }
};
QOR_IMPLEMENT_CLASS(QorESpmTestMaterialRoots, QorBaseUnknown, QorKindCodeExtension, "QorMaterial", "QorSpmTests")
QOR_TIE(QorIDocumentRootBuilder, QorESpmTestMaterialRoots)

static int gCatalogBuilds = 0;
// Fills a catalogue container with a single startup. The counter lets a test prove that opening
// the catalogue twice builds it once.
static HRESULT BuildTestCatalog(QorIContainer* cat)
{
  ++gCatalogBuilds;
  QorIContainer_var c(cat);
  QorISpecObject* s = CreateStartUp("CatType", "CatType", "QorISpecObject", c, "", QorISpecObject_var());
  // This attribute is a marker: a "CatType" found by name came from the catalogue if it has it,
  // and from the part's own container if not.
  QorISpecAttribute* a = s->AddAttribute("fromCatalogue", tk_integer, 0);
  a->Release();
  s->Release();
  return S_OK;
}

TEST_F(SpecTest, DerivedStartupInheritsAttributesAndExtensions)
{
  QorIContainer_var c;
  NewPart(c);
  QorISpecObject_var A = StartUp(c, "SpmTypeA");
  Add(A, "a1", tk_integer);
  AddList(A, "l", tk_specobject);
  QorISpecObject_var B = StartUp(c, "SpmTypeB", "SpmTypeA");
  // B's own attribute is a feature link with input quality, so the checks below can tell that
  // kind, element kind and quality all reach an instance.
  Add(B, "b", tk_specobject, QorAttrIn);
  ASSERT_TRUE(A && B);
  EXPECT_EQ(B->GetSuperType().ToUtf8(), "SpmTypeA");

  QorISpecObject_var b1 = New(B, c);
  QorISpecObject_var a1 = New(A, c);
  // Inherited attributes come first, in the order they were added to A, followed by B's own.
  EXPECT_EQ(AttrNames(b1), (std::vector<std::string>{"a1", "l", "b"}));
  for (const char* n : {"a1", "l", "b"}) EXPECT_EQ(Attr(b1, n)->IsValuated(), 0) << n;
  EXPECT_EQ(Attr(b1, "l")->GetKind(), tk_list);
  EXPECT_EQ(Attr(b1, "l")->GetElementKind(), tk_specobject);
  EXPECT_EQ(Attr(b1, "b")->GetQuality(), QorAttrIn);
  EXPECT_EQ(b1->IsSubTypeOf("SpmTypeA"), 1);
  EXPECT_EQ(b1->IsSubTypeOf("SpmTypeB"), 1);
  EXPECT_EQ(a1->IsSubTypeOf("SpmTypeB"), 0);
  EXPECT_EQ(b1->GetType().ToUtf8(), "SpmTypeB");
  // For an instance the super type is the type of its startup, "SpmTypeB", whereas the startup B
  // itself answered "SpmTypeA" above.
  EXPECT_EQ(b1->GetSuperType().ToUtf8(), "SpmTypeB");
  EXPECT_EQ(Obj(b1->GetStartUp()), B);
  EXPECT_EQ(Obj(b1->GetReference()), B);
  EXPECT_STREQ(static_cast<QorBaseUnknown*>(b1)->GetImpl()->IsA(), "SpmTypeB");

  // The most specific type's extension wins; the parent's serves the parent's instances.
  EXPECT_EQ(Who(b1), "B");
  EXPECT_EQ(Who(a1), "A");

  // An attribute added to an instance stays on it.
  ASSERT_TRUE(Add(b1, "extra", tk_double));
  // b2 is made after "extra" was added to b1, so its lack of the attribute shows that the addition
  // did not go through the shared startup.
  QorISpecObject_var b2 = New(B, c);
  EXPECT_TRUE(Attr(b1, "extra"));
  EXPECT_FALSE(Attr(b2, "extra"));
  EXPECT_FALSE(Attr(B, "extra"));
  // Adding it again answers the same attribute; other kinds are refused.
  EXPECT_EQ(Add(b1, "extra", tk_double), Attr(b1, "extra"));
  // Raises answers the message key only for the expected error class. Another platform error would
  // give "other:" and its class, and no error an empty string, so both would fail here.
  EXPECT_EQ(Raises<QorInternalError>([&] { Add(b1, "extra", tk_integer); }), "SpmAttributeKind");

  // An attribute added to a startup later reaches only the instances made later.
  Add(A, "late", tk_string);
  EXPECT_FALSE(Attr(b2, "late"));
  // The attribute was added to A, yet a new instance of B has it: the additions of a parent
  // startup are picked up at instancing time through the whole chain.
  EXPECT_TRUE(Attr(New(B, c), "late"));
}

TEST_F(SpecTest, ClosingADocumentTellsTheObjectsWhoseTypeHasALifeCycleExtension)
{
  // The dictionary answers from the records of a library it has not loaded, and leaves it so.
  ASSERT_EQ(QorIsLibraryLoaded("QorLiteralFeatures"), 0);
  // The library state is checked before and after this question, because the answer must come
  // without loading the library. The first check is an assertion, since a library already loaded
  // would make the second one meaningless.
  EXPECT_EQ(QorDictionaryHasRecord("KweParm", IID_LifeCycleObject), 1);
  EXPECT_EQ(QorIsLibraryLoaded("QorLiteralFeatures"), 0);
  QorIContainer_var c;
  QorDocument* d = NewPart(c);
  QorISpecObject_var mortal = StartUp(c, "SpmMortal"), child = StartUp(c, "SpmMortalChild", "SpmMortal"),
                     plain = StartUp(c, "SpmPlain");
  New(mortal, c, "A");
  New(plain, c, "B");
  New(child, c, "C");
  // The extension is declared on "SpmMortal" alone, and the child type answers 1 through its
  // parent.
  EXPECT_EQ(QorDictionaryHasRecord("SpmMortalChild", IID_LifeCycleObject), 1);
  EXPECT_EQ(QorDictionaryHasRecord("SpmPlain", IID_LifeCycleObject), 0);
  // Cleared right before the close, so that the list holds nothing but what closing this document
  // reports.
  gRemoved.clear();
  // Lets go of the three startup handles before the document that owns the startups is closed.
  mortal = child = plain = QorISpecObject_var();
  QorDocumentServices::Close(d);
  // Instances are told in creation order with mode 1. "B" is absent because its type has no such
  // extension, and the startups themselves are not reported.
  EXPECT_EQ(gRemoved, (std::vector<std::string>{"A:1", "C:1"}));
}

TEST_F(SpecTest, QualityOnInheritedAttributeActsOnTheStartupAndItsSubTypes)
{
  QorIContainer_var c;
  NewPart(c);
  QorISpecObject_var tool = Obj(FindStartUp("QorISpecObject", "MechanicalTool", "MechanicalTool", c));
  ASSERT_TRUE(tool);
  QorISpecObject_var shmTool = StartUp(c, "ShmTool", "MechanicalTool");
  QorISpecObject_var sub = StartUp(c, "ShmSubTool", "ShmTool");
  // The attribute is declared by MechanicalTool, two levels above ShmSubTool. Setting the quality
  // in the middle of the chain must change ShmTool and what lies below it, and leave the platform
  // type neutral.
  ASSERT_EQ(Attr(shmTool, "_FtrList")->SetQuality(QorAttrIn), S_OK);
  EXPECT_EQ(Attr(shmTool, "_FtrList")->GetQuality(), QorAttrIn);
  EXPECT_EQ(Attr(sub, "_FtrList")->GetQuality(), QorAttrIn);
  EXPECT_EQ(Attr(tool, "_FtrList")->GetQuality(), QorAttrNeutral);
  EXPECT_EQ(Attr(New(sub, c), "_FtrList")->GetQuality(), QorAttrIn);
  // Re-declaring an inherited attribute with the same kinds applies the quality the same way.
  ASSERT_TRUE(Add(shmTool, "ResultIN", tk_specobject, QorAttrOut));
  // The platform startup keeps its input quality, while an instance of ShmTool now shows output.
  EXPECT_EQ(Attr(tool, "ResultIN")->GetQuality(), QorAttrIn);
  EXPECT_EQ(Attr(New(shmTool, c), "ResultIN")->GetQuality(), QorAttrOut);
}

TEST_F(SpecTest, PlatformCataloguesProvideTheMechanicalTypes)
{
  QorIContainer_var c;
  QorDocument* d = NewPart(c);
  QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(c));
  ASSERT_TRUE(cm);
  // Both catalogues are already open in a fresh part, with no OpenCatalog call from the test.
  EXPECT_EQ(cm->IsCatalogOpen("MechMod.feat"), 1);
  EXPECT_EQ(cm->IsCatalogOpen("PartDesign.feat"), 1);
  QorBaseUnknown* lit = cm->OpenCatalog("Literals.feat", "QorIContainer");
  ASSERT_TRUE(lit);
  lit->Release();

  QorISpecObject_var form = Obj(FindStartUp("QorISpecObject", "MechanicalFormFeature", "MechanicalFormFeature", c));
  ASSERT_TRUE(form);
  EXPECT_EQ(AttrNames(form), (std::vector<std::string>{"ResultIN", "ResultOUT", "Activity", "_FtrList"}));
  EXPECT_EQ(Attr(form, "_FtrList")->GetElementKind(), tk_component);
  QorISpecObject_var pocket = Obj(FindStartUp("QorISpecObject", "Pocket", "Pocket", c));
  ASSERT_TRUE(pocket);
  EXPECT_EQ(pocket->IsSubTypeOf("GeometricalElement3D"), 1);

  // A system type deriving a platform type gets the extensions of the platform type.
  QorISpecObject_var root = StartUp(c, "SpmShmRoot", "MechanicalFormFeature");
  QorISpecObject_var wall = StartUp(c, "SpmWall", "SpmShmRoot");
  // The wall is two startups below MechanicalFormFeature, and the extension sits on
  // MechanicalShapeFeature, so the search has to climb from the test's types into the platform's.
  EXPECT_EQ(Who(New(wall, c)), "shape");
  EXPECT_EQ(Who(New(pocket, c)), "shape");

  // The part document's root is the part feature.
  QorListValQorBaseUnknown_var roots = d->GetRoots();
  // The size is asserted first because the next line reads the first root; these lists count from
  // 1.
  ASSERT_EQ(roots.Size(), 1);
  EXPECT_STREQ(roots[1]->GetImpl()->IsA(), "MechanicalPart");
}

TEST_F(SpecTest, ANewDocumentGetsItsRootsFromTheOwnerOfItsType)
{
  struct Row {
    const char* type;
    const char* rootType;  // null: no root
  };
  // "QorMaterial" has the root builder defined above in this file. "QorAnalysis" is the opposite
  // case: the document must still be created, with an empty root list.
  for (const Row& row : {Row{"QorMaterial", "SpmMaterial"}, Row{"QorAnalysis", nullptr}}) {
    QorDocument* d = QorDocumentServices::New(row.type);
    ASSERT_TRUE(d) << row.type;
    QorListValQorBaseUnknown_var roots = d->GetRoots();
    if (!row.rootType) {
      EXPECT_EQ(roots.Size(), 0) << row.type;
      continue;
    }
    ASSERT_EQ(roots.Size(), 1) << row.type;
    QorISpecObject_var root(roots[1].Ptr());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->IsSubTypeOf(row.rootType), 1);
    std::string name = d->GetStorageName().ToUtf8();
    // The root is named after the document without its extension. The cut is at the last dot, so a
    // name such as "Pipe.QorProduct" would give "Pipe".
    EXPECT_EQ(root->GetName().ToUtf8(), name.substr(0, name.rfind('.')));
  }
}

TEST_F(SpecTest, CataloguesAreFoundByNameOpenedOnceAndShadowedByTheContainer)
{
  QorSpecRegisterCatalog("SpmTest.feat", &BuildTestCatalog);
  // The counter is static and outlives a test, so it is set back before the catalogue is opened.
  gCatalogBuilds = 0;
  QorIContainer_var c;
  NewPart(c);
  QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(c));
  // Registering a catalogue is not enough for its startups to be found; the same search succeeds
  // further down, once the catalogue has been opened.
  EXPECT_FALSE(Obj(FindStartUp("QorISpecObject", "CatType", "CatType", c)));
  QorBaseUnknown* cat1 = cm->OpenCatalog("SpmTest.feat", "QorIContainer");
  QorBaseUnknown* cat2 = cm->OpenCatalog("SpmTest.feat", "QorBaseUnknown");
  ASSERT_TRUE(cat1 && cat2);
  // The two calls ask for different interfaces, so the pointers themselves may differ. Comparing
  // the implementations shows that both lead to one container.
  EXPECT_EQ(cat1->GetImpl(), cat2->GetImpl());
  EXPECT_EQ(gCatalogBuilds, 1);
  cat1->Release();
  cat2->Release();

  QorISpecObject_var fromCat = Obj(FindStartUp("QorISpecObject", "CatType", "CatType", c));
  ASSERT_TRUE(fromCat);
  EXPECT_TRUE(Attr(fromCat, "fromCatalogue"));
  // The container's own startup of the same name wins over the catalogue's.
  QorISpecObject_var own = StartUp(c, "CatType");
  // Compared by identity with the startup just created, as both candidates have the same name and
  // type.
  EXPECT_EQ(Obj(FindStartUp("QorISpecObject", "CatType", "CatType", c)), own);
  EXPECT_FALSE(Attr(own, "fromCatalogue"));
  // Name and type must both match.
  EXPECT_FALSE(Obj(FindStartUp("QorISpecObject", "CatType", "Other", c)));

  EXPECT_EQ(cm->OpenCatalog("NoSuchCatalogue.feat", "QorIContainer"), nullptr);
  // Hiding is tested from a second part, because the first one has already opened this catalogue.
  QorSpecHideCatalog("SpmTest.feat", 1);
  QorIContainer_var c2;
  NewPart(c2);
  QorICatalogManager_var cm2(static_cast<QorBaseUnknown*>(c2));
  EXPECT_EQ(cm2->OpenCatalog("SpmTest.feat", "QorIContainer"), nullptr);
  // The fixture's reset clears the undo log and closes documents but does not touch this setting,
  // so it is put back by hand for later tests.
  QorSpecHideCatalog("SpmTest.feat", 0);
}

TEST_F(SpecTest, CreateStartUpOfAnExistingNameAnswersItOrRefusesAConflict)
{
  QorIContainer_var c;
  NewPart(c);
  QorISpecObject_var relay = StartUp(c, "ShmRelay");
  EXPECT_EQ(StartUp(c, "ShmRelay"), relay);
  QorISpecObject_var root = StartUp(c, "SpmRoot");
  // "ShmRelay" was created without a parent. Asking for it again with "SpmRoot" as parent
  // contradicts the existing startup, so the call raises instead of answering it.
  EXPECT_EQ(Raises<QorInternalError>([&] {
              QorISpecObject* s = CreateStartUp("ShmRelay", "ShmRelay", "QorISpecObject", c, "SpmRoot", root);
              if (s) s->Release();
            }),
            "SpmStartUpConflict");
  // A parent given only by its type is found by type.
  QorISpecObject* byType = CreateStartUp("SpmChild", "SpmChild", "QorISpecObject", c, "SpmRoot", QorISpecObject_var());
  ASSERT_TRUE(byType);
  EXPECT_EQ(Obj(byType)->IsSubTypeOf("SpmRoot"), 1);
  // Instancing works on a startup never made ready.
  EXPECT_EQ(relay->IsDefinitionReady(), 0);
  EXPECT_TRUE(New(relay, c));
}

TEST_F(SpecTest, NamesAreUniqueAndTagsAreNeverReused)
{
  QorIContainer_var c;
  NewPart(c);
  QorISpecObject_var wall = StartUp(c, "Wall");
  // An empty name and a blank one are treated alike: both give the type name and the next free
  // number.
  QorISpecObject_var w1 = New(wall, c), w2 = New(wall, c, " "), w3 = New(wall, c);
  EXPECT_EQ(Name(w1), "Wall.1");
  EXPECT_EQ(Name(w2), "Wall.2");
  EXPECT_EQ(Name(w3), "Wall.3");
  // The tags are read before the deletion, since they are compared afterwards. w2 and the list
  // still hold handles on the deleted feature, yet its tag must no longer find anything.
  unsigned tag2 = QorMfGetDiezele(w2), tag3 = QorMfGetDiezele(w3);
  EXPECT_LT(QorMfGetDiezele(w1), tag2);
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(w2)));
  ASSERT_EQ(QorSpecDelete(del), S_OK);
  EXPECT_FALSE(Obj(QorMfFindSpecObject(tag2, c)));
  QorISpecObject_var w4 = New(wall, c);
  // The freed name "Wall.2" is given out again, but the tag is not: the new one is greater than
  // that of w3, the last feature made before it.
  EXPECT_EQ(Name(w4), "Wall.2");
  EXPECT_GT(QorMfGetDiezele(w4), tag3);
  EXPECT_EQ(Obj(QorMfFindSpecObject(QorMfGetDiezele(w4), c)), w4);
  // Given names are kept when free, else numbered; renaming follows the same rule.
  EXPECT_EQ(Name(New(wall, c, "Flange")), "Flange");
  // The first "Flange" still exists in its container although the test kept no handle on it, so
  // its name is taken.
  EXPECT_EQ(Name(New(wall, c, "Flange")), "Flange.1");
  EXPECT_EQ(w1->SetName("Flange"), S_OK);
  // "Flange" and "Flange.1" are both in use, so the rename ends in "Flange.2". It still answers
  // S_OK, so a caller must read the name back to know what was given.
  EXPECT_EQ(Name(w1), "Flange.2");
  // The search also accepts a feature as its starting point, in place of the container.
  EXPECT_EQ(Obj(QorMfFindSpecObject(QorMfGetDiezele(w1), static_cast<QorBaseUnknown*>(w1))), w1);
}

TEST_F(SpecTest, DocumentsHaveUniqueStorageNamesAndOneContainerPerType)
{
  QorDocument* p1 = QorDocumentServices::New("QorProduct");
  QorDocument* p2 = QorDocumentServices::New("QorProduct");
  ASSERT_TRUE(p1 && p2);
  EXPECT_NE(p1->GetStorageName(), p2->GetStorageName());
  EXPECT_EQ(p1->GetDocumentType().ToUtf8(), "QorProduct");
  EXPECT_FALSE(p1->IsSaved());
  // Creating the document, its root included, does not count as a change; the same question
  // answers true at the end, after the rename and the new container.
  EXPECT_FALSE(p1->IsModified());
  EXPECT_EQ(QorDocumentServices::New("NoSuchType"), nullptr);
  EXPECT_EQ(p1->SetName("Pipe.QorProduct"), S_OK);
  EXPECT_EQ(p1->GetStorageName().ToUtf8(), "Pipe.QorProduct");
  // Unlike features, documents are not numbered on a clash: a storage name already used in the
  // session is refused.
  EXPECT_EQ(p2->SetName("Pipe.QorProduct"), E_FAIL);

  QorIContainer* prod = p1->GetContainer("QorProdCont");
  ASSERT_TRUE(prod);
  QorISpecObject_var rootProduct(p1->GetRoots()[1].Ptr());
  ASSERT_TRUE(rootProduct);
  EXPECT_EQ(rootProduct->GetType().ToUtf8(), "ASMPRODUCT");
  prod->Release();

  QorInit_var init(static_cast<QorBaseUnknown*>(p1));
  QorBaseUnknown* root = init->GetRootContainer("QorIContainer");
  QorIFactoryOfContainers_var f(root);
  QorBaseUnknown* g1 = f->CreateContainer("TpkGeom", "QorIContainer", nullptr);
  // A second request for the same container type answers the existing container, with a reference
  // of its own, which is why g1 and g2 are both released below.
  QorBaseUnknown* g2 = f->CreateContainer("TpkGeom", "QorIContainer", nullptr);
  EXPECT_EQ(g1->GetImpl(), g2->GetImpl());
  int n = 0;
  QorBaseUnknown** members = nullptr;
  // The caller owns the result: each member carries a reference to release, and the array itself
  // is then freed with delete[].
  QorIContainer_var(root)->ListMembersHere("QorIContainer", n, members);
  EXPECT_EQ(n, 3);  // feature, product and geometry containers
  for (int i = 0; i < n; ++i) members[i]->Release();
  delete[] members;
  g1->Release();
  g2->Release();
  root->Release();
  EXPECT_TRUE(p1->IsModified());
  // The fixture closed all documents before the test and the unknown type created none, so just p1
  // and p2 are counted.
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 2);
  EXPECT_EQ(QorDocumentServices::Close(p2), S_OK);
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), 1);
}
