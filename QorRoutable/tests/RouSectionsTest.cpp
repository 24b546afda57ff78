// Sections of the routable model: dimensions kept as metre parameters, the set-point grid, and the input
// error the string raises for bad dimensions.
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorRouInputError.h"

#include <gtest/gtest.h>

namespace {
// Gives each section test a new part document with the routable catalog opened in its container,
// from which New() instantiates sections by type name. The section tests set dimensions or set
// points through the interfaces and compare the parameters and lines that come out with
// hand-worked values. The input-error tests below need no document and stand outside the fixture:
// they create errors directly, read back their key, parameters and source, and end each one with
// Flush.
class RouSections : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The session is shared by the tests of the program, so documents left open by an earlier one
    // are closed first.
    QorSession::GetPtrSession()->CloseAll();
    QorDocument* doc = QorDocumentServices::New("QorPart");
    ASSERT_TRUE(doc);
    cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
    QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(cont));
    ASSERT_TRUE(cm);
    // Opened before any call of New(), whose FindStartUp looks for the start-up in this container.
    QorBaseUnknown* cat = cm->OpenCatalog("QorRoutable.feat", "QorIContainer");
    ASSERT_TRUE(cat);
    cat->Release();
  }
  void TearDown() override
  {
    // The container handle is let go before its document is closed. The undo log is cleared on
    // both sides of CloseAll, so neither the test's edits nor the closing leaves entries for the
    // next test.
    cont = QorIContainer_var();
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  // iType serves as both type and name of the start-up, and as the name of the new object. An
  // unknown type gives an empty handle, which the tests assert on.
  QorISpecObject_var New(const char* iType)
  {
    QorISpecObject_var su = QorISpecObject_var(FindStartUp("QorISpecObject", iType, iType, cont), QorAdopt);
    return su ? QorISpecObject_var(su->Instanciate(iType, cont, 0), QorAdopt) : QorISpecObject_var();
  }
  QorIContainer_var cont;
};

// Answers the line's origin, so the comparison below is strict: a line through the expected point
// but starting elsewhere on it would fail.
QorMathPoint Through(const QorMathLine& l) { return l.GetOrigin(); }
}  // namespace

TEST_F(RouSections, DimensionsAreMetreParametersSharedWithInstances)
{
  QorISpecObject_var rect = New("RoutableRectSection");
  QorIRouRectSection_var r(static_cast<QorBaseUnknown*>(rect));
  ASSERT_TRUE(r);
  int kind = 0;
  r->GetSectionType(kind);
  EXPECT_EQ(kind, 1);
  // Starts at a value the getter should not give, so the 1.0 below must have been written by the
  // call.
  double w = -1;
  r->GetWidth(w);
  EXPECT_EQ(w, 1.0);  // the attribute holds no parameter yet
  QorListValQorBaseUnknown_var params;
  r->ListParams(params);
  EXPECT_EQ(params.Size(), 0);

  EXPECT_EQ(r->SetWidth(250.0), S_OK);
  EXPECT_EQ(r->SetHeight(40.0), S_OK);
  r->GetWidth(w);
  EXPECT_DOUBLE_EQ(w, 250.0);
  r->ListParams(params);
  ASSERT_EQ(params.Size(), 2);
  QorIRweParm_var width(params[1].Ptr());
  ASSERT_TRUE(width);
  // The interface takes millimetres and the parameter holds metres: 250 / 1000 = 0.25.
  EXPECT_DOUBLE_EQ(width->GetValue(), 0.25);
  EXPECT_EQ(QorISpecObject_var(params[1].Ptr())->GetName().ToUtf8(), "QorRouOutsideWidth");

  // An instance reads the reference's dimensions; writing through it writes the reference.
  QorISpecObject_var inst = QorISpecObject_var(QorSpecInstantiateReference(rect, cont, "Copy"), QorAdopt);
  QorIRouRectSection_var ri(static_cast<QorBaseUnknown*>(inst));
  ASSERT_TRUE(ri);
  ri->SetWidth(300.0);
  // Read through the reference, not through the instance that was written, which is what shows
  // that the two share one value.
  r->GetWidth(w);
  EXPECT_DOUBLE_EQ(w, 300.0);

  QorIRouRoundSection_var round(New("RoutableRoundSection").Ptr());
  ASSERT_TRUE(round);
  round->GetSectionType(kind);
  EXPECT_EQ(kind, 2);
  double d = -1;
  round->GetDiameter(d);
  EXPECT_EQ(d, 1.0);
}

TEST_F(RouSections, SetPointLinesFollowTheGrid)
{
  QorIRouRoundSection_var round(New("RoutableRoundSection").Ptr());
  ASSERT_TRUE(round);
  round->SetDiameter(100.0);
  QorMathLine support(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0));
  QorMathPlane plane(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0), QorMathVector(0, 1, 0));
  struct Case {
    // Both number a 3 x 3 grid over the section from 0 to 8, with 4 at the centre. setPoint is the
    // grid point lying on the support line, index the one whose line is wanted.
    int setPoint, index;
    double x, y, angle;
    // With diameter 100, index % 3 gives y = 50, 0, -50 and index / 3 gives z = 50, 0, -50, less
    // the same values for setPoint. Index 3 is (50, 0); turned by 90 degrees it becomes (0, -50),
    // and the offset x = 10, which is not turned, makes it (10, -50).
    QorMathPoint expected;
  } cases[] = {
      {4, 0, 0, 0, 0, {0, 50, 50}},   {4, 8, 0, 0, 0, {0, -50, -50}}, {4, 3, 0, 0, 0, {0, 50, 0}},
      {4, 4, 0, 0, 0, {0, 0, 0}},     {0, 4, 0, 0, 0, {0, -50, -50}}, {0, 0, 0, 0, 0, {0, 0, 0}},
      {4, 3, 10, 0, 90, {0, 10, -50}}, {4, 4, 10, 5, 30, {0, 10, 5}},
  };
  for (auto& k : cases) {
    QorMathLine out;
    // The call gets a copy, so the index printed on failure is the one from the table.
    int ctx = k.index;
    ASSERT_EQ(round->GetSetPointLine(support, plane, k.setPoint, k.x, k.y, k.angle, ctx, QorIMovable_var(), out), S_OK);
    QorMathPoint p = Through(out);
    EXPECT_NEAR(p.GetX(), k.expected.GetX(), 1e-9) << k.setPoint << "/" << k.index;
    EXPECT_NEAR(p.GetY(), k.expected.GetY(), 1e-9) << k.setPoint << "/" << k.index;
    EXPECT_NEAR(p.GetZ(), k.expected.GetZ(), 1e-9) << k.setPoint << "/" << k.index;
    EXPECT_NEAR(out.GetDirection().GetX(), 1.0, 1e-12);
  }
}

TEST(RouInputError, NumbersKeysAndParameters)
{
  struct Case {
    unsigned id;
    const char* key;
    // Passed by pointer and turned into the message's one text parameter, without trailing zeros:
    // -3.0 becomes "-3".
    double value;
    const char* text;
  } cases[] = {{2, "InvalidSectionDiameter", 0.25, "0.25"}, {1, "InvalidSectionWidth", -3.0, "-3"},
               {0, "InvalidSectionHeight", 0.0, "0"}};
  for (auto& k : cases) {
    QorRouInputError* e = QorRouNewInputError(k.id, k.key, &k.value);
    EXPECT_EQ(e->GetId(), k.id);
    EXPECT_STREQ(e->GetMsgId(), k.key);
    EXPECT_STREQ(e->GetMsgCatalog(), "QorRoutable");
    ASSERT_EQ(e->GetNLSParameters().size(), 1u);
    EXPECT_EQ(e->GetNLSParameters()[0].ToUtf8(), k.text);
    // Starts at 7 so that the length 0 must have been written by the call.
    unsigned n = 7;
    const QorErrDsc* table = nullptr;
    e->GetErrorTable(&n, &table);
    EXPECT_EQ(n, QorRouInputError::errorTableLength);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(table, QorRouInputError::errorTable);
    EXPECT_EQ(e->GetErrorType(), 1);
    e->Flush();
  }
  // Without a value the error carries no text parameter.
  QorRouInputError* plain = QorRouNewInputError(3, "ConcatenateStringsNotInSameAssembly");
  EXPECT_TRUE(plain->GetNLSParameters().empty());
  plain->Flush();
}

// Setup records the source and answers the error itself, so that it is raised and caught as its own class.
TEST(RouInputError, SetupAnswersTheErrorItselfRaisedAsItsOwnClass)
{
  QorRouInputError* e = new QorRouInputError(6, "ConcatenateNodesNotCoincide", "QorRoutable");
  QorRouInputError* same = e->Setup("RouSectionsTest.cpp", 42);
  ASSERT_EQ(same, e);
  EXPECT_STREQ(e->GetSourceName(), "RouSectionsTest.cpp");
  EXPECT_EQ(e->GetSourceLine(), 42);
  try {
    e->Setup("RouSectionsTest.cpp", 43)->ThrowTyped();
  } catch (QorRouInputError* caught) {
    EXPECT_EQ(caught, e);
    EXPECT_EQ(caught->GetSourceLine(), 43);
    EXPECT_STREQ(caught->GetMsgId(), "ConcatenateNodesNotCoincide");
    caught->Flush();
  }
}
