// References and their instance copies.
#include "SpecTestSupport.h"

TEST_F(SpecTest, InstancesFollowTheirReferenceWhenSynchronisedAndReset)
{
  QorIContainer_var c;
  NewPart(c);
  QorISpecObject_var prod = StartUp(c, "SpmProd");
  AddList(prod, "parts", tk_component);
  QorISpecObject_var sub = StartUp(c, "SpmSub");
  Add(sub, "val", tk_integer);
  Add(sub, "link", tk_specobject);
  QorISpecObject_var R = New(prod, c, "Ref"), S = New(sub, c, "S"), outside = New(sub, c, "Outside");
  Attr(R, "parts")->SetSpecObject(S, 0, 0, 0);
  Attr(S, "val")->SetInteger(1, 0);
  Attr(S, "link")->SetSpecObject(outside, 0, 0, 0);

  QorISpecObject_var I1 = Obj(QorSpecInstantiateReference(R, c, "I1"));
  QorISpecObject_var I2 = Obj(QorSpecInstantiateReference(R, c, "I2"));
  ASSERT_TRUE(I1 && I2);
  EXPECT_EQ(Obj(I1->GetReference()), R);
  EXPECT_EQ(Obj(I1->GetStartUp()), prod);
  QorListValQorISpecObject_var* copies = QorSpecListAllInstances(S);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->Size(), 2);
  QorISpecObject_var s1 = (*copies)[1], s2 = (*copies)[2];
  delete copies;
  EXPECT_EQ(Obj(s1->GetFather()), I1);
  EXPECT_EQ(Obj(s2->GetFather()), I2);
  EXPECT_EQ(Obj(s1->GetReference()), S);
  EXPECT_EQ(s1->GetSuperType().ToUtf8(), "SpmSub");
  EXPECT_EQ(Attr(s1, "val")->GetInteger(0), 1);
  EXPECT_EQ(Obj(Attr(s1, "link")->GetSpecObject(0)), outside);  // references keep their targets
  EXPECT_EQ(QorSpecListAllInstances(outside), nullptr);

  // Writing on the reference, then synchronising, updates every instance.
  Attr(S, "val")->SetInteger(5, 0);
  Attr(S, "val")->SetAttrFlag(1);
  QorListValQorISpecObject_var out;
  EXPECT_EQ(S->SynchronizeAllInstances(nullptr, &out), S_OK);
  EXPECT_EQ(out.Size(), 2);
  EXPECT_EQ(Attr(s1, "val")->GetInteger(0), 5);
  EXPECT_EQ(Attr(s2, "val")->GetAttrFlag(), 1);

  // A sub-object new under the reference gets a copy in each instance.
  QorISpecObject_var T = New(sub, c, "T");
  Attr(R, "parts")->SetSpecObject(T, 0, 0, 0);
  R->SynchronizeAllInstances(nullptr, nullptr);
  ASSERT_EQ(Attr(I1, "parts")->Size(), 2);
  EXPECT_EQ(Obj(Obj(Attr(I2, "parts")->GetSpecObject(2))->GetReference()), T);
  EXPECT_EQ(Obj(Attr(I1, "parts")->GetSpecObject(1)), s1);  // existing copies are kept

  // An instance that lost a copy is made again from its reference.
  Attr(I2, "parts")->RemovePosition(1);
  EXPECT_FALSE(Obj(s2->GetFeatContainer()));
  EXPECT_EQ(I2->Reset(), S_OK);
  ASSERT_EQ(Attr(I2, "parts")->Size(), 2);
  EXPECT_EQ(Obj(Obj(Attr(I2, "parts")->GetSpecObject(1))->GetReference()), S);
  EXPECT_EQ(Attr(Obj(Attr(I2, "parts")->GetSpecObject(1)), "val")->GetInteger(0), 5);
  EXPECT_EQ(R->Reset(), E_FAIL);  // a reference is not an instance

  // Deleting the reference sub-object deletes its instance copies.
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(S)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  EXPECT_FALSE(Obj(s1->GetFeatContainer()));
}
