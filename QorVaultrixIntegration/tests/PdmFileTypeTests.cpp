// The eight PDM file types and the link rules between them; calls checked against the member table.
#include "PdmTestSupport.h"

#include "QorVaultrixIntegration/QorVltFileTypes.h"
#include "QorVaultrixIntegration/QorVltMembers.h"

#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <gtest/gtest.h>

namespace {

// Pins which file type may sit under which, and how the link rules answer and fail. The same rules
// are tried on plain type names, then on documents whose types come through the mapping set in
// that test. Link rules on names return their answer directly; parent-type and document rules
// return 0 or an error code and write the answer to an output argument, so those outputs are
// preset to show whether they were written. The last two tests cover the list of general-link
// children and the refusal of calls whose arguments do not fit the member.
TEST(PdmFileTypes, LinkRulesFollowTheTableExactly)
{
  const char* P = "Orvex Product";
  const char* Pa = "Orvex Part";
  const char* M = "Orvex Model";
  const char* Ma = "Orvex Material";
  const char* A = "Orvex Analysis";
  const char* C = "Orvex Catalog";
  const char* G = "Orvex cgr";
  const char* D = "Orvex Drawing";
  // Direction matters: a drawing over a product is a general link, while a product over a drawing
  // is no link at all. No row is both hierarchical and general. The lower-case row keeps name
  // matching case-sensitive.
  struct Case {
    const char* parent;
    const char* child;
    bool hierarchical;
    bool general;
  } cases[] = {
    {P, P, true, false},   {P, Pa, true, false},  {P, M, true, false},   {P, G, true, false},  {P, D, false, false},
    {C, C, true, false},   {C, P, true, false},   {C, Pa, true, false},  {C, M, false, false}, {D, P, false, true},
    {D, Pa, false, true},  {D, M, false, true},   {D, D, false, false},  {Pa, Pa, false, true}, {Pa, Ma, false, true},
    {Pa, M, false, false}, {A, P, false, true},   {A, Pa, false, true},  {A, A, false, false}, {M, Pa, false, false},
    {G, Pa, false, false}, {"orvex product", Pa, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHierarchicalLinkType(c.parent, c.child), c.hierarchical) << c.parent << " > " << c.child;
    EXPECT_EQ(IsGeneralLinkType(c.parent, c.child), c.general) << c.parent << " > " << c.child;
    // Savable has no column of its own because it must equal the union of the two kinds.
    EXPECT_EQ(IsSavableLinkType(c.parent, c.child), c.hierarchical || c.general) << c.parent << " > " << c.child;
  }
  // The last row is a name outside the eight types: these calls still return 0 for it and answer
  // false, rather than failing.
  struct Parent {
    const char* type;
    bool hierarchical, general, children;
  } parents[] = {{P, true, false, true}, {C, true, false, true}, {D, false, true, true}, {Pa, false, true, true},
                 {A, false, true, true}, {M, false, false, false}, {G, false, false, false}, {Ma, false, false, false},
                 {"Orvex", false, false, false}};
  for (const Parent& p : parents) {
    // Each output starts as the opposite of the expected answer, so a call that returns 0 without
    // writing it fails the checks below.
    bool h = !p.hierarchical, g = !p.general, k = !p.children;
    EXPECT_EQ(IsHierarchicalParentType(p.type, h), 0);
    EXPECT_EQ(IsGeneralLinkParentType(p.type, g), 0);
    EXPECT_EQ(CanHaveChildrenType(p.type, k), 0);
    EXPECT_EQ(h, p.hierarchical) << p.type;
    EXPECT_EQ(g, p.general) << p.type;
    EXPECT_EQ(k, p.children) << p.type;
  }
}

// The rules on documents: a loaded child is judged by its own document, one not loaded by the type given with it;
// a document whose type has no PDM file type fails with a negative code and leaves the answer alone.
TEST(PdmFileTypes, LinkRulesOnDocumentsReadTheLoadedDocumentsTypes)
{
  PdmUseMapping({{"QorProduct", "Orvex Product"}, {"QorPart", "Orvex Part"}});
  QorDocument* product = QorDocumentServices::New("QorProduct");
  QorDocument* part = QorDocumentServices::New("QorPart");
  QorDocument* drawing = QorDocumentServices::New("QorDrawing");  // no PDM file type in the mapping
  ASSERT_TRUE(product && part && drawing);
  using Rule = long (*)(const QorDocument*, const QorDocument*, const QorUnicodeString&, bool&);
  struct Case {
    const QorDocument* parent;
    const QorDocument* child;
    const char* childType;
    bool hierarchical, general;
  } cases[] = {
    {product, part, "Orvex Drawing", true, false},   // the loaded part, whatever type comes with it
    {product, nullptr, "Orvex Part", true, false},   // a part that is not loaded
    {product, nullptr, "Orvex Drawing", false, false},
    {part, nullptr, "Orvex Model", false, false},    // a model under a part is not savable
    {part, nullptr, "Orvex Material", false, true},
    {part, part, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.childType);
    // For the part and "Orvex Material" row, h, g and s start as true, false, false and must end
    // as false, true, true.
    bool h = !c.hierarchical, g = !c.general, s = !(c.hierarchical || c.general);
    EXPECT_EQ(IsHierarchicalLink(c.parent, c.child, c.childType, h), 0);
    EXPECT_EQ(IsGeneralLink(c.parent, c.child, c.childType, g), 0);
    EXPECT_EQ(IsSavableLink(c.parent, c.child, c.childType, s), 0);
    EXPECT_EQ(h, c.hierarchical);
    EXPECT_EQ(g, c.general);
    EXPECT_EQ(s, c.hierarchical || c.general);
  }
  // Failures: the parent's or the loaded child's type cannot be read.
  for (Rule rule : {Rule(IsHierarchicalLink), Rule(IsGeneralLink), Rule(IsSavableLink)}) {
    // The pairs are an unmapped parent, an unmapped loaded child and a null parent. Only the first
    // spells out its type; the list's element type is deduced from it.
    for (auto [parent, child] : {std::pair<const QorDocument*, const QorDocument*>{drawing, part}, {product, drawing},
                                 {nullptr, part}}) {
      bool out = true;
      // The type name passed here is a valid one, so it must not rescue a loaded child whose own
      // type cannot be read.
      EXPECT_LT(rule(parent, child, "Orvex Part", out), 0);
      EXPECT_TRUE(out);
    }
  }
  QorUndoLog::Clear();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
}

TEST(PdmFileTypes, GeneralLinkChildrenComeInTableOrderAndOthersFail)
{
  QorListValQorUnicodeString list;
  // The earlier entry tells the two outcomes apart: a failure keeps it, while a success replaces
  // it, giving size 3 and not 4.
  list.Append(QorUnicodeString("kept"));
  EXPECT_EQ(GeneralLinkChildTypes("Orvex Product", list), E_FAIL);
  ASSERT_EQ(list.Size(), 1);
  EXPECT_EQ(list[1].ToUtf8(), "kept");
  EXPECT_EQ(GeneralLinkChildTypes("Orvex Drawing", list), 0);
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list[1].ToUtf8(), "Orvex Product");
  EXPECT_EQ(list[2].ToUtf8(), "Orvex Part");
  EXPECT_EQ(list[3].ToUtf8(), "Orvex Model");
  const QorUnicodeString* names = QorVltFileTypeNames();
  // This plain array counts from 0, unlike the list above, whose first entry is at 1.
  EXPECT_EQ(names[0].ToUtf8(), "Orvex Product");
  EXPECT_EQ(names[QorVltFileTypeCount - 1].ToUtf8(), "Orvex Drawing");
}

TEST(PdmMembers, ACallThatDoesNotMatchItsMemberIsRefusedBeforeItLeaves)
{
  // An object that must never be invoked.
  struct Never : QorBaseUnknown {
    HRESULT Invoke(DISPID, const IID&, unsigned long, unsigned short, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                   unsigned int*) override
    {
      // The exception alone would not prove that the call was stopped in time, since a failed
      // Invoke could end in one too. This records a test failure if the object is reached at all.
      ADD_FAILURE() << "invoked";
      return E_FAIL;
    }
  };
  QorDispatchDriver d(new Never);
  int16_t rc = 0;
  int32_t id = 0;
  EXPECT_THROW(QorVltCall(d, QorVlt::CadOpen, &rc), QorOleDispatchException);
  EXPECT_THROW(QorVltCall(d, QorVlt::CadOpen, &rc, int32_t(1)), QorOleDispatchException);
  EXPECT_THROW(QorVltCall(d, QorVlt::CadObjectIds, &rc, nullptr, &id, int32_t(1)), QorOleDispatchException);
  EXPECT_THROW(QorVltCall(d, QorVlt::CadDefaultProject, &rc, int32_t(0x80000001), int32_t(0x8001)),
               QorOleDispatchException);
}

} // namespace
