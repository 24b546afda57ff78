// Tree, graph and property adapters of tolerancing objects, and tolerancing documents on products.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMsgCatalog.h"
#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorTestSupport.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

// Products of the tests: children and linked documents set by the test.
std::map<QorBaseUnknown*, std::vector<QorBaseUnknown*>> gChildren;
// Keyed by the implementation object, like the children. The pointers are plain ones that hold no
// reference, so a test must keep the linked object alive itself.
std::map<QorBaseUnknown*, QorBaseUnknown*> gLinked;

}  // namespace

// The class has no data of its own: both methods look up GetImpl() in the two maps above, so a
// test shapes a product by filling the maps, even after the product was created.
class QorTestTpsProduct : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestTpsProduct)
public:
  QorIProduct* GetReferenceProduct() { return nullptr; }
  // Fails both when the product has no entry and when the entry's object does not answer
  // QorILinkableObject, since the handle is null in either case.
  HRESULT GetLinkedDocument(QorILinkableObject_var& oDocument, void*)
  {
    auto it = gLinked.find(GetImpl());
    oDocument = QorILinkableObject_var(it == gLinked.end() ? nullptr : it->second);
    return oDocument ? S_OK : E_FAIL;
  }
  // A product without an entry answers null, while an entry with no children answers an empty
  // list. Product() uses this difference to tell a leaf from an empty assembly.
  QorListValQorBaseUnknown_var* ListChildren()
  {
    auto it = gChildren.find(GetImpl());
    if (it == gChildren.end()) return nullptr;
    auto* list = new QorListValQorBaseUnknown_var;
    for (QorBaseUnknown* c : it->second) list->Append(QorBaseUnknown_var(c));
    return list;
  }
};
QOR_IMPLEMENT_CLASS(QorTestTpsProduct, QorBaseUnknown, QorKindCodeExtension, "TestTpsProduct", "TpsLegacyFeatures")
QOR_TIE(QorIProduct, QorTestTpsProduct)
QOR_TIE(QorIAsmNavigateStruct, QorTestTpsProduct)

namespace {

QorBaseUnknown_var Bound(int32_t element, int32_t slot = 1)
{
  return QorBaseUnknown_var(QorIABindInterface(element, "QorBaseUnknown", slot), QorAdopt);
}

// Gives 0 for a null object and for one whose implementation is not bound to a model element, so a
// wrong item shows up as 0 in the compared vectors.
int32_t ElementOf(QorBaseUnknown* o)
{
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(o ? o->GetImpl() : nullptr);
  return orvex ? orvex->GetJele() : 0;
}

// This list counts from 0 and hands out a reference with each item, which is released here; the
// value lists used in Names and in the tests count from 1.
std::vector<int32_t> Elements(QorITPSList* list)
{
  std::vector<int32_t> out;
  int n = 0;
  if (list) list->Count(&n);
  for (int i = 0; i < n; ++i) {
    QorBaseUnknown* item = nullptr;
    list->Item(i, &item);
    out.push_back(ElementOf(item));
    if (item) item->Release();
  }
  return out;
}

std::vector<std::string> Names(const QorListValQorString& names)
{
  std::vector<std::string> out;
  for (int i = 1; i <= names.Size(); ++i) out.push_back(names[i].CastToCharPtr());
  return out;
}

// A model with one set: a flatness and a datum with one target on a named TTRS.
struct Sample {
  // The fixture is a member with an initializer, so it is ready before the constructor body adds
  // elements to it.
  LgvFixture f{"sample.model"};
  int32_t slot, set, ttrs, flat, datum, target;
  Sample()
  {
    set = f.tolSet(f.solid());
    f.model().Find(set)->name = "Tolerances";
    int32_t face = f.face();
    ttrs = f.ttrs(set, 1, {f.surface({face})});
    f.model().Find(ttrs)->name = "Hole";
    flat = f.item(ttrs, 1201).ints({2}).reals({0.05});
    datum = f.item(ttrs, 1001).ints({0}).words({"A"});
    target = f.item(ttrs, 1002).reals({1.0});
    f.target(ttrs, 1002, face);
    // Built last, when the whole content is in place; the returned slot lets a test with several
    // models say which one it binds in.
    slot = f.build();
  }
};

struct Adapters : ::testing::Test {
  std::optional<ScopedEnv> msgPath;
  void SetUp() override
  {
    Lgv::Session::Get().CloseAll();
    // The catalogs must be reloaded after the variable changes, both here and in TearDown, or
    // texts would still come from the previous path.
    msgPath.emplace("QOR_MSG_PATH", QOR_TPS_TEST_MSG_DIR);
    QorMsgCatalog::ReloadCatalogs();
    QorDeclareLateType("TestTpsProduct", "ASMPRODUCT");
  }
  void TearDown() override
  {
    // Products are released while the maps still describe them, and the maps are emptied before
    // the next test so that a reused address cannot find old entries.
    for (QorBaseUnknown* o : made) o->Release();
    gChildren.clear();
    gLinked.clear();
    Lgv::Session::Get().CloseAll();
    msgPath.reset();
    QorMsgCatalog::ReloadCatalogs();
  }
  std::vector<QorBaseUnknown*> made;
  // The fixture keeps the returned product in "made" and releases it in TearDown, so callers must
  // not. A gChildren entry is written when there are children or when leaf is false; passing no
  // children with leaf true makes ListChildren answer null.
  QorBaseUnknown* Product(std::vector<QorBaseUnknown*> children = {}, QorBaseUnknown* linked = nullptr, bool leaf = true)
  {
    auto* p = new QorImplementationAdapter("TestTpsProduct");
    made.push_back(p);
    if (!leaf || !children.empty()) gChildren[p] = children;
    if (linked) gLinked[p] = linked;
    return p;
  }
};

TEST_F(Adapters, ProductsGatherTheSetsOfTheirDocuments)
{
  // Both samples are built by the same calls, so their element numbers need not differ. The slot
  // is what tells the two models apart.
  Sample one, two;
  QorBaseUnknown_var master1 = Bound(1, one.slot), master2 = Bound(1, two.slot);
  ASSERT_TRUE(QorILinkableObject_var(master1)) << "the master is its document's linkable root";
  // A product without children: the sets of its linked document.
  QorITPSList* sets = nullptr;
  QorITPSDocument_var leaf(Product({}, master1));
  ASSERT_TRUE(leaf);
  ASSERT_EQ(leaf->GetSets(&sets), S_OK);
  EXPECT_EQ(Elements(sets), (std::vector<int32_t>{one.set}));
  sets->Release();
  // A two-level assembly: the sets of its documents in child order.
  QorBaseUnknown* d = Product({}, master2);
  // The tree is root over b and c, with d under b. Walking it in child order reaches d, linked to
  // the second model, before c, linked to the first.
  QorBaseUnknown* b = Product({d}, nullptr, false);
  QorBaseUnknown* c = Product({}, master1);
  QorITPSDocument_var root(Product({b, c}, nullptr, false));
  sets = nullptr;
  ASSERT_EQ(root->GetSets(&sets), S_OK);
  std::vector<int32_t> found = Elements(sets);
  ASSERT_EQ(found.size(), 2u);
  int n = 0;
  sets->Count(&n);
  QorBaseUnknown* first = nullptr;
  sets->Item(0, &first);
  // Compared by object and not by number, because a number alone would not show which model the
  // set belongs to.
  EXPECT_EQ(first->GetImpl(), Bound(two.set, two.slot)->GetImpl());
  first->Release();
  sets->Release();
  // A leaf product whose linked document is its own: no loop, no sets.
  QorBaseUnknown* self = Product();
  // The link can be made only after creation, since the product has to exist to point to itself.
  gLinked[self] = self;
  sets = nullptr;
  ASSERT_EQ(QorITPSDocument_var(self)->GetSets(&sets), S_OK);
  EXPECT_EQ(Elements(sets).size(), 0u);
  sets->Release();
}

TEST_F(Adapters, GraphAdaptersAndSetChildren)
{
  Sample s;
  // A simple datum shows its datum targets; any tolerance answers "toto".
  QorINavigateModel_var datum(Bound(s.datum));
  ASSERT_TRUE(datum);
  // The adapters return lists made for the caller, so unique_ptr takes them over here and reset()
  // frees the previous one further down.
  std::unique_ptr<QorListValQorUnicodeString> ids(datum->GetIdentificators());
  ASSERT_EQ(ids->Size(), 1);
  EXPECT_EQ((*ids)[1].ToUtf8(), "toto");
  std::unique_ptr<QorListValQorBaseUnknown_var> children(datum->GetChildren());
  ASSERT_EQ(children->Size(), 1);
  EXPECT_EQ(ElementOf((*children)[1]), s.target);
  children.reset(QorINavigateModel_var(Bound(s.flat))->GetChildren());
  EXPECT_EQ(children->Size(), 0);
  // The set's tree children: one per tolerance but its datum targets, while a browser command runs.
  QorTPSVisuState = 0;
  children.reset(QorINavigateModel_var(Bound(s.set))->GetChildren());
  // Put back at once, before the checks, because the state is global and this fixture's TearDown
  // does not reset it.
  QorTPSVisuState = 1;
  std::vector<int32_t> shown;
  for (int i = 1; i <= children->Size(); ++i) shown.push_back(ElementOf((*children)[i]));
  EXPECT_EQ(shown, (std::vector<int32_t>{s.flat, s.datum}));
}

TEST_F(Adapters, TreeNodesShowTypeAndAlias)
{
  Sample s;
  QorNavigInstance* flat = new QorNavigInstance(Bound(s.flat));
  flat->UpdateLook();
  EXPECT_EQ(flat->GetText().ToUtf8(), "Flatness");
  EXPECT_EQ(flat->GetIcon().ToUtf8(), "I_TPSFlatness");
  flat->Release();
  QorNavigInstance* set = new QorNavigInstance(Bound(s.set));
  set->UpdateLook();
  // A set shows its element name as text and has no icon, whereas the flatness gets its type as
  // text and an icon name ending in that type.
  EXPECT_EQ(set->GetText().ToUtf8(), "Tolerances");
  EXPECT_EQ(set->GetIcon().ToUtf8(), "");
  set->Release();
}

TEST_F(Adapters, PropertiesNameEditorsAndIdentifier)
{
  Sample s;
  // The first editor is common to the three objects and the second depends on the kind of object.
  // The identifier is "Form" for the flatness but the element name for the TTRS and the set.
  struct Case {
    int32_t element;
    std::vector<std::string> editors;
    std::string identifier;
  } cases[] = {
      {s.flat, {"QorGraphicPropertiesEditor", "QorTPSProperties"}, "Form"},
      {s.ttrs, {"QorGraphicPropertiesEditor", "QorTPSTTRSProperties"}, "Hole"},
      {s.set, {"QorGraphicPropertiesEditor", "QorTPSTolSetProperties"}, "Tolerances"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    QorBaseUnknown_var o = Bound(c.element);
    QorIRootProperties_var root(o);
    ASSERT_TRUE(root);
    EXPECT_EQ(Names(root->GetEditorNames()), c.editors);
    QorIProperty_var property(o);
    ASSERT_TRUE(property);
    QorPropertyValue value;
    ASSERT_EQ(property->GetPropertyValue(QorString("Identifier"), value), S_OK);
    EXPECT_EQ(value.ToText().ToUtf8(), c.identifier);
    // A property name other than the known one fails, and the identifier cannot be written even
    // though it can be read.
    EXPECT_EQ(property->GetPropertyValue(QorString("Colour"), value), E_FAIL);
    EXPECT_EQ(property->SetPropertyValue(QorString("Identifier"), QorPropertyValue(1)), E_FAIL);
  }
  // A TPS whose super type has no text: the empty identifier.
  QorPropertyValue value;
  ASSERT_EQ(QorIProperty_var(Bound(s.datum))->GetPropertyValue(QorString("Identifier"), value), S_OK);
  EXPECT_EQ(value.ToText().ToUtf8(), "");
}

}  // namespace
