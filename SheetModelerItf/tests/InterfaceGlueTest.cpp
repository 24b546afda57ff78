// Glue of every interface of SheetModelerItf: identifiers, metaobjects, framework name, parents and
// load-time registration; identifiers distinct over both interface libraries.
#include "ItfGlueCheck.h"
#include "ShfInterfaceTable.h"
#include "ShmInterfaceTable.h"

#include "Kernbase/QorAutomation.h"
#include "Kernbase/QorIUnknownList.h"

SHM_INTERFACES(QOR_ITF_SHAPE)

TEST(InterfaceGlue, EveryInterfaceOfTheLibrary)
{
  const QorItfRow rows[] = {SHM_INTERFACES(QOR_ITF_ROW)};
  ASSERT_EQ(std::size(rows), 26u);
  std::set<std::string> seen, names;
  std::vector<std::string> declared;
  const size_t records = QorDictionaryListRecords().size();
  for (const QorItfRow& r : rows) {
    QorCheckItfRow(r, "SheetModelerItf", seen);
    declared.push_back(r.name);
    names.insert(r.name);
  }
  EXPECT_EQ(QorDictionaryListRecords().size(), records);  // the getters registered nothing again
  EXPECT_EQ(QorItfLiveRecords(names), declared);
  EXPECT_EQ(QorItfDictionaryFile("SheetModelerItf"), declared);
}

TEST(InterfaceGlue, IdentifiersDistinctOverBothLibraries)
{
  const QorItfRow rows[] = {SHF_INTERFACES(QOR_ITF_ROW) SHM_INTERFACES(QOR_ITF_ROW)};
  std::set<std::string> seen;
  for (const QorItfRow& r : rows) EXPECT_TRUE(seen.insert(r.iidText).second) << r.name << " " << r.iidText;
  EXPECT_EQ(seen.size(), 56u);
  // Nor any identifier of the platform's bases.
  for (const IID* platform : {&IID_QorBaseUnknown, &IID_IUnknown, &IID_QorBaseDispatch, &IID_QorIABase,
                              &IID_QorIAFactory, &IID_QorIACollection, &IID_QorIUnknownList})
    for (const QorItfRow& r : rows) EXPECT_NE(*r.iid, *platform) << r.name;
}
