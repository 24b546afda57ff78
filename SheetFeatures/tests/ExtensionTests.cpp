// The feature error, the mapping adapter on the features, the parameters feature's name and copy rules,
// and the patterns' item checks and defaults.
#include "ShfTestFixture.h"

#include "QorShfError.h"

#include "QorIShmMapServices.h"
#include "QorIShmManageView.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

// Checks four things that need no built geometry: the error class's message table and cloning,
// which features answer the mapping interface, the parameters feature's alias, and what pattern
// creation refuses or fills in. The error test stands alone; the others use the part fixture,
// where MakeShePart comes first and the factory then makes features in that part. A refusal is
// read as a message key through RaisedKey, so a test tells one reason from another.
TEST(ShfError, TableAndClones)
{
  QorShfError error(0x20007, "ShfInp7", "QorShfErrorMsg");
  unsigned int length = 0;
  const QorErrDsc* table = nullptr;
  error.GetErrorTable(&length, &table);
  ASSERT_EQ(length, 8u);
  for (unsigned int i = 0; i < length; ++i) {
    // Identifiers and keys run in step: index 6 gives 0x20007 and ShfInp7, the pair this error was
    // built with.
    EXPECT_EQ(table[i].id, 0x20001 + i);
    EXPECT_EQ(std::string(table[i].key), "ShfInp" + std::to_string(i + 1));
  }
  QorError* clone = error.CloneSelf();
  // The first check shows that the clone keeps the derived class, the second that it can still be
  // handled as an input error.
  EXPECT_TRUE(clone->IsAKindOf("QorShfError"));
  EXPECT_TRUE(clone->IsAKindOf("QorInputError"));
  EXPECT_EQ(clone->GetId(), 0x20007u);
  EXPECT_EQ(std::string(clone->GetMsgId()), "ShfInp7");
  clone->Flush();
}

using ShfExtensionTest = ShfPartTest;

TEST_F(ShfExtensionTest, MapServicesOnTheMappedFeatureTypesOnly)
{
  MakeShePart();
  QorISpecObject_var wall, bend, punch, stamp, extrude;
  factory->CreateWall(part, QorISpecObject_var(), wall, 1);
  factory->CreateBend(part, bend, 1);
  factory->CreatePunch(part, punch);
  factory->CreateStamp(part, punch, stamp);
  factory->CreateExtrude(part, QorISpecObject_var(), 0, extrude);
  EXPECT_TRUE(QorIShmMapServices_var(static_cast<QorBaseUnknown*>(wall)));
  EXPECT_TRUE(QorIShmMapServices_var(static_cast<QorBaseUnknown*>(bend)));
  EXPECT_TRUE(QorIShmMapServices_var(static_cast<QorBaseUnknown*>(stamp)));
  // An interface handle is false when the object does not offer the interface, so a binding made
  // too broad shows here.
  EXPECT_FALSE(QorIShmMapServices_var(static_cast<QorBaseUnknown*>(extrude)));
  EXPECT_FALSE(QorIShmMapServices_var(static_cast<QorBaseUnknown*>(punch)));
}

TEST_F(ShfExtensionTest, ParametersAliasAndCopyRules)
{
  QorISpecObject_var shePart = MakeShePart();
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_TRUE(alias);
  EXPECT_FALSE(alias->GetAlias().ToUtf8().empty());
  alias->SetAlias("Sheet Metal Parameters.7");
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Sheet Metal Parameters.7");

  // The copy and deletion rules are the modeler's, bound to the parameters feature.
  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(shePart));
  EXPECT_TRUE(ccp);
}

TEST_F(ShfExtensionTest, PatternItemsAreCheckedBeforeAnythingIsMade)
{
  MakeShePart();
  QorISpecObject_var punch, stamp, pattern;
  factory->CreatePunch(part, punch);
  factory->CreateStamp(part, punch, stamp);

  // A punch is no sheet-metal member.
  const int members = MemberCount();
  // The member count taken before the call and the handle still null after it show that the item
  // is refused before a pattern exists.
  EXPECT_EQ(RaisedKey([&] { factory->CreateRectangularPattern(part, punch, pattern); }), "ShfInp7");
  EXPECT_EQ(MemberCount(), members);
  EXPECT_FALSE(pattern);

  ASSERT_EQ(factory->CreateRectangularPattern(part, stamp, pattern), 1);
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->GetType().ToUtf8(), "SheRectPatt");
  EXPECT_TRUE(Held(pattern, "Item") == stamp);
  auto integer = [&](const char* iName) { return QorISpecAttribute_var(pattern->GetAttribute(iName), QorAdopt)->GetInteger(0); };
  auto real = [&](const char* iName) { return QorISpecAttribute_var(pattern->GetAttribute(iName), QorAdopt)->GetDouble(0); };
  // A new pattern is a grid of 2 by 1.
  EXPECT_EQ(integer("Nb1"), 2);
  EXPECT_EQ(integer("Nb2"), 1);
  EXPECT_DOUBLE_EQ(real("Step1"), 20.0);
  EXPECT_FALSE(Held(pattern, "Line1"));
  EXPECT_TRUE(Held(pattern, "Site"));

  QorISpecObject_var again;
  // A pattern is refused as the item of another pattern, with the same key as the punch.
  EXPECT_EQ(RaisedKey([&] { factory->CreateRectangularPattern(part, pattern, again); }), "ShfInp7");

  QorISpecObject_var circular;
  ASSERT_EQ(factory->CreateCircularPattern(part, stamp, circular), 1);
  EXPECT_EQ(circular->GetType().ToUtf8(), "SheCircPatt");
  EXPECT_EQ(QorISpecAttribute_var(circular->GetAttribute("AngularNumber"), QorAdopt)->GetInteger(0), 2);

  // The stamp was defined folded: patterning it while the part shows its flat pattern is refused.
  QorIShmManageView_var view(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->SwapView());
  QorShmViewKind current = 0;
  view->GetCurrentView(current);
  ASSERT_EQ(current, 1);
  // The same stamp was accepted above, and the key is not the one for a wrong item, so only the
  // view can be the reason.
  EXPECT_EQ(RaisedKey([&] { factory->CreateRectangularPattern(part, stamp, again); }), "ShfInp6");
}
