// Placement records: parts placed on sub-objects of products, listed per part with the products once.
#include "QorArrProductServices/QorArrPartCtrUtilities.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorProductStructure.h"

#include <gtest/gtest.h>

namespace {
// Exercises the placement records against a real product document. One part is placed on two
// sub-objects of the root product and on a loose object, a second part on the loose object alone,
// and the lists are checked before and after removals. The records are process-wide and outlive
// the test body, so the removals also leave none of this test's records behind before the
// documents are closed.
QorBaseUnknown_var Object()
{
  return QorBaseUnknown_var(new QorImplementationAdapter("QorArrTestObject"), QorAdopt);
}
bool Same(const QorBaseUnknown_var& a, const QorBaseUnknown_var& b) { return a && b && a->GetImpl() == b->GetImpl(); }
}  // namespace

TEST(ArrPlacements, PartsListWhatTheySitOnOnceEach)
{
  // Two sub-objects of one product (features under it) and one object outside any product.
  QorDocument* doc = QorDocumentServices::New("QorProduct");
  ASSERT_TRUE(doc);
  QorIContainer_var c(doc->GetContainer("QorProdCont"), QorAdopt);
  QorIProduct_var run(PrdGiveDocRootProduct(doc), QorAdopt);
  QorISpecObject_var su(CreateStartUp(QorUnicodeString("ArrTestSub"), QorUnicodeString("ArrTestSub"), "QorISpecObject", c,
                                      QorUnicodeString(""), QorISpecObject_var()),
                        QorAdopt);
  ASSERT_TRUE(su);
  // Both instances come from one start-up but are separate objects, so each gets its own record.
  QorISpecObject_var s1(su->Instanciate(QorUnicodeString("S1"), c, 0), QorAdopt), s2(su->Instanciate(QorUnicodeString("S2"), c, 0), QorAdopt);
  ASSERT_TRUE(s1 && s2);
  QorINewDescendants_var children(static_cast<QorBaseUnknown*>(run));
  ASSERT_TRUE(children);
  // Puts both sub-objects under the run, which makes it the one product expected in the list
  // below.
  children->AddChild(s1);
  children->AddChild(s2);
  QorBaseUnknown_var part = Object(), other = Object(), loose = Object();

  EXPECT_EQ(QorArrPartCtrUtilities::AddPlacement(part, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s1))), S_OK);
  EXPECT_EQ(QorArrPartCtrUtilities::AddPlacement(part, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s2))), S_OK);
  EXPECT_EQ(QorArrPartCtrUtilities::AddPlacement(part, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s2))), S_OK);  // once
  EXPECT_EQ(QorArrPartCtrUtilities::AddPlacement(part, loose), S_OK);
  EXPECT_EQ(QorArrPartCtrUtilities::AddPlacement(other, loose), S_OK);
  EXPECT_EQ(QorArrPartCtrUtilities::AddPlacement(QorBaseUnknown_var(), loose), E_FAIL);

  QorListValQorBaseUnknown_var products, subs, connectors;
  // A stale entry goes in first, so the size 0 checked later proves that listing empties this
  // list.
  connectors.Append(loose);
  ASSERT_EQ(QorArrPartCtrUtilities::ListPlacementObjects(part, products, subs, connectors), S_OK);
  ASSERT_EQ(subs.Size(), 3);
  // Lists count from 1 and keep the recording order: s1, s2, loose.
  EXPECT_TRUE(Same(subs[1], QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s1))));
  EXPECT_TRUE(Same(subs[3], loose));
  ASSERT_EQ(products.Size(), 1) << "the run once, the loose object has no product";
  EXPECT_TRUE(Same(products[1], QorBaseUnknown_var(static_cast<QorBaseUnknown*>(run))));
  EXPECT_EQ(connectors.Size(), 0);

  // Forgetting a sub-object drops it for every part; an unknown object lists nothing.
  QorArrPartCtrUtilities::RemovePlacements(loose);
  // The only record of other was on loose, so its list drops to 0, while part keeps 2 of its 3.
  QorArrPartCtrUtilities::ListPlacementObjects(other, products, subs, connectors);
  EXPECT_EQ(subs.Size(), 0);
  QorArrPartCtrUtilities::ListPlacementObjects(part, products, subs, connectors);
  EXPECT_EQ(subs.Size(), 2);
  EXPECT_EQ(QorArrPartCtrUtilities::ListPlacementObjects(QorBaseUnknown_var(), products, subs, connectors), E_FAIL);
  QorArrPartCtrUtilities::RemovePlacements(part);
  QorSession::GetPtrSession()->CloseAll();
}
