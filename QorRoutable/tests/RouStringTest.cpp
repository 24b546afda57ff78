// Routable strings as products: sections made on the reference and seen from every instance, the input
// errors of bad dimensions, the display mode, and the document round trip.
#include "QorIRouNode.h"
#include "QorIRouObject.h"
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegment.h"
#include "QorIRouString.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouInputError.h"
#include "QorRouStringTopology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
// Compares the objects behind two interface pointers, since the pointers themselves may differ for
// one object. A null on either side gives false, even when both are null.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

// A segments string reference instanced twice under the root of a product document.
class RouString : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Also run before the test, so that documents left open by something else in the process
    // cannot influence it.
    Reset();
    doc = QorDocumentServices::New("QorProduct");
    ASSERT_TRUE(doc);
    // QorAdopt lets the handle take over the reference returned by the call, so no Release
    // follows. Pointers held without it, like the catalog below, are released by hand.
    QorIContainer_var prod = QorIContainer_var(doc->GetContainer("QorProdCont"), QorAdopt);
    // The catalog is opened before FindClass asks for RoutableSegmentsString, the class the string
    // reference is made from.
    QorBaseUnknown* cat = QorICatalogManager_var(static_cast<QorBaseUnknown*>(prod))->OpenCatalog("QorRoutable.feat", "QorIContainer");
    ASSERT_TRUE(cat);
    cat->Release();
    QorISpecObject_var su = FindClass("RoutableSegmentsString", prod);
    ASSERT_TRUE(su);
    QorIProduct* made = nullptr;
    ASSERT_EQ(QorIAsmPiecesFactory_var(static_cast<QorBaseUnknown*>(prod))->CreateReference("Pipe", su, 1, made), S_OK);
    reference = QorIProduct_var(made, QorAdopt);
    QorIProduct_var root = QorIProduct_var(PrdGiveDocRootProduct(doc), QorAdopt);
    // Both instances share one reference, which is what lets the tests change a section through
    // first and observe it through second.
    first = QorIProduct_var(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
    second = QorIProduct_var(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
    ASSERT_TRUE(first && second);
  }
  void TearDown() override
  {
    // The handles are emptied before Reset closes the documents their objects live in.
    reference = first = second = QorIProduct_var();
    Reset();
  }
  static void Reset()
  {
    // Cleared before closing and again afterwards, so that neither the steps of the test nor
    // anything logged while closing is carried into the next one.
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  static QorIRouString_var String(const QorIProduct_var& p) { return QorIRouString_var(static_cast<QorBaseUnknown*>(p)); }
  // Returns -1 when there is no section or it is not round. No valid section can have that value,
  // because diameters of 0 or less are refused.
  static double Diameter(const QorIProduct_var& p)
  {
    QorIRouSection_var s;
    String(p)->GetSection(s);
    QorIRouRoundSection_var r(static_cast<QorBaseUnknown*>(s));
    double d = -1;
    if (r) r->GetDiameter(d);
    return d;
  }
  QorDocument* doc = nullptr;
  QorIProduct_var reference, first, second;
};
}  // namespace

TEST_F(RouString, SectionsAreMadeOnTheReferenceAndSeenFromEachInstance)
{
  QorIRouString_var s1 = String(first);
  ASSERT_TRUE(s1);
  QorIRouSection_var none;
  s1->GetSection(none);
  EXPECT_FALSE(none);
  // Removing the section of a string that has none is a success, not an error.
  EXPECT_EQ(s1->SetNoSection(), S_OK);

  QorIRouRectSection_var rect;
  ASSERT_EQ(s1->AddRectSection(20.0, 10.0, rect), S_OK);
  ASSERT_TRUE(rect);
  // Handed out as the instance of the first string, its dimensions on the reference section.
  QorISpecObject_var rs(static_cast<QorBaseUnknown*>(rect));
  EXPECT_TRUE(Same(QorISpecObject_var(rs->GetFather(), QorAdopt), first));
  // The feature handed out must belong to the instance, even though the width and height read
  // through it are stored on the reference.
  EXPECT_FALSE(IsRefSubObject(rs));
  double w = 0, h = 0;
  rect->GetWidth(w);
  rect->GetHeight(h);
  EXPECT_DOUBLE_EQ(w, 20.0);
  EXPECT_DOUBLE_EQ(h, 10.0);

  // A round section replaces it; the second instance sees the same section.
  QorIRouRoundSection_var round;
  ASSERT_EQ(s1->AddRoundSection(50.0, round), S_OK);
  EXPECT_DOUBLE_EQ(Diameter(first), 50.0);
  EXPECT_DOUBLE_EQ(Diameter(second), 50.0);
  QorIRouSection_var seen;
  String(second)->GetSection(seen);
  int kind = 0;
  seen->GetSectionType(kind);
  EXPECT_EQ(kind, 2);
  EXPECT_FALSE(rs->GetFeatContainer());  // the former section is gone
  // The change goes through the handle obtained from the first string and is read back through the
  // second.
  round->SetDiameter(80.0);
  EXPECT_DOUBLE_EQ(Diameter(second), 80.0);

  // Display mode on the reference product, shared by the instances.
  EXPECT_EQ(s1->SetVisuMode(QorRouStringVisuMode(2)), S_OK);
  // Starts at a value other than the one set, so a mode that was never written would show.
  QorRouStringVisuMode mode = QorRouStringVisuMode(0);
  String(second)->GetVisuMode(mode);
  EXPECT_EQ(int(mode), 2);

  // No nodes yet: the end points stay as given.
  QorIRouNode_var n1, n2;
  EXPECT_EQ(s1->GetEndPoints(n1, n2), S_OK);
  EXPECT_FALSE(n1);

  // Removal also works from either side: it is asked of the second instance and checked on the
  // first.
  EXPECT_EQ(String(second)->SetNoSection(), S_OK);
  QorIRouSection_var after;
  s1->GetSection(after);
  EXPECT_FALSE(after);
}

TEST_F(RouString, BadDimensionsRaiseTheInputErrorAndKeepTheSection)
{
  QorIRouString_var s1 = String(first);
  QorIRouRoundSection_var round;
  // A valid section is in place before the loop, so that each refused call can be shown to leave
  // its diameter of 100 untouched.
  ASSERT_EQ(s1->AddRoundSection(100.0, round), S_OK);
  // The id tells which dimension was refused: 2 for the diameter, 1 for the width, 0 for the
  // height. The pair 0, 0 breaks both rectangle rules and must report the width, so the width is
  // checked first. The text is the refused value without trailing zeros.
  struct Case {
    double a, b;  // b < -1e300: a round section of diameter a
    unsigned id;
    const char* key;
    const char* text;
  } cases[] = {{0.0, -1e308, 2, "InvalidSectionDiameter", "0"},
               {-1.0, -1e308, 2, "InvalidSectionDiameter", "-1"},
               {0.0, 0.0, 1, "InvalidSectionWidth", "0"},
               {10.0, 0.0, 0, "InvalidSectionHeight", "0"},
               {10.0, -2.5, 0, "InvalidSectionHeight", "-2.5"}};
  for (auto& k : cases) {
    // The checks in the handler run only if something is thrown. Without this flag, a call that
    // accepted the bad value would pass unnoticed.
    bool raised = false;
    try {
      if (k.b < -1e300) {
        QorIRouRoundSection_var out;
        s1->AddRoundSection(k.a, out);
      } else {
        QorIRouRectSection_var out;
        s1->AddRectSection(k.a, k.b, out);
      }
    } catch (QorRouInputError* e) {
      raised = true;
      EXPECT_EQ(e->GetId(), k.id);
      EXPECT_STREQ(e->GetMsgId(), k.key);
      EXPECT_STREQ(e->GetMsgCatalog(), "QorRoutable");
      ASSERT_EQ(e->GetNLSParameters().size(), 1u);
      EXPECT_EQ(e->GetNLSParameters()[0].ToUtf8(), k.text);
      // Comes after the last read of e, which is not used again.
      e->Flush();
    }
    EXPECT_TRUE(raised) << k.key << " " << k.text;
    EXPECT_DOUBLE_EQ(Diameter(first), 100.0) << k.key;
  }
}

TEST_F(RouString, UnknownSectionTypesAndEmptyHandlesChangeNothing)
{
  QorIRouObject_var object(static_cast<QorBaseUnknown*>(first));
  ASSERT_TRUE(object);
  QorIRouSection_var s;
  // The result is S_OK although nothing was made, so callers must test the handle to know whether
  // they got a section.
  EXPECT_EQ(object->AddSection("NoSuchSection", s), S_OK);
  EXPECT_FALSE(s);
  EXPECT_EQ(object->RemoveSection(QorIRouSection_var()), S_OK);
  EXPECT_EQ(object->RemoveSegment(QorIRouSegment_var()), S_OK);
}

// A string whose container offers no section type: a new section cannot be made, so the former one stays.
TEST(RouStringAlone, AFailedReplacementKeepsTheFormerSection)
{
  QorSession::GetPtrSession()->CloseAll();
  QorDocument* doc = QorDocumentServices::New("QorProduct");
  QorIContainer_var prod(doc->GetContainer("QorProdCont"), QorAdopt);
  QorISpecObject_var base(FindStartUp("QorISpecObject", "ASMPRODUCT", "ASMPRODUCT", prod), QorAdopt);
  QorISpecObject_var type(
      CreateStartUp("RoutableString", "RoutableString", "QorISpecObject", prod, "ASMPRODUCT", base), QorAdopt);
  QorISpecAttribute_var(type->AddAttribute("HasSection", tk_component, 0), QorAdopt);
  // The container has a general section type, enough to make the old section, but none for round
  // or rectangular ones. Every attempt to make a replacement therefore fails.
  QorISpecObject_var other(
      CreateStartUp("RoutableSection", "RoutableSection", "QorISpecObject", prod, "", QorISpecObject_var()), QorAdopt);
  QorISpecObject_var string(type->Instanciate("Lone", prod, 0), QorAdopt);
  QorISpecObject_var old(other->Instanciate("Old", prod, 0), QorAdopt);
  QorISpecAttribute_var(string->GetAttribute("HasSection"), QorAdopt)->SetSpecObject(old, 0, 0, 0);
  // Guards the setup: the old feature must really answer as a section, otherwise the checks below
  // would prove nothing.
  ASSERT_TRUE(QorIRouSection_var(static_cast<QorBaseUnknown*>(old)));

  QorIRouString_var s(static_cast<QorBaseUnknown*>(string));
  ASSERT_TRUE(s);
  QorIRouRoundSection_var round;
  // The new section has to be made before the old one is removed; in the opposite order this
  // failure would leave the string with no section.
  EXPECT_EQ(s->AddRoundSection(50.0, round), E_FAIL);
  EXPECT_FALSE(round);
  QorISpecObject_var kept(QorISpecAttribute_var(string->GetAttribute("HasSection"), QorAdopt)->GetSpecObject(0),
                          QorAdopt);
  EXPECT_TRUE(kept && kept->GetImpl() == old->GetImpl());
  // The link alone is not enough, since it could still point to a feature already removed. Having
  // a container shows that the old section is still in the document.
  EXPECT_TRUE(QorIContainer_var(old->GetFeatContainer(), QorAdopt));
  QorIRouRectSection_var rect;
  EXPECT_EQ(s->AddRectSection(10.0, 5.0, rect), E_FAIL);
  EXPECT_TRUE(QorIContainer_var(old->GetFeatContainer(), QorAdopt));
  QorSession::GetPtrSession()->CloseAll();
}

TEST_F(RouString, TheSectionSavesAndLoads)
{
  QorIRouRoundSection_var round;
  ASSERT_EQ(String(first)->AddRoundSection(42.0, round), S_OK);
  // The process id in the name keeps test runs at the same time from sharing a directory.
  std::string dir = (std::filesystem::temp_directory_path() / ("qorrou-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/Strings.QorProduct";
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()), &message), S_OK) << message.ToUtf8();
  // The handles are emptied and the session closed before the file is opened, so the diameter read
  // below comes from the file and not from the document still in memory.
  round = QorIRouRoundSection_var();
  reference = first = second = QorIProduct_var();
  Reset();
  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), loaded, &message), S_OK) << message.ToUtf8();
  QorIProduct_var root = QorIProduct_var(PrdGiveDocRootProduct(loaded), QorAdopt);
  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIRouString");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->Size(), 2);
  // The list counts from 1. Both instances must show 42, so the shared reference and its section
  // survived the round trip.
  for (int i = 1; i <= 2; ++i) EXPECT_DOUBLE_EQ(Diameter(QorIProduct_var((*kids)[i].Ptr())), 42.0);
  delete kids;
  std::filesystem::remove_all(dir);
}
