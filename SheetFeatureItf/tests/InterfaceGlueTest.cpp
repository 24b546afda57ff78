// Glue of every interface of SheetFeatureItf: identifiers, metaobjects, framework name, parents,
// automation names and load-time registration.
#include "ItfGlueCheck.h"
#include "ShfInterfaceTable.h"

SHF_INTERFACES(QOR_ITF_SHAPE)

TEST(InterfaceGlue, EveryInterfaceOfTheLibrary)
{
  const QorItfRow rows[] = {SHF_INTERFACES(QOR_ITF_ROW)};
  ASSERT_EQ(std::size(rows), 30u);
  std::set<std::string> seen, names;
  std::vector<std::string> declared;
  const size_t records = QorDictionaryListRecords().size();
  for (const QorItfRow& r : rows) {
    QorCheckItfRow(r, "SheetFeatureItf", seen);
    declared.push_back(r.name);
    names.insert(r.name);
  }
  EXPECT_EQ(QorDictionaryListRecords().size(), records);  // the getters registered nothing again
  // Registered when the library loaded, in declaration order; its dictionary file lists them so.
  EXPECT_EQ(QorItfLiveRecords(names), declared);
  EXPECT_EQ(QorItfDictionaryFile("SheetFeatureItf"), declared);
}

TEST(InterfaceGlue, AutomationInterfacesRestOnTheAutomationBase)
{
  EXPECT_TRUE(QorIABend::MetaObject()->IsAKindOf("QorIABase"));
  EXPECT_TRUE(QorIASheetMetalFactory::MetaObject()->IsAKindOf("QorIAFactory"));
  EXPECT_TRUE(QorIASheetMetalFactory::MetaObject()->IsAKindOf("QorIABase"));
  EXPECT_TRUE((std::is_base_of_v<QorBaseDispatch, QorIASheetMetalPart>));
  EXPECT_FALSE(QorIStamp::MetaObject()->IsAKindOf("QorIABase"));
  // The identifiers that other libraries write down.
  const GUID stamp = QOR_GUID(0x2A65C29E, 0x2A0C, 0x11D3, 0xBF, 0x82, 0x00, 0x08, 0xC7, 0x25, 0xCA, 0x7E);
  EXPECT_EQ(IID_QorIStamp, stamp);
}
