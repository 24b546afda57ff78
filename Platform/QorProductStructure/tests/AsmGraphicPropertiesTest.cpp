// Graphic properties of products: values kept per product, model events on change, and implementations
// that answer the first operation only.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// A product of a document, and a second one made from the same type.
class AsmGraphicProperties : public ::testing::Test {
protected:
  void SetUp() override
  {
    doc = QorDocumentServices::New("QorProduct");
    ASSERT_NE(doc, nullptr);
    QorListValQorBaseUnknown_var roots = doc->GetRoots();
    ASSERT_GE(roots.Size(), 1);
    root = roots[1];
    QorISpecObject_var spec(root);
    ASSERT_TRUE(spec);
    QorIContainer* c = spec->GetFeatContainer();
    ASSERT_NE(c, nullptr);
    QorISpecObject* su = spec->GetReference();
    // held takes a reference of its own, so the one GetReference returned is given back on the
    // next line.
    QorISpecObject_var held(su);
    if (su) su->Release();
    QorISpecObject* made = held ? held->Instanciate("Other.1", QorIContainer_var(c), 0) : nullptr;
    // c is released before made is checked, because a fatal assertion leaves SetUp at once and
    // would skip the release.
    c->Release();
    ASSERT_NE(made, nullptr);
    other = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(made));
    made->Release();
  }
  void TearDown() override
  {
    // Both handles are emptied before Close so that neither outlives the document. doc is checked
    // because googletest runs TearDown even when SetUp stopped early.
    root = QorBaseUnknown_var();
    other = QorBaseUnknown_var();
    if (doc) QorDocumentServices::Close(doc);
  }
  QorDocument* doc = nullptr;
  QorBaseUnknown_var root, other;
};

std::vector<int> Color(QorBaseUnknown* iProduct)
{
  int r = -1, g = -1, b = -1;
  QorIAsmGraphicProperties_var p(iProduct);
  // A product without the interface, or a failing GetColor, gives an empty vector, so a comparison
  // with three components fails instead of reading the -1 start values.
  if (!p || p->GetColor(r, g, b) != S_OK) return {};
  return {r, g, b};
}
}  // namespace

TEST_F(AsmGraphicProperties, ValuesAreKeptPerProductAndChangesAreDispatched)
{
  QorIAsmGraphicProperties_var props(root.Ptr());
  ASSERT_TRUE(props);
  // Nothing has been set yet, so these are the defaults: 210 for each component and show state 1.
  EXPECT_EQ(Color(root.Ptr()), (std::vector<int>{210, 210, 210}));
  int state = -1;
  EXPECT_EQ(props->GetShowState(state), S_OK);
  EXPECT_EQ(state, 1);

  int modifies = 0;
  QorIModelEvents_var events(root.Ptr());
  ASSERT_TRUE(events);
  auto* listener = new QorEventSubscriber;
  QorNotificationDispatcher* d = events->GetDispatcher();
  ASSERT_NE(d, nullptr);
  QorAddCallback(listener, d, d->GetConnexion(),
                 [&modifies](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                   // Only QorModify counts; other notifications on the dispatcher are passed over.
                   // modifies is captured by reference and must outlive the callback.
                   if (dynamic_cast<QorModify*>(n)) ++modifies;
                 },
                 nullptr);

  // Components are clamped; -1 keeps the opacity.
  EXPECT_EQ(props->SetColor(300, -5, 40, -1), S_OK);
  // 300 comes down to 255, -5 goes up to 0, and 40 is in range and stays.
  EXPECT_EQ(Color(root.Ptr()), (std::vector<int>{255, 0, 40}));
  int r, g, b, opacity, set, show;
  ASSERT_EQ(QorAsmGetGraphicProperties(root.Ptr(), r, g, b, opacity, set, show), 1);
  EXPECT_EQ(set, 1);
  EXPECT_EQ(opacity, -1);
  props->SetColor(1, 2, 3, 100);
  // The 100 given by the call before must survive this -1 while the colour changes.
  props->SetColor(4, 5, 6, -1);
  QorAsmGetGraphicProperties(root.Ptr(), r, g, b, opacity, set, show);
  EXPECT_EQ(opacity, 100);
  // Three SetColor calls so far, one QorModify each.
  EXPECT_EQ(modifies, 3);

  // Any show state is given back as written; writing the same one again changes nothing.
  for (int value : {0, 7, -2, 1}) {
    EXPECT_EQ(props->SetShowState(value), S_OK);
    EXPECT_EQ(props->GetShowState(state), S_OK);
    EXPECT_EQ(state, value);
  }
  // The state was 1 before the loop, so each of the four writes was a real change: 3 + 4 = 7. The
  // repeated 1 below adds none.
  EXPECT_EQ(modifies, 7);
  props->SetShowState(1);
  EXPECT_EQ(modifies, 7);

  // The other product keeps its own values.
  EXPECT_EQ(Color(other.Ptr()), (std::vector<int>{210, 210, 210}));
  ASSERT_EQ(QorAsmGetGraphicProperties(other.Ptr(), r, g, b, opacity, set, show), 1);
  EXPECT_EQ(set, 0);
  EXPECT_EQ(show, 1);
  // The callbacks go first, since they write to a local of this test.
  QorRemoveSubscriberCallbacks(listener, nullptr);
  listener->Release();
}

// An implementation that knows only the colour setter answers E_NOTIMPL to the other operations; objects
// without graphic properties give nothing.
class AsmTestColorOnly : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(AsmTestColorOnly)
public:
  // Accepts the colour without keeping it, so a later read reports none as set.
  HRESULT SetColor(int, int, int, int) { return S_OK; }
};
QOR_IMPLEMENT_CLASS(AsmTestColorOnly, QorExtensionAdapter, QorKindDataExtension, "AsmTestColorOnly",
                    "QorProductStructureTests")
QOR_TIE(QorIAsmGraphicProperties, AsmTestColorOnly)

TEST(AsmGraphicPropertiesOther, FirstOperationOnlyAndObjectsWithout)
{
  QorBaseUnknown* o = QorCreateLateTypedObject("AsmTestColorOnly");
  ASSERT_NE(o, nullptr);
  QorIAsmGraphicProperties_var props(o);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->SetColor(1, 2, 3, -1), S_OK);
  int r = 0, g = 0, b = 0, state = 0;
  EXPECT_EQ(props->GetColor(r, g, b), E_NOTIMPL);
  EXPECT_EQ(props->GetShowState(state), E_NOTIMPL);
  EXPECT_EQ(props->SetShowState(0), E_NOTIMPL);
  int opacity, set, show;
  // The call still returns 1 when the getters answer E_NOTIMPL, with the same set 0 and show 1 as
  // a product nobody has written to.
  EXPECT_EQ(QorAsmGetGraphicProperties(o, r, g, b, opacity, set, show), 1);
  EXPECT_EQ(set, 0);
  EXPECT_EQ(show, 1);
  props = QorIAsmGraphicProperties_var();
  o->Release();

  // Creation may give null for this type, so the check on a bare object runs only if there is one.
  QorBaseUnknown* plain = QorCreateLateTypedObject("AsmTestNothing");
  if (plain) {
    EXPECT_EQ(QorAsmGetGraphicProperties(plain, r, g, b, opacity, set, show), 0);
    plain->Release();
  }
  EXPECT_EQ(QorAsmGetGraphicProperties(nullptr, r, g, b, opacity, set, show), 0);
}
