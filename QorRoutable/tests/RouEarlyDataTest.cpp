// Early records of routable features: layouts, descriptions, values kept through copies and documents.
#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorRouEarlyData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
// Tests early data in two stages: a table of record names is checked against the value lists and
// descriptions that QorCreateEarlyData yields, then a segment spec made by the factory is filled,
// copied, stored in an attribute, saved and read back. Every test starts and ends with a reset of
// the session. The second test depends on its order: values are set before the save, handles are
// dropped before the session closes, and the file is opened after that.
class RouEarlyData : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The undo log is emptied on both sides of CloseAll, so neither the test's own entries nor any
  // added while closing reach the next test.
  static void Reset()
  {
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
};

// Expected list sizes of one record. The names run in the order links, doubles, integers,
// booleans, and their number is the sum of the four counts: SegmentIN has 3 + 3 + 1 + 0 = 7.
struct Layout {
  const char* record;
  int links, doubles, integers, booleans;
  std::vector<std::string> names;
};
}  // namespace

TEST_F(RouEarlyData, RecordsAreFoundByNameWithTheirLayout)
{
  const Layout layouts[] = {
      {"NodeIN", 3, 0, 0, 0, {"Segment1", "Segment2", "TurnRadius"}},
      {"NodeOUT", 1, 0, 0, 1, {"Angle", "SpecIsBroken"}},
      {"SegmentIN", 3, 3, 1, 0,
       {"SupportCtr", "OrientationCtr", "Section", "PositionX", "PositionY", "PositionAngle", "SetPoint"}},
      {"SegmentOUT", 2, 0, 0, 0, {"Node1", "Node2"}},
      {"Prism", 2, 0, 1, 0, {"TopPlaneCtr", "BottomPlaneCtr", "PrismVisuMode"}},
  };
  for (auto& l : layouts) {
    std::unique_ptr<QorEarlyData> data(QorCreateEarlyData(l.record));
    ASSERT_TRUE(data) << l.record;
    EXPECT_EQ(data->GetName().ToUtf8(), l.record);
    QorListValQorISpecObject_var* links = nullptr;
    if (l.links) {
      // The returned 1 is not the number of links; that comes from the list's own Size.
      ASSERT_EQ(data->GetSpecObjectListRef(links), 1);
      ASSERT_TRUE(links);
      EXPECT_EQ(links->Size(), l.links) << l.record;
    }
    int* ints = nullptr;
    double* doubles = nullptr;
    unsigned char* bools = nullptr;
    // Starting at -1 makes the double count fail if the call leaves n untouched, even for a record
    // that expects 0 doubles.
    int n = -1;
    data->GetDoubleListRef(doubles, n);
    EXPECT_EQ(n, l.doubles) << l.record;
    for (int i = 0; i < n; ++i) EXPECT_EQ(doubles[i], 0.0);
    data->GetIntegerListRef(ints, n);
    EXPECT_EQ(n, l.integers) << l.record;
    data->GetBooleanListRef(bools, n);
    EXPECT_EQ(n, l.booleans) << l.record;
    QorEarlySpecDescription description;
    data->StoreValueDescriptions("Attr", &description);
    // Must stop the test on a mismatch, because the loop below indexes both lists up to the
    // expected size.
    ASSERT_EQ(description.GetValues().size(), l.names.size()) << l.record;
    for (size_t i = 0; i < l.names.size(); ++i) EXPECT_EQ(description.GetValues()[i].name.ToUtf8(), l.names[i]);
  }
}

TEST_F(RouEarlyData, TheFactoryMakesDistinctSpecsWhoseValuesSurviveCopiesAndDocuments)
{
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIContainer* c = doc->GetSpecContainer();
  // Built without QorAdopt, so the handle has its own reference and the one in c still has to be
  // released further down.
  QorIContainer_var cont(c);
  QorISpecObject_var su(CreateStartUp("RouEarlyHolder", "RouEarlyHolder", "QorISpecObject", cont, "", QorISpecObject_var()),
                        QorAdopt);
  // The attribute goes on the start-up before Holder is instantiated from it. The temporary handle
  // adopts the returned reference and drops it at once.
  QorISpecAttribute_var(su->AddAttribute("SegmentDataIN", tk_component, 0), QorAdopt);
  QorISpecObject_var holder(su->Instanciate("Holder", cont, 0), QorAdopt);
  {
    QorRouEarlyFactory factory(c);
    QorIEarlySpec* n1 = factory.CreateNode("NodeIN");
    QorIEarlySpec* n2 = factory.CreateNode("NodeIN");
    ASSERT_TRUE(n1 && n2);
    // Asking twice for the same record name must give two separate objects, not a shared one.
    EXPECT_NE(n1->GetImpl(), n2->GetImpl());
    QorIEarlySpec* prism = factory.CreatePrism("Prism");
    ASSERT_TRUE(prism);
    EXPECT_STREQ(prism->GetImpl()->GetMetaObject()->IsA(), "QorEarlySpecPrism");
    n1->Release();
    n2->Release();
    prism->Release();

    QorIEarlySpec* seg = factory.CreateSegment("SegmentIN");
    ASSERT_TRUE(seg);
    // Positions count from 1, so 3 is the last of the three links. It points back at the holder
    // that will contain this segment, which makes the reload resolve a circular link.
    EXPECT_EQ(seg->SetSpecObject(holder, 3, 0, 0), S_OK);
    // Doubles 1 and 3 are set and 2 is left alone, so the reload can also show that an unset value
    // stays 0.0.
    seg->SetDouble(12.5, 1);
    seg->SetDouble(-3.0, 3);
    seg->SetInteger(4, 1);
    // Ties the segment to the holder, which is how its values get into the saved document.
    QorISpecAttribute_var(holder->GetAttribute("SegmentDataIN"), QorAdopt)->SetSpecObject(seg->GetImpl(), 0, 0, 0);

    // A copy has storage of its own.
    QorEarlySpecAttr* copy = static_cast<QorEarlySpecAttr*>(seg->GetImpl())->Copy();
    ASSERT_TRUE(copy);
    // The handle takes its own reference, so the copy stays usable until the end of the block
    // whatever happens to the raw pointer.
    QorIEarlySpec_var cs(static_cast<QorBaseUnknown*>(copy));
    cs->SetDouble(99.0, 1);
    EXPECT_EQ(seg->GetDouble(1), 12.5);
    EXPECT_EQ(cs->GetInteger(1), 4);
    copy->Release();
    seg->Release();
  }
  c->Release();

  // The process id in the folder name keeps parallel runs apart.
  std::string dir = (std::filesystem::temp_directory_path() / ("qorrouearly-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/Early.QorPart";
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()), &message), S_OK) << message.ToUtf8();
  // Handles into the document are cleared before Reset closes it, so none of them outlives the
  // objects it refers to.
  holder = su = QorISpecObject_var();
  cont = QorIContainer_var();
  Reset();
  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), loaded, &message), S_OK) << message.ToUtf8();
  QorIContainer_var lc(loaded->GetSpecContainer(), QorAdopt);
  QorISpecObject_var h(lc->FindMemberByName("Holder"), QorAdopt);
  ASSERT_TRUE(h);
  QorISpecAttribute_var a(h->GetAttribute("SegmentDataIN"), QorAdopt);
  QorISpecObject_var early(a->GetSpecObject(0), QorAdopt);
  QorIEarlySpec_var es(static_cast<QorBaseUnknown*>(early));
  ASSERT_TRUE(es);
  EXPECT_EQ(es->GetDouble(1), 12.5);
  EXPECT_EQ(es->GetDouble(2), 0.0);
  EXPECT_EQ(es->GetDouble(3), -3.0);
  EXPECT_EQ(es->GetInteger(1), 4);
  QorISpecObject_var link(es->GetSpecObject(3), QorAdopt);
  // Compares implementations, so the link must lead to the reloaded holder itself and not to an
  // equal copy.
  EXPECT_TRUE(link && link->GetImpl() == h->GetImpl());
  std::filesystem::remove_all(dir);
}
