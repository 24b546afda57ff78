// In-memory TTRS: natures, composing TTRS and surface elements.
#include "Tolsurfmod/QorTTRSSimple.h"
#include <gtest/gtest.h>

// Exercises both natures of in-memory TTRS through the interface and ends each test by counting
// references down to zero. An elementary TTRS must wrap its surfaces in new elements, while a
// composed one hands out the very objects it was given. Handles and lists are emptied before the
// final releases, since what they still held would keep the counts above zero.
TEST(TTRSSimple, ElementaryHandsOutOneSurfaceElementPerSurfaceInOrder)
{
  QorBaseUnknown* s1 = new QorBaseUnknown;
  QorBaseUnknown* s2 = new QorBaseUnknown;
  QorTTRSSimple* e = QorTTRSSimple::CreateElementary(2, {QorBaseUnknown_var(s1), QorBaseUnknown_var(s2)});
  QorITTRS_var ttrs(static_cast<QorBaseUnknown*>(e));
  ASSERT_TRUE(ttrs);
  EXPECT_EQ(ttrs->GetNature(), QorTTRSElementary);

  QorBaseUnknown* before = new QorBaseUnknown;
  QorListValQorBaseUnknown_var parts;
  parts.Append(QorBaseUnknown_var(before));
  ASSERT_EQ(ttrs->GetComposingTTRS(parts), S_OK);
  ASSERT_EQ(parts.Size(), 3);
  EXPECT_EQ(parts[1].Ptr(), before);  // kept first
  QorBaseUnknown* expected[] = {s1, s2};
  // These lists are indexed from 1: item 1 was there before the call, so elements 2 and 3 stand
  // for s1 and s2, hence the i - 2.
  for (int i = 2; i <= 3; ++i) {
    QorIRGE_var rge(parts[i]);
    ASSERT_TRUE(rge) << i;
    QorBaseUnknown_var surface;
    ASSERT_EQ(rge->GetSurface(surface), S_OK);
    EXPECT_EQ(surface.Ptr(), expected[i - 2]);
    int cls = -1;
    EXPECT_EQ(rge->GetTTRSClass(cls), S_OK);
    EXPECT_EQ(cls, 2);
  }
  QorIRGE_var whole;
  ASSERT_EQ(ttrs->GetRGE(whole), S_OK);
  QorBaseUnknown_var none;
  EXPECT_EQ(whole->GetSurface(none), E_FAIL);
  QorListValQorBaseUnknown_var constructed;
  EXPECT_EQ(ttrs->GetConstructedRGEs(constructed), E_FAIL);

  parts.RemoveAll();
  whole.Release();
  ttrs.Release();
  EXPECT_EQ(e->Release(), 0u);  // the elements released their TTRS
  // The TTRS held a reference to each surface through its parts, so the surfaces reach zero only
  // after it is gone.
  EXPECT_EQ(s1->Release(), 0u);
  EXPECT_EQ(s2->Release(), 0u);
  EXPECT_EQ(before->Release(), 0u);
}

TEST(TTRSSimple, ComposedListsItsComposingTTRS)
{
  QorTTRSSimple* a = QorTTRSSimple::CreateElementary(0, {});
  QorTTRSSimple* b = QorTTRSSimple::CreateElementary(1, {});
  QorTTRSSimple* c = QorTTRSSimple::CreateComposed(3, {QorBaseUnknown_var(a), QorBaseUnknown_var(b)});
  EXPECT_EQ(c->GetNature(), QorTTRSComposed);
  QorListValQorBaseUnknown_var parts;
  ASSERT_EQ(c->GetComposingTTRS(parts), S_OK);
  ASSERT_EQ(parts.Size(), 2);
  EXPECT_EQ(parts[1].Ptr(), a);
  EXPECT_EQ(parts[2].Ptr(), b);
  EXPECT_TRUE(QorITTRS_var(parts[2]));
  parts.RemoveAll();
  // The composed TTRS goes first because it still holds a reference to a and b; releasing a before
  // it would answer 1.
  EXPECT_EQ(c->Release(), 0u);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);
}
